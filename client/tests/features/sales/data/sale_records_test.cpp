/*
 * Checks how Sale, SaleItem, SaleInstallment and SaleCustomer read backend JSON rows, and how
 * sales_params builds the argument objects for the create, installments and cancel procedures.
 * Each reader slot passes a literal row through parsed() into a fromJson reader, then compares the
 * stored fields, the defaults for missing keys and the derived values the screens show: payment
 * label, completion, profit and line display name. The argument slots fill SaleInput values,
 * partly through productItem, and compare the exact keys, nulls and JSON types of the objects that
 * come out. No backend or shared state is involved, so every slot stands alone.
 */
#include "features/sales/data/sale_records.h"
#include "features/sales/data/sales_repository.h"
#include "shared/errors/state_error.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

// Parses a JSON literal into an object. Malformed text, or a top level that is not an object,
// yields an empty object, and Sale::fromJson throws StateError for a row without id, so a typo in
// a row shows up as a failed read.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Builds a product cart line and leaves serviceId at its default. create() then sends only
// product_id for the line, and sends no discount key when the discount is zero.
SaleItemInput productItem(const QString &id, double quantity, double discount)
{
    SaleItemInput item;
    item.productId = id;
    item.quantity = quantity;
    item.discount = discount;
    return item;
}

} // namespace

// What the sales screens read from backend rows, and the exact arguments the sale procedures
// receive.
class SaleRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void saleRowReadsEmbedsLinesAndSchedule();
    void bareSaleRowTakesItsDefaults();
    void lenientAmounts_data();
    void lenientAmounts();
    void deletedCustomerKeepsTheNameOfTheSale();
    void sellerIsReadUnderEitherKey();
    void profitIsUnknownOnlyForASaleReadWithoutLines_data();
    void profitIsUnknownOnlyForASaleReadWithoutLines();
    void lineNamesPreferTheServiceSnapshot_data();
    void lineNamesPreferTheServiceSnapshot();
    void rowsWithoutIdFailTheRead();
    void lightCustomerKeepsFourKeys();
    void createArgumentsFollowTheCart();
    void dueDateTravelsOnlyForAPendingSale();
    void installmentAndCancelArguments();
};

// One full row with an embedded customer, a seller, a product line, a service line and one
// installment, read in a single pass.
void SaleRecordsTest::saleRowReadsEmbedsLinesAndSchedule()
{
    const Sale sale = Sale::fromJson(parsed(R"({
        "id": "s1", "customer_id": "c1", "customer": {"name": "Ana"},
        "customer_name_snapshot": "Ana", "seller": {"name": "Bruno", "photo_path": "o/u.jpg"},
        "total": 44, "payment_method": "credit", "status": "canceled",
        "cancel_justification": "desistiu", "notes": "embrulhar",
        "sold_at": "2025-03-05T13:00:00.000Z", "discount": 5, "gross_total": 50,
        "total_cost": 20.5, "installments_count": 4, "installment_total": 45.54,
        "interest_amount": 1.54,
        "sale_items": [
            {"product_id": "p1", "product": {"name": "Café"}, "quantity": 2, "unit_price": 10,
             "subtotal": 19, "discount": 1, "unit_cost": 4.25, "service_name_snapshot": null},
            {"service_id": "v1", "service": {"name": "Corte"}, "product": null, "quantity": 1,
             "unit_price": 30, "subtotal": 30, "service_name_snapshot": "Corte"}],
        "sale_installments": [
            {"id": "i1", "installment_number": 1, "total_installments": 4, "amount": 11.39,
             "due_date": "2025-04-05", "status": "paid", "paid_at": null}]})"));
    QCOMPARE(sale.customerName, QStringLiteral("Ana"));
    QCOMPARE(sale.sellerName, QStringLiteral("Bruno"));
    QCOMPARE(sale.sellerPhotoPath, QStringLiteral("o/u.jpg"));
    QCOMPARE(sale.total, 44.0);
    QCOMPARE(sale.paymentMethodLabel(), QStringLiteral("Crédito"));
    // A status of canceled makes isCompleted false; bareSaleRowTakesItsDefaults shows that a row
    // with no status counts as completed.
    QVERIFY(!sale.isCompleted());
    QCOMPARE(sale.cancelJustification, QStringLiteral("desistiu"));
    // Compared in UTC so the check holds in any local zone; the Z suffix marks the stored instant
    // as UTC.
    QCOMPARE(sale.soldAt.toUTC(), QDateTime(QDate(2025, 3, 5), QTime(13, 0), Qt::UTC));
    QCOMPARE(sale.installmentsCount, 4);
    QCOMPARE(sale.installmentTotal, 45.54);
    QCOMPARE(sale.interestAmount, 1.54);
    // Profit is total less total_cost: 44 − 20.5 = 23.5. It is known here because the row came
    // with lines.
    QCOMPARE(sale.profit(), 23.5);

    QCOMPARE(sale.items.size(), 2);
    // The product line's service_name_snapshot is null, so its name comes from the embedded
    // product.
    QCOMPARE(sale.items[0].displayName(), QStringLiteral("Café"));
    QCOMPARE(sale.items[0].unitCost, 4.25);
    QCOMPARE(sale.items[0].subtotal, 19.0);
    // The service line has no unit_cost key, so its cost stays an empty optional rather than
    // becoming zero.
    QVERIFY(!sale.items[1].unitCost);
    QCOMPARE(sale.items[1].displayName(), QStringLiteral("Corte"));

    QCOMPARE(sale.installments.size(), 1);
    QCOMPARE(sale.installments[0].installmentNumber, 1);
    QCOMPARE(sale.installments[0].amount, 11.39);
    QCOMPARE(sale.installments[0].dueDate.date(), QDate(2025, 4, 5));
    QCOMPARE(sale.installments[0].status, QStringLiteral("paid"));
}

void SaleRecordsTest::bareSaleRowTakesItsDefaults()
{
    // Taken before the read, so a soldAt or due date that defaults to the current time must be at
    // or after it.
    const QDateTime before = QDateTime::currentDateTime();
    const Sale sale = Sale::fromJson(parsed(R"({"id": "s2", "installment_total": null,
        "sale_installments": [{"due_date": "amanhã"}]})"));
    // A missing payment_method defaults to pending, which is labelled Pendente.
    QCOMPARE(sale.paymentMethod, QStringLiteral("pending"));
    QCOMPARE(sale.paymentMethodLabel(), QStringLiteral("Pendente"));
    QVERIFY(sale.isCompleted());
    QVERIFY(sale.soldAt >= before);
    QVERIFY(sale.items.isEmpty());
    QVERIFY(!sale.customerName && !sale.customerNameSnapshot && !sale.sellerName);
    QVERIFY(!sale.installmentsCount);
    // Absent and null alike mean no schedule; a missing interest is no interest.
    QVERIFY(!sale.installmentTotal);
    QVERIFY(!Sale::fromJson(parsed(R"({"id": "s3"})")).installmentTotal);
    QCOMPARE(sale.interestAmount, 0.0);

    QCOMPARE(sale.installments.size(), 1);
    const SaleInstallment &installment = sale.installments.first();
    // The installment row has only a due_date that is no ISO date. Its number falls back to 0, its
    // status to pending and its due date to the time of the read.
    QCOMPARE(installment.installmentNumber, 0);
    QCOMPARE(installment.status, QStringLiteral("pending"));
    QVERIFY(installment.dueDate >= before);
}

// Each row's text is substituted for total, quantity and unit_price alike, so one lenient number
// rule covers all three keys.
void SaleRecordsTest::lenientAmounts_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<double>("expected");
    QTest::newRow("number") << "12.5" << 12.5;
    QTest::newRow("text with a point") << "\"12.5\"" << 12.5;
    // Text that is not a number reads as 0 instead of failing the read; null reads as 0 as well.
    QTest::newRow("text that is no number") << "\"doze\"" << 0.0;
    QTest::newRow("null") << "null" << 0.0;
}

void SaleRecordsTest::lenientAmounts()
{
    QFETCH(QString, total);
    QFETCH(double, expected);
    // %1 appears three times, and QString::arg replaces every occurrence of it with the same text.
    const QByteArray row = QStringLiteral(R"({"id": "s", "total": %1, "sale_items": [
        {"quantity": %1, "unit_price": %1}]})")
                               .arg(total)
                               .toUtf8();
    const Sale sale = Sale::fromJson(parsed(row.constData()));
    QCOMPARE(sale.total, expected);
    QCOMPARE(sale.items.size(), 1);
    QCOMPARE(sale.items.first().quantity, expected);
    QCOMPARE(sale.items.first().unitPrice, expected);
}

// When the embedded customer is null, customerName falls back to customer_name_snapshot, so a sale
// whose customer is gone still shows who bought.
void SaleRecordsTest::deletedCustomerKeepsTheNameOfTheSale()
{
    const Sale sale = Sale::fromJson(parsed(
        R"({"id": "s1", "customer_id": null, "customer": null,
            "customer_name_snapshot": "Cliente Antigo"})"));
    QCOMPARE(sale.customerName, QStringLiteral("Cliente Antigo"));
    QCOMPARE(sale.customerNameSnapshot, QStringLiteral("Cliente Antigo"));

    // A renamed customer shows its current name.
    const Sale renamed = Sale::fromJson(parsed(
        R"({"id": "s2", "customer": {"name": "Ana Souza"}, "customer_name_snapshot": "Ana"})"));
    QCOMPARE(renamed.customerName, QStringLiteral("Ana Souza"));

    // An anonymous sale has neither.
    QVERIFY(!Sale::fromJson(parsed(R"({"id": "s3", "customer": null})")).customerName);
}

// The seller is read from seller or, when that key is absent, from profiles. When both keys are
// present, seller wins.
void SaleRecordsTest::sellerIsReadUnderEitherKey()
{
    const Sale unaliased = Sale::fromJson(
        parsed(R"({"id": "s1", "profiles": {"name": "Carla", "photo_path": "o/c.png"}})"));
    QCOMPARE(unaliased.sellerName, QStringLiteral("Carla"));
    QCOMPARE(unaliased.sellerPhotoPath, QStringLiteral("o/c.png"));

    const Sale both = Sale::fromJson(
        parsed(R"({"id": "s2", "seller": {"name": "Bruno"}, "profiles": {"name": "Carla"}})"));
    QCOMPARE(both.sellerName, QStringLiteral("Bruno"));
}

// The table pins the one unknown case: a zero total_cost with a non-zero total and no lines, which
// is how a list row reads. A non-zero cost, a zero total or any line makes the profit known.
void SaleRecordsTest::profitIsUnknownOnlyForASaleReadWithoutLines_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("profit");
    QTest::newRow("list row: no lines, no cost")
        << R"({"id": "s", "total": 50, "total_cost": 0})" << false << 0.0;
    QTest::newRow("list row with its cost")
        << R"({"id": "s", "total": 50, "total_cost": 30})" << true << 20.0;
    QTest::newRow("a free sale") << R"({"id": "s", "total": 0})" << true << 0.0;
    QTest::newRow("lines sold at no cost")
        << R"({"id": "s", "total": 50, "total_cost": 0, "sale_items": [{"quantity": 1}]})" << true
        << 50.0;
    // A negative profit is kept as it is: 10 − 12.5 = −2.5.
    QTest::newRow("sold below cost")
        << R"({"id": "s", "total": 10, "total_cost": 12.5})" << true << -2.5;
}

void SaleRecordsTest::profitIsUnknownOnlyForASaleReadWithoutLines()
{
    QFETCH(QString, row);
    QFETCH(bool, known);
    QFETCH(double, profit);
    const QByteArray json = row.toUtf8();
    const std::optional<double> read = Sale::fromJson(parsed(json.constData())).profit();
    QCOMPARE(read.has_value(), known);
    if (known)
        QCOMPARE(*read, profit);
}

// Display name order is service_name_snapshot, then the embedded service name, then the product
// name; an empty name counts as no name.
void SaleRecordsTest::lineNamesPreferTheServiceSnapshot_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("snapshot over the current service name")
        << R"({"service_name_snapshot": "Corte", "service": {"name": "Corte novo"}})"
        << "Corte";
    QTest::newRow("no snapshot: the embedded service")
        << R"({"service_name_snapshot": null, "service": {"name": "Escova"}})"
        << "Escova";
    QTest::newRow("product line") << R"({"product": {"name": "Café"}})"
                                  << "Café";
    // An empty product name yields no value rather than an empty string.
    QTest::newRow("empty product name has none") << R"({"product": {"name": ""}})"
                                                 << "";
    QTest::newRow("nothing embedded") << R"({"product": null})"
                                      << "";
}

void SaleRecordsTest::lineNamesPreferTheServiceSnapshot()
{
    QFETCH(QString, row);
    QFETCH(QString, name);
    const QByteArray json = row.toUtf8();
    const std::optional<QString> shown = SaleItem::fromJson(parsed(json.constData())).displayName();
    // value_or folds "no name" and "empty name" together; the has_value check on the next line
    // tells them apart.
    QCOMPARE(shown.value_or(QString()), name);
    QCOMPARE(shown.has_value(), !name.isEmpty());
}

void SaleRecordsTest::rowsWithoutIdFailTheRead()
{
    // Both readers refuse a row without id by throwing StateError instead of returning a record
    // with an empty id.
    QVERIFY_THROWS_EXCEPTION(StateError, Sale::fromJson(parsed(R"({"total": 10})")));
    QVERIFY_THROWS_EXCEPTION(StateError, SaleCustomer::fromJson(parsed(R"({"name": "Ana"})")));
}

void SaleRecordsTest::lightCustomerKeepsFourKeys()
{
    // Only name, document and photoPath are checked besides the id, even though the row carries
    // more keys.
    const SaleCustomer customer = SaleCustomer::fromJson(parsed(
        R"({"id": "c1", "name": "Ana", "document": "123.456.789-09", "photo_path": "o/a.jpg",
            "phone": "1199", "email": "a@b.c", "status": "active"})"));
    QCOMPARE(customer.name, QStringLiteral("Ana"));
    QCOMPARE(customer.document, QStringLiteral("123.456.789-09"));
    QCOMPARE(customer.photoPath, QStringLiteral("o/a.jpg"));
    const SaleCustomer bare = SaleCustomer::fromJson(parsed(R"({"id": "c2", "name": null})"));
    // A null name reads as an empty string, while a missing document and photo_path stay empty
    // optionals.
    QCOMPARE(bare.name, QString());
    QVERIFY(!bare.document && !bare.photoPath);
}

// Builds one sale twice: first anonymous with blank notes and no discount, then with a customer,
// notes, a discount and a request id. Comparing the two shows which keys always go out and which
// appear only when set.
void SaleRecordsTest::createArgumentsFollowTheCart()
{
    SaleInput input;
    input.paymentMethod = QStringLiteral("cash");
    input.notes = QStringLiteral("  ");
    input.items
        = {productItem(QStringLiteral("p1"), 2, 1.5), productItem(QStringLiteral("p2"), 1, 0)};
    SaleItemInput service;
    service.serviceId = QStringLiteral("v1");
    service.quantity = 1;
    input.items.append(service);

    const QJsonObject anonymous = sales_params::create(input);
    // Six keys always go out, with p_customer_id and p_due_date as null when unset. p_request_id
    // is added only when a request id is set, which makes seven keys in the second build.
    QCOMPARE(anonymous.keys(), (QStringList{"p_customer_id", "p_discount", "p_due_date", "p_items",
                                            "p_notes", "p_payment_method"}));
    QVERIFY(anonymous.value("p_customer_id").isNull());
    // Notes of only blanks trim to nothing and are sent as null.
    QVERIFY(anonymous.value("p_notes").isNull());
    // With no sale discount set, p_discount goes as the number 0 rather than null.
    QVERIFY(anonymous.value("p_discount").isDouble());
    QCOMPARE(anonymous.value("p_discount").toDouble(), 0.0);
    const QJsonArray items = anonymous.value("p_items").toArray();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].toObject(),
             (QJsonObject{{"product_id", "p1"}, {"quantity", 2.0}, {"discount", 1.5}}));
    // No discount key for a line without one; never both identifiers.
    QCOMPARE(items[1].toObject(), (QJsonObject{{"product_id", "p2"}, {"quantity", 1.0}}));
    QCOMPARE(items[2].toObject(), (QJsonObject{{"service_id", "v1"}, {"quantity", 1.0}}));

    input.customerId = QStringLiteral("c1");
    input.notes = QStringLiteral("  entregar amanhã ");
    input.discount = 5;
    input.requestId = QStringLiteral("7d4f3c1e-0000-4000-8000-000000000002");
    const QJsonObject named = sales_params::create(input);
    QCOMPARE(named.size(), 7);
    QCOMPARE(named.value("p_customer_id").toString(), QStringLiteral("c1"));
    // Notes are trimmed at both ends before they are sent.
    QCOMPARE(named.value("p_notes").toString(), QStringLiteral("entregar amanhã"));
    QCOMPARE(named.value("p_discount").toDouble(), 5.0);
    QCOMPARE(named.value("p_request_id").toString(), input.requestId);
}

// p_due_date is filled only for the pending payment method; any other method sends null even when
// a date is set.
void SaleRecordsTest::dueDateTravelsOnlyForAPendingSale()
{
    SaleInput input;
    input.items = {productItem(QStringLiteral("p1"), 1, 0)};
    input.dueDate = QDate(2025, 3, 10);

    input.paymentMethod = QStringLiteral("pix");
    QVERIFY(sales_params::create(input).value("p_due_date").isNull());

    input.paymentMethod = QStringLiteral("pending");
    // The calendar day itself, whatever the computer's zone.
    QCOMPARE(sales_params::create(input).value("p_due_date").toString(), QStringLiteral("2025-03-10"));
}

void SaleRecordsTest::installmentAndCancelArguments()
{
    const QJsonObject installments
        = sales_params::installments(QStringLiteral("s1"), QStringLiteral("m9"), 4, 44.0);
    // The count 4 becomes a JSON number; isDouble below checks that it did not go out as text.
    QCOMPARE(installments, (QJsonObject{{"p_sale_id", "s1"},
                                        {"p_payment_method_id", "m9"},
                                        {"p_installments", 4},
                                        {"p_total", 44.0}}));
    QVERIFY(installments.value("p_installments").isDouble());

    // The justification is trimmed but not checked: the backend refuses an empty one.
    QCOMPARE(sales_params::cancel(QStringLiteral("s1"), QStringLiteral("  errado ")),
             (QJsonObject{{"p_sale_id", "s1"}, {"p_justification", "errado"}}));
    // A justification of only blanks trims to an empty string and is still sent as it is.
    QCOMPARE(sales_params::cancel(QStringLiteral("s1"), QStringLiteral("   "))
                 .value("p_justification")
                 .toString(),
             QString());
}

// Runs the slots under a QCoreApplication. The .moc include supplies the meta-object code for the
// Q_OBJECT class declared in this source file.
VENDIMO_TEST_MAIN(SaleRecordsTest, QCoreApplication)
#include "sale_records_test.moc"
