/*
 * Unit checks, with no backend, of how customer rows are read from JSON, how the list page filters
 * and subtitles a list it already holds, and how the customer procedure arguments are built. Small
 * helpers build JSON objects and Customer values so that each slot can pass them straight to
 * static members of Customer, CustomerSaleEntry, CustomerTotals, CustomersPage,
 * CustomerProfilePage and customer_params and compare what comes back. Each slot builds its own
 * inputs and shares no state, so the slots can run in any order.
 */
#include "features/customers/customer_profile_page.h"
#include "features/customers/customers_page.h"
#include "features/customers/data/customers_repository.h"
#include "shared/models/customer.h"

#include "support/test_main.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// QJsonDocument::object() gives an empty object when the text is not valid JSON or is not an
// object, so a mistyped fixture shows up as missing fields rather than a parse error.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The name is also used as the id, so every fixture customer in one list needs a distinct name.
// Status defaults to active, which the filter cases rely on.
Customer customer(const QString &name, std::optional<QString> document,
                  std::optional<QString> phone, const QString &status = QStringLiteral("active"))
{
    Customer c;
    c.id = name;
    c.name = name;
    c.document = std::move(document);
    c.phone = std::move(phone);
    c.status = status;
    return c;
}

// Keeps input order, and QStringList equality is order-sensitive, so each comparison also checks
// that filtering preserves the list's order.
QStringList namesOf(const QList<Customer> &customers)
{
    QStringList names;
    for (const Customer &c : customers)
        names << c.name;
    return names;
}

} // namespace

// What the customer screens read from backend rows, the list's search and filter, and the exact
// arguments of the customer procedures.
class CustomerRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsReadWithDefaults();
    void historyAndTotalsRows();
    void searchAndStatusActOnTheLoadedList();
    void rowSubtitles();
    void blankFieldsTravelAsNull();
    void historyArguments();
};

// The test expects a missing status to read as active and null or absent optional fields to become
// empty optionals. A row with an id but no name must throw instead of producing a partial
// customer.
void CustomerRecordsTest::rowsReadWithDefaults()
{
    const Customer full = Customer::fromJson(parsed(R"({"id": "c1", "name": "Ana",
        "document": "123", "phone": "11 9999", "email": "a@b.c", "address": "Rua 1",
        "notes": "vip", "photo_path": "org/customers/a.jpg", "status": "inactive"})"));
    QCOMPARE(full.photoPath.value_or(QString()), QStringLiteral("org/customers/a.jpg"));
    QVERIFY(!full.isActive());
    const Customer bare
        = Customer::fromJson(parsed(R"({"id": "c2", "name": "Bia", "phone": null})"));
    QVERIFY(bare.isActive());
    QVERIFY(!bare.document && !bare.phone && !bare.email && !bare.address && !bare.photoPath);
    QVERIFY_THROWS_EXCEPTION(std::exception, Customer::fromJson(parsed(R"({"id": "c3"})")));
}

// Sale entries keep the instant of an offset timestamp, a null payment method gets the fallback
// label, and a row with no sale_id and an unparseable sold_at throws.
void CustomerRecordsTest::historyAndTotalsRows()
{
    const CustomerSaleEntry entry = CustomerSaleEntry::fromJson(parsed(
        R"({"sale_id": "s1", "sold_at": "2025-03-05T13:00:00+00:00", "total": 12.5,
            "payment_method": null, "status": "completed"})"));
    // Converting to UTC compares the instant itself, whatever time spec the parser chose.
    QCOMPARE(entry.soldAt.toUTC(), QDateTime(QDate(2025, 3, 5), QTime(13, 0), Qt::UTC));
    QCOMPARE(entry.total, 12.5);
    QCOMPARE(CustomerProfilePage::paymentText(entry), QStringLiteral("Sem forma de pagamento"));
    CustomerSaleEntry paid = entry;
    paid.paymentMethod = QStringLiteral("pix");
    QCOMPARE(CustomerProfilePage::paymentText(paid), QStringLiteral("pix"));
    QVERIFY_THROWS_EXCEPTION(
        std::exception, CustomerSaleEntry::fromJson(parsed(R"({"total": 1, "sold_at": "x"})")));

    struct Case
    {
        const char *rows;
        qint64 sales;
        double value;
    };
    // Totals are read from an array of rows. An empty array or null fields give zero, and only the
    // first row counts: the 9 in the second row of the third case is ignored.
    const QList<Case> cases{
        {"[]", 0, 0},
        {R"([{"total_sales": null, "total_value": null}])", 0, 0},
        {R"([{"total_sales": 3, "total_value": 45.9}, {"total_sales": 9}])", 3, 45.9},
    };
    for (const Case &c : cases) {
        const CustomerTotals totals
            = CustomerTotals::fromRows(QJsonDocument::fromJson(c.rows).array());
        QCOMPARE(totals.totalSales, c.sales);
        QCOMPARE(totals.totalValue, c.value);
    }
}

// Filtering needs no backend and works only on the list it is given. Per the cases: search matches
// phone, document and name without regard to case, whitespace-only search matches everyone, and an
// empty status keeps all statuses.
void CustomerRecordsTest::searchAndStatusActOnTheLoadedList()
{
    const QList<Customer> all{
        customer(QStringLiteral("Ana Souza"), QStringLiteral("111.222"),
                 QStringLiteral("(11) 98765-4321")),
        customer(QStringLiteral("Bruno"), std::nullopt, QStringLiteral("21 5555"),
                 QStringLiteral("inactive")),
        customer(QStringLiteral("Carla"), QStringLiteral("333"), std::nullopt),
    };
    struct Case
    {
        const char *label;
        QString search;
        QString status;
        QStringList names;
    };
    // In the last case the two filters combine: only the inactive customer has 5555, so the active
    // filter leaves nothing.
    const QList<Case> cases{
        {"part of a phone", QStringLiteral("98765"), {}, {QStringLiteral("Ana Souza")}},
        {"blank search, active ones",
         QStringLiteral("   "),
         QStringLiteral("active"),
         {QStringLiteral("Ana Souza"), QStringLiteral("Carla")}},
        {"every status",
         {},
         {},
         {QStringLiteral("Ana Souza"), QStringLiteral("Bruno"), QStringLiteral("Carla")}},
        {"inactive only", {}, QStringLiteral("inactive"), {QStringLiteral("Bruno")}},
        {"capitals aside", QStringLiteral("SOUZA"), {}, {QStringLiteral("Ana Souza")}},
        {"document", QStringLiteral("333"), {}, {QStringLiteral("Carla")}},
        {"search and status", QStringLiteral("5555"), QStringLiteral("active"), {}},
    };
    for (const Case &c : cases)
        QVERIFY2(namesOf(CustomersPage::visibleCustomers(all, c.search, c.status)) == c.names,
                 c.label);
}

// Document and phone are joined with a bullet, a missing part is skipped, and the fallback label
// appears when both are absent. The last case shows that a whitespace-only document counts as
// absent.
void CustomerRecordsTest::rowSubtitles()
{
    QCOMPARE(CustomersPage::rowSubtitle(
                 customer(QStringLiteral("A"), QStringLiteral("123"), QStringLiteral("9999"))),
             QStringLiteral("123 • 9999"));
    QCOMPARE(CustomersPage::rowSubtitle(
                 customer(QStringLiteral("A"), std::nullopt, QStringLiteral("9"))),
             QStringLiteral("9"));
    QCOMPARE(CustomersPage::rowSubtitle(customer(QStringLiteral("A"), std::nullopt, std::nullopt)),
             QStringLiteral("Sem contato"));
    QCOMPARE(CustomersPage::rowSubtitle(
                 customer(QStringLiteral("A"), QStringLiteral(" "), std::nullopt)),
             QStringLiteral("Sem contato"));
}

// Create arguments always carry every field key and send unset fields as JSON null instead of
// omitting them. QJsonObject::keys() comes back sorted, so the expected list is alphabetical.
void CustomerRecordsTest::blankFieldsTravelAsNull()
{
    CustomerFields fields;
    fields.name = QStringLiteral("Ana");
    fields.phone = QStringLiteral("11 9999");
    const QJsonObject created = customer_params::fields(fields);
    QCOMPARE(created.keys(),
             (QStringList{"p_address", "p_document", "p_email", "p_name", "p_notes", "p_phone"}));
    for (const char *key : {"p_address", "p_document", "p_email", "p_notes"})
        QVERIFY2(created.value(QLatin1String(key)).isNull(), key);
    QCOMPARE(created.value("p_phone").toString(), QStringLiteral("11 9999"));
    const QJsonObject updated = customer_params::update(QStringLiteral("c1"), fields);
    // Update adds only p_customer_id to the six field keys, which makes seven.
    QCOMPARE(updated.size(), 7);
    QCOMPARE(updated.value("p_customer_id").toString(), QStringLiteral("c1"));
}

// History arguments always carry customer id, days, start, end and order, and null out the mode
// not in use. A date-range query with no order set gets date_desc, and dates are sent as ISO date
// strings. Compact output with sorted keys makes the byte comparison exact.
void CustomerRecordsTest::historyArguments()
{
    CustomerHistoryQuery days;
    days.days = 90;
    days.order = QStringLiteral("total_asc");
    QCOMPARE(QJsonDocument(customer_params::history(QStringLiteral("c1"), days))
                 .toJson(QJsonDocument::Compact),
             QByteArray(R"({"p_customer_id":"c1","p_days":90,"p_end":null,"p_order":"total_asc",)"
                        R"("p_start":null})"));
    CustomerHistoryQuery period;
    period.start = QDate(2025, 1, 31);
    period.end = QDate(2025, 2, 3);
    QCOMPARE(QJsonDocument(customer_params::history(QStringLiteral("c1"), period))
                 .toJson(QJsonDocument::Compact),
             QByteArray(R"({"p_customer_id":"c1","p_days":null,"p_end":"2025-02-03",)"
                        R"("p_order":"date_desc","p_start":"2025-01-31"})"));
}

VENDIMO_TEST_MAIN(CustomerRecordsTest, QApplication)
#include "customer_records_test.moc"
