/*
 * Checks the financial records read from backend rows, the PostgREST query strings each read
 * builds, the sums of amounts, and the argument objects for the backend procedures. JSON literals
 * are parsed into rows and passed to each record's fromJson, where missing required keys must
 * throw. Builders run on a PostgrestQuery, and their encoded query is decoded for comparison.
 * initTestCase must run first: it sets the process zone to São Paulo, because local days and local
 * instants in the expectations depend on it.
 */
#include "features/financial/data/financial_records.h"
#include "features/financial/data/financial_repository.h"
#include "shared/data/postgrest_query.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrl>

#include <ctime>
#include <exception>
#include <functional>

namespace {

// Malformed text yields an empty object, which is why the data-driven slot checks each row is
// non-empty before expecting a failure.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Same as parsed, for a top-level array; malformed text gives an empty array.
QJsonArray parsedList(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

// The query string a read sends, decoded so the expectations read as the filters themselves.
QString queryOf(const QString &table, const std::function<void(PostgrestQuery &)> &build)
{
    // The builder callback fills the query for the given table. Only the query part of the
    // resulting request is compared.
    PostgrestQuery query(table);
    build(query);
    // A space travels as "+", a literal "+" as %2B.
    QByteArray encoded = query.request().query;
    // The pluses must become spaces before percent-decoding. After it, a real "+", such as in an
    // offset, could no longer be told from an encoded space.
    encoded.replace('+', ' ');
    return QUrl::fromPercentEncoding(encoded);
}

// Only exceptions derived from std::exception count as a failed read. Any other thrown type
// escapes and aborts the slot.
bool fails(const std::function<void()> &read)
{
    try {
        read();
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

// Used to view instants in the shop's local time; in March 2025 that is three hours behind UTC, as
// the expected "-03:00" strings show.
const QTimeZone saoPaulo("America/Sao_Paulo");

} // namespace

using Build = std::function<void(PostgrestQuery &)>;
// Registering the type lets a builder callback travel through a QTest data column.
Q_DECLARE_METATYPE(Build)

// What the financial records read from backend rows, the exact filters each read sends, and the
// arguments of the procedures.
class FinancialRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void movementReadsEmbedsAndDefaults();
    void deletedPartiesKeepTheirNamesFromTheSnapshot();
    void requiredKeysFailTheRead_data();
    void requiredKeysFailTheRead();
    void accountsCategoriesAndClosings();
    void readsSendTheirFilters_data();
    void readsSendTheirFilters();
    void sumsAddAmountsExactly();
    void movementArguments();
    void accountArguments();
};

void FinancialRecordsTest::initTestCase()
{
    // The local days of the due-date filters are those of this computer's zone, which is the
    // shop's; the expectations are written for a shop in São Paulo.
    qputenv("TZ", "America/Sao_Paulo");
    // tzset makes the C library reread TZ now, so local-time conversions in this process use São
    // Paulo rather than the zone at startup.
    tzset();
}

void FinancialRecordsTest::movementReadsEmbedsAndDefaults()
{
    // The embedded relation objects provide the names: financial_categories.name becomes
    // categoryName and customers.name becomes customerName. A null suppliers embed leaves
    // supplierName unset.
    const FinancialMovement sale = FinancialMovement::fromJson(parsed(R"({
        "id": "m1", "movement_type": "in", "amount": 59.9, "description": "Venda #12",
        "origin": "sale", "reference_id": "s1", "status": "pending",
        "movement_at": "2025-03-05T13:00:00+00:00", "due_date": "2025-04-05",
        "payment_method": "pending", "category_id": "c1",
        "financial_categories": {"name": "Vendas"}, "customers": {"name": "Ana"},
        "suppliers": null, "notes": "fiado"})"));
    QCOMPARE(sale.categoryName, QStringLiteral("Vendas"));
    QCOMPARE(sale.customerName, QStringLiteral("Ana"));
    QVERIFY(!sale.supplierName);
    QCOMPARE(sale.amount, 59.9);
    QCOMPARE(sale.dueDate, QDate(2025, 4, 5));
    // The instant is compared in UTC, so the local zone does not affect the check.
    QCOMPARE(sale.movementAt.toUTC(), QDateTime(QDate(2025, 3, 5), QTime(13, 0), Qt::UTC));
    QVERIFY(sale.isSale() && sale.isIn() && sale.isPending());
    QCOMPARE(sale.referenceId, QStringLiteral("s1"));
    QCOMPARE(sale.notes, QStringLiteral("fiado"));

    // Without origin and status a movement is a manual one already posted; an unreadable due
    // date is no due date.
    const FinancialMovement bare = FinancialMovement::fromJson(parsed(R"({
        "id": "m2", "movement_type": "out", "amount": 10, "description": "Luz",
        "movement_at": "2025-03-05T10:00:00-03:00", "due_date": "depois"})"));
    // Missing origin and status take their defaults "manual" and "posted". Optional fields left
    // absent stay unset.
    QCOMPARE(bare.origin, QStringLiteral("manual"));
    QCOMPARE(bare.status, QStringLiteral("posted"));
    QVERIFY(!bare.dueDate && !bare.categoryName && !bare.paymentMethod && !bare.notes);
    QVERIFY(!bare.isSale() && !bare.isIn() && !bare.isPending());
}

void FinancialRecordsTest::deletedPartiesKeepTheirNamesFromTheSnapshot()
{
    // With the live embed null, the snapshot columns still supply the party names.
    const FinancialMovement movement = FinancialMovement::fromJson(parsed(R"({
        "id": "m1", "movement_type": "out", "amount": 10, "description": "Compra",
        "movement_at": "2025-03-05T13:00:00Z", "supplier_id": null, "suppliers": null,
        "supplier_name_snapshot": "Distribuidora Antiga",
        "customer_name_snapshot": "Cliente Antigo"})"));
    QCOMPARE(movement.supplierName, QStringLiteral("Distribuidora Antiga"));
    QCOMPARE(movement.customerName, QStringLiteral("Cliente Antigo"));

    // The live name wins over the snapshot (a renamed supplier shows its new name).
    const AccountPayable payable = AccountPayable::fromJson(parsed(R"({
        "id": "p1", "description": "Compra", "amount": 10,
        "suppliers": {"name": "Nome Novo"}, "supplier_name_snapshot": "Nome Antigo"})"));
    QCOMPARE(payable.supplierName, QStringLiteral("Nome Novo"));
    const AccountReceivable receivable = AccountReceivable::fromJson(parsed(R"({
        "id": "r1", "description": "Serviço", "amount": 10, "customers": null,
        "customer_name_snapshot": "Cliente Antigo"})"));
    QCOMPARE(receivable.customerName, QStringLiteral("Cliente Antigo"));
}

void FinancialRecordsTest::requiredKeysFailTheRead_data()
{
    // Each row pairs a JSON text with the kind of record to read. "ok-movement" is the control row
    // that must parse, showing that each failing movement row fails only because of the key it
    // changes.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("record");
    // The prefix lacks its closing brace; appending "}" gives the complete movement of the control
    // row.
    const QByteArray movement = R"({"id": "m", "movement_type": "in", "amount": 1,
        "description": "x", "movement_at": "2025-03-05T13:00:00Z")";
    QTest::newRow("movement complete") << QByteArray(movement + "}") << "ok-movement";
    QTest::newRow("movement without id")
        << QByteArray(R"({"movement_type": "in", "amount": 1, "description": "x",
                          "movement_at": "2025-03-05T13:00:00Z"})")
        << "movement";
    QTest::newRow("movement amount as text")
        << QByteArray(R"({"id": "m", "movement_type": "in", "amount": "1", "description": "x",
                          "movement_at": "2025-03-05T13:00:00Z"})")
        << "movement";
    QTest::newRow("movement instant unreadable")
        << QByteArray(R"({"id": "m", "movement_type": "in", "amount": 1, "description": "x",
                          "movement_at": "ontem"})")
        << "movement";
    QTest::newRow("movement without instant")
        << QByteArray(R"({"id": "m", "movement_type": "in", "amount": 1, "description": "x"})")
        << "movement";
    QTest::newRow("payable without description")
        << QByteArray(R"({"id": "p", "amount": 1})") << "payable";
    QTest::newRow("receivable without amount")
        << QByteArray(R"({"id": "r", "description": "x"})") << "receivable";
    QTest::newRow("category without type")
        << QByteArray(R"({"id": "c", "name": "Luz"})") << "category";
    QTest::newRow("closing with unreadable end")
        << QByteArray(R"({"id": "f", "period_start": "2025-03-01T03:00:00Z",
                          "period_end": "março", "total_in": 1, "total_out": 0,
                          "balance": 1})")
        << "closing";
}

void FinancialRecordsTest::requiredKeysFailTheRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, record);
    const QJsonObject row = QJsonDocument::fromJson(json).object();
    // A typo in a data row would parse to an empty object, which fails for every reason at once.
    // This guard keeps each row testing its own missing or bad key.
    QVERIFY(!row.isEmpty());
    if (record == QLatin1String("ok-movement")) {
        QVERIFY(!fails([&row] { FinancialMovement::fromJson(row); }));
        return;
    }
    // Dispatches on the record kind. Any kind not matched earlier, here "closing", is read as a
    // FinancialClosing.
    QVERIFY(fails([&row, &record] {
        if (record == QLatin1String("movement"))
            FinancialMovement::fromJson(row);
        else if (record == QLatin1String("payable"))
            AccountPayable::fromJson(row);
        else if (record == QLatin1String("receivable"))
            AccountReceivable::fromJson(row);
        else if (record == QLatin1String("category"))
            FinancialCategory::fromJson(row);
        else
            FinancialClosing::fromJson(row);
    }));
}

void FinancialRecordsTest::accountsCategoriesAndClosings()
{
    // Without a status, a payable reads as "pending". The null reference_id and the absent
    // supplier leave those fields unset.
    const AccountPayable salary = AccountPayable::fromJson(parsed(R"({
        "id": "p1", "description": "Salário Ana", "amount": 2500, "salary_config_id": "sc1",
        "employees": {"name": "Ana"}, "paid_at": null, "reference_id": null,
        "due_date": "2025-03-05"})"));
    QCOMPARE(salary.status, QStringLiteral("pending"));
    QCOMPARE(salary.salaryConfigId, QStringLiteral("sc1"));
    QVERIFY(!salary.referenceId && !salary.supplierName);
    QCOMPARE(salary.dueDate, QDate(2025, 3, 5));

    const AccountReceivable receivable = AccountReceivable::fromJson(
        parsed(R"({"id": "r1", "description": "Serviço", "amount": 80, "status": "received"})"));
    QCOMPARE(receivable.status, QStringLiteral("received"));
    QVERIFY(!receivable.dueDate);

    // Absent is_system and status read as a non-system, active category.
    const FinancialCategory category = FinancialCategory::fromJson(
        parsed(R"({"id": "c1", "name": "Salários", "movement_type": "out"})"));
    QVERIFY(!category.isSystem);
    QVERIFY(category.isActive());
    QVERIFY(FinancialCategory::fromJson(parsed(R"({"id": "c2", "name": "Vendas",
        "movement_type": "in", "is_system": true, "status": "inactive"})"))
                .isSystem);

    // Without a status, a closing reads as "closed". The end 02:59:59Z, three hours back, is
    // 23:59:59 of 31 March in São Paulo.
    const FinancialClosing closing = FinancialClosing::fromJson(parsed(R"({
        "id": "f1", "period_start": "2025-03-01T03:00:00Z", "period_end": "2025-04-01T02:59:59Z",
        "total_in": 150.5, "total_out": 50.25, "balance": 100.25, "notes": "março"})"));
    QCOMPARE(closing.status, QStringLiteral("closed"));
    QCOMPARE(closing.balance, 100.25);
    QCOMPARE(closing.periodEnd.toTimeZone(saoPaulo).toString(Qt::ISODate),
             QStringLiteral("2025-03-31T23:59:59-03:00"));
}

void FinancialRecordsTest::readsSendTheirFilters_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("expected");

    // These UTC instants are the bounds of local days in São Paulo: 03:00Z on 4 March is local
    // midnight, and 02:59:59Z on 11 March is 23:59:59 on 10 March.
    const QDateTime start(QDate(2025, 3, 4), QTime(3, 0), Qt::UTC);
    const QDateTime end(QDate(2025, 3, 11), QTime(2, 59, 59), Qt::UTC);
    FinancialFilter full;
    full.from = start;
    full.to = end;
    full.movementType = QStringLiteral("in");
    full.categoryId = QStringLiteral("c1");
    full.status = QStringLiteral("posted");
    FinancialFilter endOnly;
    endOnly.to = end;
    FinancialFilter pending;
    pending.status = QStringLiteral("pending");

    const QString movements = QStringLiteral("financial_movements");
    // Fixes the order of the parameters: embeds, then type, category and status, then the time
    // range, then order, offset and a page of 30.
    QTest::newRow("movements, every filter in order")
        << movements
        << Build([full](PostgrestQuery &q) { financial_queries::movementList(q, full, 0); })
        << "select=*,financial_categories(name),suppliers(name),customers(name)"
           "&movement_type=eq.in&category_id=eq.c1&status=eq.posted"
           "&movement_at=gte.2025-03-04T03:00:00.000Z&movement_at=lte.2025-03-11T02:59:59.000Z"
           "&order=movement_at.desc.nullslast&offset=0&limit=30";
    // An offset of 60 with pages of 30 is the third page; the missing start sends only the upper
    // bound.
    QTest::newRow("movements, third page with only an end")
        << movements
        << Build([endOnly](PostgrestQuery &q) { financial_queries::movementList(q, endOnly, 60); })
        << "select=*,financial_categories(name),suppliers(name),customers(name)"
           "&movement_at=lte.2025-03-11T02:59:59.000Z"
           "&order=movement_at.desc.nullslast&offset=60&limit=30";
    // A count with no filter sends an empty query string.
    QTest::newRow("movement count, no filter") << movements << Build([](PostgrestQuery &q) {
        financial_queries::movementCount(q, FinancialFilter{});
    }) << "";
    // Totals without a status leave out the money that was reversed or cancelled.
    QTest::newRow("movement totals without status") << movements << Build([](PostgrestQuery &q) {
        financial_queries::movementSum(q, FinancialFilter{});
    }) << "select=movement_type,amount&status=not.in.(reversed,canceled)";
    QTest::newRow("movement totals of the pending")
        << movements
        << Build([pending](PostgrestQuery &q) { financial_queries::movementSum(q, pending); })
        << "select=movement_type,amount&status=eq.pending";

    // Due dates compare with the local calendar days of the period: 4 to 10 March in the
    // shop's zone, whatever UTC day the instants fall on.
    FinancialFilter dueSoon;
    dueSoon.from = start;
    dueSoon.to = end;
    dueSoon.status = QStringLiteral("pending");
    dueSoon.movementType = QStringLiteral("out");
    const QString payable = QStringLiteral("accounts_payable");
    // The payable list ignores the filter's movement type. The instants become local due dates
    // 2025-03-04 to 2025-03-10.
    QTest::newRow("payables, period as local days, no type")
        << payable
        << Build([dueSoon](PostgrestQuery &q) { financial_queries::payableList(q, dueSoon, 30); })
        << "select=*,suppliers(name),financial_categories(name),employees(name)"
           "&status=eq.pending&due_date=gte.2025-03-04&due_date=lte.2025-03-10"
           "&order=due_date.asc.nullslast&offset=30&limit=30";
    // The third argument true adds salary_config_id=is.null. The end 02:59:59Z on 11 March becomes
    // the local due date 2025-03-10.
    QTest::newRow("payable sum without salaries") << payable << Build([endOnly](PostgrestQuery &q) {
        financial_queries::payableSum(q, endOnly, true);
    }) << "select=amount&due_date=lte.2025-03-10&salary_config_id=is.null";
    QTest::newRow("payable sum with salaries") << payable << Build([](PostgrestQuery &q) {
        financial_queries::payableSum(q, FinancialFilter{}, false);
    }) << "select=amount";
    QTest::newRow("receivables")
        << QStringLiteral("accounts_receivable")
        << Build([pending](PostgrestQuery &q) { financial_queries::receivableList(q, pending, 0); })
        << "select=*,customers(name),financial_categories(name)&status=eq.pending"
           "&order=due_date.asc.nullslast&offset=0&limit=30";
    // The boolean argument true adds the active-status filter; a missing type sends no type
    // filter.
    QTest::newRow("active categories of one type")
        << QStringLiteral("financial_categories") << Build([](PostgrestQuery &q) {
               financial_queries::categoryList(q, QStringLiteral("out"), true);
           })
        << "select=*&movement_type=eq.out&status=eq.active&order=name.asc.nullslast";
    QTest::newRow("every category")
        << QStringLiteral("financial_categories")
        << Build([](PostgrestQuery &q) { financial_queries::categoryList(q, std::nullopt, false); })
        << "select=*&order=name.asc.nullslast";
}

void FinancialRecordsTest::readsSendTheirFilters()
{
    QFETCH(QString, table);
    QFETCH(Build, build);
    QFETCH(QString, expected);
    // Both sides are decoded text, so a mismatch shows the differing filter directly.
    QCOMPARE(queryOf(table, build), expected);
}

void FinancialRecordsTest::sumsAddAmountsExactly()
{
    // Ten rows of 0.1 are 1 exactly; in binary floating point they add up to 0.9999999999999999.
    QJsonArray dimes;
    // A null amount and a row without an amount are added too; the expected total of 1 means both
    // count as nothing.
    for (int i = 0; i < 10; ++i)
        dimes.append(QJsonObject{{"amount", 0.1}});
    dimes.append(QJsonObject{{"amount", QJsonValue()}});
    dimes.append(QJsonObject{});
    QCOMPARE(financial_queries::sumOfAmounts(dimes), 1.0);
    QCOMPARE(financial_queries::sumOfAmounts(QJsonArray()), 0.0);

    // Money in is 0.1 + 0.2 = 0.3, money out is 0.3 + 10 = 10.3, and the balance is 0.3 − 10.3 =
    // −10.
    const MovementTotals totals = financial_queries::totalsOf(parsedList(R"([
        {"movement_type": "in", "amount": 0.1}, {"movement_type": "in", "amount": 0.2},
        {"movement_type": "out", "amount": 0.3}, {"movement_type": "out", "amount": 10}])"));
    QCOMPARE(totals.in, 0.3);
    QCOMPARE(totals.out, 10.3);
    QCOMPARE(totals.balance, -10.0);
}

void FinancialRecordsTest::movementArguments()
{
    ManualMovementInput input;
    input.movementType = QStringLiteral("out");
    input.amount = 10.5;
    input.description = QStringLiteral("Conta de luz");
    input.supplierId = QStringLiteral("s1");
    input.movementAt = QDateTime(QDate(2025, 3, 5), QTime(14, 37));
    // Every procedure parameter is present even when unset; unset ones are null. QJsonObject lists
    // keys in sorted order.
    const QJsonObject manual = financial_params::manualMovement(input);
    QCOMPARE(manual.keys(),
             (QStringList{"p_amount", "p_category_id", "p_customer_id", "p_description",
                          "p_movement_at", "p_movement_type", "p_notes", "p_supplier_id"}));
    // A local time without zone is sent without an offset.
    QCOMPARE(manual.value("p_movement_at").toString(), QStringLiteral("2025-03-05T14:37:00"));
    QCOMPARE(manual.value("p_supplier_id").toString(), QStringLiteral("s1"));
    QVERIFY(manual.value("p_customer_id").isNull());
    QVERIFY(manual.value("p_category_id").isNull());
    QVERIFY(manual.value("p_notes").isNull());

    // No date chosen is "now", decided by the backend.
    input.movementAt.reset();
    // After the reset, the missing moment is sent as null.
    QVERIFY(financial_params::manualMovement(input).value("p_movement_at").isNull());

    // The moment of payment travels in UTC, whatever the zone it was read in.
    const QDateTime paidAt(QDate(2025, 3, 5), QTime(21, 30), saoPaulo);
    const QJsonObject paid
        = financial_params::salePendingPaid(QStringLiteral("m1"), QStringLiteral("pix"), paidAt);
    QCOMPARE(paid, (QJsonObject{{"p_movement_id", "m1"},
                                {"p_payment_method", "pix"},
                                {"p_paid_at", "2025-03-06T00:30:00.000Z"}}));
}

void FinancialRecordsTest::accountArguments()
{
    AccountInput input;
    input.description = QStringLiteral("Aluguel");
    input.amount = 1200;
    input.partyId = QStringLiteral("s1");
    input.dueDate = QDate(2025, 3, 10);

    // For a payable, the party is the supplier, and no customer key is sent.
    const QJsonObject created = financial_params::createPayable(input);
    QCOMPARE(created.value("p_supplier_id").toString(), QStringLiteral("s1"));
    QCOMPARE(created.value("p_due_date").toString(), QStringLiteral("2025-03-10"));
    QVERIFY(created.value("p_notes").isNull() && created.value("p_category_id").isNull());
    QVERIFY(!created.contains("p_customer_id"));

    // Only an edit of the later installments changes how many there are.
    const QJsonObject single
        = financial_params::updatePayable(QStringLiteral("p1"), input, SeriesScope::Single, 6);
    QCOMPARE(single.value("p_series_scope").toString(), QStringLiteral("single"));
    QVERIFY(!single.contains("p_installment_count"));
    const QJsonObject future
        = financial_params::updatePayable(QStringLiteral("p1"), input, SeriesScope::Future, 6);
    QCOMPARE(future.value("p_series_scope").toString(), QStringLiteral("future"));
    QCOMPARE(future.value("p_installment_count").toInt(), 6);
    QVERIFY(!financial_params::updatePayable(QStringLiteral("p1"), input, SeriesScope::Future,
                                             std::nullopt)
                 .contains("p_installment_count"));

    // For a receivable, the party becomes p_customer_id and the account id is sent. The removed
    // due date travels as null rather than being left out.
    input.dueDate.reset();
    const QJsonObject receivable = financial_params::updateReceivable(QStringLiteral("r1"), input);
    QCOMPARE(receivable.keys(),
             (QStringList{"p_account_id", "p_amount", "p_category_id", "p_customer_id",
                          "p_description", "p_due_date", "p_notes"}));
    QVERIFY(receivable.value("p_due_date").isNull());

    // The closing's bounds are local times without zone.
    const QJsonObject closing
        = financial_params::closing(QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                    QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
    QCOMPARE(closing.value("p_period_start").toString(), QStringLiteral("2025-03-01T00:00:00"));
    QCOMPARE(closing.value("p_period_end").toString(), QStringLiteral("2025-03-31T23:59:59"));
    QVERIFY(closing.value("p_notes").isNull());
}

VENDIMO_TEST_MAIN(FinancialRecordsTest, QCoreApplication)
#include "financial_records_test.moc"
