/*
 * Integration tests of PostgrestQuery and the procedure calls against a running backend.
 * initTestCase creates a table and three SQL functions, builds one SupabaseClient for the whole
 * case and polls until the server's schema cache shows the table. init empties the table and
 * inserts the same five rows before every test and data row, so each case starts from identical
 * data whatever an earlier one wrote. The read cases pass a Build callback that adds filters and
 * ordering to a query whose select is fixed, then compare the returned ids in order.
 */
#include "shared/data/postgrest_query.h"
#include "shared/data/supabase_client.h"

#include "shared/errors/backend_error.h"
#include "shared/errors/map_error.h"
#include "shared/errors/timeout_error.h"
#include "shared/repositories/base_repository.h"
#include "shared/services/load_guard.h"

#include "support/task_runner.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using testsupport::runTask;
using Build = std::function<void(PostgrestQuery &)>;
// Registers std::function so a builder can travel as a QTest column value.
Q_DECLARE_METATYPE(Build)

namespace {

// Must match the table created in initTestCase.
const QString kTable = QStringLiteral("client_query_items");

// Keeps result order, so list comparisons check ordering too. A row without an id reads as 0
// through toInt.
QList<int> idsOf(const QJsonArray &rows)
{
    QList<int> ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(QLatin1String("id")).toInt());
    return ids;
}

// A repository of the test's own procedures, through the base class's call helper.
class ProbeRepository : public BaseRepository
{
public:
    explicit ProbeRepository(SupabaseClient *client)
        : BaseRepository(client)
    {}

    // The JSON keys must match the SQL parameter names p_a and p_b, because the procedure is
    // called with named arguments.
    QCoro::Task<qint64> sum(qint64 a, qint64 b) const
    {
        return rpc<qint64>(QStringLiteral("client_test_sum"),
                           QJsonObject{{QStringLiteral("p_a"), a}, {QStringLiteral("p_b"), b}});
    }
    // The procedure raises an exception whose message is p_code, which lets the tests choose the
    // text that mapError sees.
    QCoro::Task<void> fail(QString code) const
    {
        return rpc<void>(QStringLiteral("client_test_fail"),
                         QJsonObject{{QStringLiteral("p_code"), code}});
    }
};

} // namespace

// Table requests and procedures against the real server, on a table of this test's own.
class PostgrestBackendTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readsReturnTheExpectedRows_data();
    void readsReturnTheExpectedRows();
    void countsAndSingleRows();
    void writesChangeTheTable();
    void uniqueViolationIsMapped();
    void procedureResultsAndErrors();
    void slowProcedureTimesOut();

private:
    // Created once in initTestCase and shared by every test. Its sessions are kept under
    // m_sessions' temporary path.
    std::unique_ptr<SupabaseClient> m_client;
    QTemporaryDir m_sessions;
};

void PostgrestBackendTest::initTestCase()
{
    testsupport::useTestBackend();
    // name is unique so uniqueViolationIsMapped can collide with it. The grants cover both the
    // anon and authenticated roles, and the final notify asks the server to reload its schema so
    // the new objects become visible.
    vendimo::test::sql(R"sql(
        drop table if exists public.client_query_items;
        create table public.client_query_items (
            id integer primary key,
            name text not null unique,
            qty numeric(14,3),
            price numeric(14,2),
            active boolean,
            created_on date
        );
        grant select, insert, update, delete on public.client_query_items to anon, authenticated;
        create or replace function public.client_test_sum(p_a integer, p_b integer)
            returns integer language sql as $$ select p_a + p_b $$;
        create or replace function public.client_test_fail(p_code text)
            returns void language plpgsql as $$ begin raise exception '%', p_code; end $$;
        create or replace function public.client_test_sleep(p_seconds double precision)
            returns integer language sql as $$ select 1 from pg_sleep(p_seconds) $$;
        grant execute on function public.client_test_sum(integer, integer),
            public.client_test_fail(text), public.client_test_sleep(double precision)
            to anon, authenticated;
        notify pgrst, 'reload schema';
    )sql");
    m_client = std::make_unique<SupabaseClient>(
        testsupport::backendUrl(), testsupport::backendAnonKey(),
        testsupport::isolatedOptions(m_sessions.path(), QStringLiteral("rest")));
    // The client is initialized before any query is sent.
    runTask(m_client->initialize());
    // The server reloads its schema cache in the background.
    QElapsedTimer clock;
    clock.start();
    // Retries a one-row select every 100 ms. Each BackendError means the table is not visible yet.
    // After 10 s QFAIL ends the case with the last error message.
    for (;;) {
        try {
            runTask(m_client->from(kTable).select(QStringLiteral("id")).limit(1).rows());
            break;
        } catch (const BackendError &error) {
            if (clock.elapsed() > 10000)
                QFAIL(qPrintable(QStringLiteral("table never became visible: ") + error.message()));
            QTest::qWait(100);
        }
    }
}

void PostgrestBackendTest::init()
{
    // Runs before every test function and data row, so writes made by one case never reach
    // another.
    vendimo::test::sql("truncate public.client_query_items");
    // Row 2 has no qty, row 3 has no price or date, and row 4 has no active. Those nulls drive the
    // null, neq and ordering cases below.
    const QJsonArray rows{
        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("C++ avançado")},
                    {QStringLiteral("qty"), 1.5}, {QStringLiteral("price"), 10},
                    {QStringLiteral("active"), true}, {QStringLiteral("created_on"), QStringLiteral("2025-01-10")}},
        QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("a,b (c)")},
                    {QStringLiteral("price"), 20.5}, {QStringLiteral("active"), false},
                    {QStringLiteral("created_on"), QStringLiteral("2025-02-01")}},
        QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("aspas \"duplas\"")},
                    {QStringLiteral("qty"), 3}, {QStringLiteral("active"), true}},
        QJsonObject{{QStringLiteral("id"), 4}, {QStringLiteral("name"), QStringLiteral("Ação_100%")},
                    {QStringLiteral("qty"), 0.125}, {QStringLiteral("price"), 5},
                    {QStringLiteral("created_on"), QStringLiteral("2025-03-05")}},
        QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("plain")},
                    {QStringLiteral("qty"), 10}, {QStringLiteral("price"), 99.99},
                    {QStringLiteral("active"), true}, {QStringLiteral("created_on"), QStringLiteral("2025-01-31")}},
    };
    // Rows with different keys: the columns parameter lines them up, missing ones are null.
    const QJsonArray inserted =
        runTask(m_client->from(kTable).insert(rows).select(QStringLiteral("id")).rows());
    QCOMPARE(inserted.size(), 5);
}

void PostgrestBackendTest::readsReturnTheExpectedRows_data()
{
    using D = PostgrestQuery::Direction;
    using N = PostgrestQuery::Nulls;
    QTest::addColumn<Build>("build");
    QTest::addColumn<QList<int>>("ids");
    // Added to cases that return several rows so the id list has a fixed order.
    const auto byId = [](PostgrestQuery &q) { q.order(QStringLiteral("id")); };

    QTest::newRow("eq with plus and accents") << Build([](PostgrestQuery &q) {
        q.eq(QStringLiteral("name"), QStringLiteral("C++ avançado"));
    }) << QList<int>{1};
    QTest::newRow("eq with comma and parentheses") << Build([](PostgrestQuery &q) {
        q.eq(QStringLiteral("name"), QStringLiteral("a,b (c)"));
    }) << QList<int>{2};
    QTest::newRow("eq with double quotes") << Build([](PostgrestQuery &q) {
        q.eq(QStringLiteral("name"), QStringLiteral("aspas \"duplas\""));
    }) << QList<int>{3};
    // Each name needs quoting in the in list: one has a comma and parentheses, one has double
    // quotes.
    QTest::newRow("in with quoted items") << Build([byId](PostgrestQuery &q) {
        q.in(QStringLiteral("name"), {QStringLiteral("a,b (c)"), QStringLiteral("aspas \"duplas\""),
                                      QStringLiteral("C++ avançado")});
        byId(q);
    }) << QList<int>{1, 2, 3};
    // Matches "Ação_100%" regardless of case. The escaped _ and % must match literally.
    QTest::newRow("ilike with escaped wildcards") << Build([](PostgrestQuery &q) {
        q.ilike(QStringLiteral("name"), QStringLiteral("%ÇÃO\\_100\\%%"));
    }) << QList<int>{4};
    // Unescaped, _ would match the comma in "a,b (c)". Escaped, it needs a real underscore, which
    // no name has.
    QTest::newRow("escaped underscore is not a wildcard") << Build([](PostgrestQuery &q) {
        q.ilike(QStringLiteral("name"), QStringLiteral("%a\\_b%"));
    }) << QList<int>{};
    QTest::newRow("is null") << Build([](PostgrestQuery &q) {
        q.is(QStringLiteral("active"), QVariant());
    }) << QList<int>{4};
    // Rows 1, 3 and 5 are true and row 4 is null, so only row 2 is returned: SQL never matches
    // null with neq.
    QTest::newRow("neq leaves nulls out") << Build([](PostgrestQuery &q) {
        q.neq(QStringLiteral("active"), true);
    }) << QList<int>{2};
    // Strict comparison leaves out row 1, whose price is exactly 10.
    QTest::newRow("gt") << Build([byId](PostgrestQuery &q) {
        q.gt(QStringLiteral("price"), 10);
        byId(q);
    }) << QList<int>{2, 5};
    QTest::newRow("gte and lte on one column") << Build([byId](PostgrestQuery &q) {
        q.gte(QStringLiteral("price"), 10).lte(QStringLiteral("price"), 20.5);
        byId(q);
    }) << QList<int>{1, 2};
    QTest::newRow("lt on fractions") << Build([](PostgrestQuery &q) {
        // Only row 4 (0.125) is below 1.5. Row 1 equals it and row 2's null never matches.
        q.lt(QStringLiteral("qty"), 1.5);
    }) << QList<int>{4};
    QTest::newRow("lte on dates") << Build([byId](PostgrestQuery &q) {
        q.lte(QStringLiteral("created_on"), QDate(2025, 1, 31));
        byId(q);
    }) << QList<int>{1, 5};
    QTest::newRow("or of two filters") << Build([byId](PostgrestQuery &q) {
        // Row 5 matches by name and row 4 by qty 0.125.
        q.orFilter(QStringLiteral("name.eq.plain,qty.lt.1"));
        byId(q);
    }) << QList<int>{4, 5};
    QTest::newRow("descending with nulls last") << Build([](PostgrestQuery &q) {
        // Prices 99.99, 20.5, 10 and 5 come first, and row 3's null comes last.
        q.order(QStringLiteral("price"), D::Descending);
    }) << QList<int>{5, 2, 1, 4, 3};
    QTest::newRow("ascending with nulls last") << Build([](PostgrestQuery &q) {
        // qty 0.125, 1.5, 3 and 10 in ascending order, then row 2's null.
        q.order(QStringLiteral("qty"));
    }) << QList<int>{4, 1, 3, 5, 2};
    QTest::newRow("nulls first on request") << Build([](PostgrestQuery &q) {
        // Row 3 has no date, so it comes first. The rest follow by date, with id as the
        // tie-breaker.
        q.order(QStringLiteral("created_on"), D::Ascending, N::First).order(QStringLiteral("id"));
    }) << QList<int>{3, 1, 5, 2, 4};
    QTest::newRow("range") << Build([byId](PostgrestQuery &q) {
        byId(q);
        // Both bounds are inclusive, so range(1, 2) skips one row and takes two of the id-ordered
        // rows.
        q.range(1, 2);
    }) << QList<int>{2, 3};
    QTest::newRow("limit") << Build([](PostgrestQuery &q) {
        q.order(QStringLiteral("id"), D::Descending).limit(2);
    }) << QList<int>{5, 4};
}

void PostgrestBackendTest::readsReturnTheExpectedRows()
{
    QFETCH(Build, build);
    QFETCH(QList<int>, ids);
    // The select is fixed here and the row's builder adds the rest, so every case returns only id
    // and name.
    PostgrestQuery query = m_client->from(kTable);
    query.select(QStringLiteral("id, name"));
    build(query);
    QCOMPARE(idsOf(runTask(query.rows())), ids);
}

void PostgrestBackendTest::countsAndSingleRows()
{
    PostgrestQuery counted = m_client->from(kTable);
    // The exact count reports all five rows even though limit keeps only two in data.
    counted.select(QStringLiteral("id"), PostgrestQuery::Count::Exact).order(QStringLiteral("id")).limit(2);
    const PostgrestResponse response = runTask(counted.execute());
    QCOMPARE(response.count, std::optional<qint64>(5));
    QCOMPARE(response.data.toArray().size(), 2);

    PostgrestQuery headOnly = m_client->from(kTable);
    // head() asks for no body, so only the count, three active rows, comes back.
    headOnly.select(QStringLiteral("*"), PostgrestQuery::Count::Exact).head().eq(QStringLiteral("active"), true);
    QCOMPARE(runTask(headOnly.execute()).count, std::optional<qint64>(3));

    PostgrestQuery one = m_client->from(kTable);
    one.select(QStringLiteral("id, name, price")).eq(QStringLiteral("id"), 2);
    const QJsonObject row = runTask(one.single());
    QCOMPARE(row.value(QLatin1String("name")).toString(), QStringLiteral("a,b (c)"));
    QCOMPARE(row.value(QLatin1String("price")).toDouble(), 20.5);
    // The same query object is run again. With exactly one match, maybeSingle holds that row.
    QCOMPARE(runTask(one.maybeSingle())->value(QLatin1String("id")).toInt(), 2);

    PostgrestQuery none = m_client->from(kTable);
    none.select().eq(QStringLiteral("id"), 99);
    // No match gives nullopt from maybeSingle, while single throws below.
    QCOMPARE(runTask(none.maybeSingle()), std::nullopt);
    try {
        runTask(none.single());
        QFAIL("single() of no row must fail");
    } catch (const BackendError &error) {
        // The server's own code is kept on the error, and mapError has no specific mapping for it.
        QCOMPARE(error.code(), QStringLiteral("PGRST116"));
        QCOMPARE(mapError(error).code(), QStringLiteral("server_error"));
    }
    PostgrestQuery many = m_client->from(kTable);
    many.select();
    // More than one row is an error for maybeSingle, not an empty result.
    QVERIFY_THROWS_EXCEPTION(BackendError, runTask(many.maybeSingle()));
}

void PostgrestBackendTest::writesChangeTheTable()
{
    PostgrestQuery update = m_client->from(kTable);
    // The new name contains '+', so the next query by that name checks that '+' is not read back
    // as a space.
    update.update(QJsonObject{{QStringLiteral("price"), 1.25}, {QStringLiteral("name"), QStringLiteral("a+b")}})
        .eq(QStringLiteral("name"), QStringLiteral("a,b (c)"))
        .select(QStringLiteral("id, name, price"));
    const QJsonArray updated = runTask(update.rows());
    QCOMPARE(idsOf(updated), QList<int>{2});
    QCOMPARE(updated.first().toObject().value(QLatin1String("name")).toString(), QStringLiteral("a+b"));

    PostgrestQuery plus = m_client->from(kTable);
    plus.select(QStringLiteral("id")).eq(QStringLiteral("name"), QStringLiteral("a+b"));
    QCOMPARE(idsOf(runTask(plus.rows())), QList<int>{2});

    PostgrestQuery upsert = m_client->from(kTable);
    // Conflicting on id merges into row 5. price is absent from the payload, so it keeps its value
    // of 99.99.
    upsert.upsert(QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("renomeado")}},
                  QStringLiteral("id"))
        .select(QStringLiteral("id, name, price"));
    const QJsonObject merged = runTask(upsert.rows()).first().toObject();
    QCOMPARE(merged.value(QLatin1String("name")).toString(), QStringLiteral("renomeado"));
    QCOMPARE(merged.value(QLatin1String("price")).toDouble(), 99.99);

    PostgrestQuery removal = m_client->from(kTable);
    // Deletes ids 1 and 3, leaving 2, 4 and 5.
    removal.remove().in(QStringLiteral("id"), {1, 3});
    runTask(removal.execute());
    PostgrestQuery left = m_client->from(kTable);
    left.select(QStringLiteral("id")).order(QStringLiteral("id"));
    QCOMPARE(idsOf(runTask(left.rows())), (QList<int>{2, 4, 5}));
}

void PostgrestBackendTest::uniqueViolationIsMapped()
{
    PostgrestQuery duplicate = m_client->from(kTable);
    // id 6 is new but "plain" already belongs to row 5, so the unique name constraint fails.
    duplicate.insert(QJsonObject{{QStringLiteral("id"), 6}, {QStringLiteral("name"), QStringLiteral("plain")}});
    try {
        runTask(duplicate.execute());
        QFAIL("a duplicate name must fail");
    } catch (const BackendError &error) {
        QCOMPARE(error.code(), QStringLiteral("23505"));
        const AppFailure failure = mapError(error);
        QCOMPARE(failure.code(), QStringLiteral("unique_violation"));
        QCOMPARE(failure.message(), QStringLiteral("Já existe um registro com esses dados."));
    }
}

void PostgrestBackendTest::procedureResultsAndErrors()
{
    const ProbeRepository repository(m_client.get());
    QCOMPARE(runTask(repository.sum(2, 3)), qint64(5));
    try {
        // The raised message equals a known code, which mapError turns into that code and its
        // message.
        runTask(repository.fail(QStringLiteral("ERR_NOT_FOUND")));
        QFAIL("the procedure must raise");
    } catch (const BackendError &error) {
        const AppFailure failure = mapError(error);
        QCOMPARE(failure.code(), QStringLiteral("ERR_NOT_FOUND"));
        QCOMPARE(failure.message(), QStringLiteral("Registro não encontrado."));
    }
    try {
        runTask(repository.fail(QStringLiteral("something else")));
        QFAIL("the procedure must raise");
    } catch (const BackendError &error) {
        // Text that is not a known code falls back to server_error.
        QCOMPARE(mapError(error).code(), QStringLiteral("server_error"));
    }
    try {
        runTask(m_client->rpc(QStringLiteral("client_test_missing")));
        QFAIL("an unknown procedure must fail");
    } catch (const BackendError &error) {
        // An unknown procedure fails at the HTTP level with 404 and also maps to server_error.
        QCOMPARE(error.httpStatus(), 404);
        QCOMPARE(mapError(error).code(), QStringLiteral("server_error"));
    }
}

void PostgrestBackendTest::slowProcedureTimesOut()
{
    try {
        // guardLoad gives up after 300 ms, while the procedure sleeps 1.5 s, so TimeoutError is
        // thrown before any answer.
        runTask(guardLoad(m_client->rpc(QStringLiteral("client_test_sleep"),
                                        QJsonObject{{QStringLiteral("p_seconds"), 1.5}}),
                          300ms));
        QFAIL("expected a time-out");
    } catch (const TimeoutError &error) {
        QCOMPARE(mapError(error).code(), QStringLiteral("ERR_TIMEOUT"));
    }
    // The late answer is dropped without harm; the client still works.
    QTest::qWait(1500);
    // After the wait the slow reply has arrived, and a new call on the same client must still
    // return 1 + 1.
    QCOMPARE(runTask(m_client->rpc(QStringLiteral("client_test_sum"),
                                   QJsonObject{{QStringLiteral("p_a"), 1}, {QStringLiteral("p_b"), 1}}))
                 .toInt(),
             2);
}

// The macro is given QCoreApplication because these tests need no widgets.
VENDIMO_TEST_MAIN(PostgrestBackendTest, QCoreApplication)
#include "postgrest_backend_test.moc"
