/*
 * Offline checks of what PostgrestQuery builds: the encoded query string, the method, the Prefer
 * and profile headers, the body and the text of filter values, all read from request() with no
 * server. Each table row passes a Build callback that configures a fresh query on table "t", and
 * the slot compares one part of the resulting PostgrestRequest. One case goes through
 * SupabaseClient::endpoint to check that the encoding survives QUrl unchanged.
 */
#include "shared/data/postgrest_query.h"

#include "shared/data/supabase_client.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <functional>

using Build = std::function<void(PostgrestQuery &)>;
Q_DECLARE_METATYPE(Build)

namespace {

// Returns the value of the first header whose name matches exactly, including case, or an empty
// array when there is none. Tests use the empty array to mean "header absent".
QByteArray headerOf(const PostgrestRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

class PostgrestQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void buildsQueryStrings_data();
    void buildsQueryStrings();
    void queryStringSurvivesTheNetworkUrl();
    void writesUseMethodsHeadersAndBodies_data();
    void writesUseMethodsHeadersAndBodies();
    void readsNameTheSchemaAndObjectMode();
    void filterValuesAreWrittenExactly_data();
    void filterValuesAreWrittenExactly();
};

void PostgrestQueryTest::buildsQueryStrings_data()
{
    using D = PostgrestQuery::Direction;
    using N = PostgrestQuery::Nulls;
    QTest::addColumn<Build>("build");
    QTest::addColumn<QByteArray>("expected");

    // Two choices differ from what the JavaScript client sends for the same calls: every order
    // term names its nulls, and an item with a double quote is quoted and escaped (some parsers
    // read a bare quote as the start of a quoted item).
    QTest::newRow("every read feature")
        << Build([](PostgrestQuery &q) {
               // range(0, 49) becomes offset=0&limit=50. Spaces in select are dropped and its
               // punctuation is percent-encoded, a space in a value becomes +, orFilter is wrapped
               // in parentheses, and in items holding a comma, parenthesis or quote are quoted,
               // with the inner quote escaped as a backslash (%5C).
               q.select(QStringLiteral("a, b, rel:other(c)"), PostgrestQuery::Count::Exact)
                   .eq(QStringLiteral("a"), 5)
                   .ilike(QStringLiteral("b"), QStringLiteral("%Jo hn%"))
                   .orFilter(QStringLiteral("a.ilike.*x*,b.eq.1"))
                   .is(QStringLiteral("c"), QVariant())
                   .gt(QStringLiteral("d"), 1)
                   .gte(QStringLiteral("e"), 2)
                   .lte(QStringLiteral("f"), 3)
                   .in(QStringLiteral("g"), {QStringLiteral("x"), QStringLiteral("y,z"),
                                             QStringLiteral("w(1)"), QStringLiteral("q\"r")})
                   .order(QStringLiteral("a"), D::Descending)
                   .order(QStringLiteral("b"))
                   .range(0, 49);
           })
        << QByteArray("select=a%2Cb%2Crel%3Aother%28c%29&a=eq.5&b=ilike.%25Jo+hn%25"
                      "&or=%28a.ilike.*x*%2Cb.eq.1%29&c=is.null&d=gt.1&e=gte.2&f=lte.3"
                      "&g=in.%28x%2C%22y%2Cz%22%2C%22w%281%29%22%2C%22q%5C%22r%22%29"
                      "&order=a.desc.nullslast%2Cb.asc.nullslast&offset=0&limit=50");
    QTest::newRow("plus and accents in a value")
        << Build([](PostgrestQuery &q) {
               // '+' must go out as %2B, because a bare + would mean a space, and the accented
               // letters are sent as UTF-8 bytes.
               q.select().eq(QStringLiteral("name"), QStringLiteral("C++ ação"));
           })
        << QByteArray("select=*&name=eq.C%2B%2B+a%C3%A7%C3%A3o");
    QTest::newRow("quoted column names keep their spaces")
        << Build([](PostgrestQuery &q) { q.select(QStringLiteral(" id , \"my col\" ")); })
        << QByteArray("select=id%2C%22my+col%22");
    QTest::newRow("list item with comma and quote is escaped inside quotes")
        << Build([](PostgrestQuery &q) {
               q.in(QStringLiteral("name"), {QStringLiteral("a,\"b"), QStringLiteral("\"c")});
           })
        << QByteArray("name=in.%28%22a%2C%5C%22b%22%2C%22%5C%22c%22%29");
    QTest::newRow("neq lt like not and generic filter")
        << Build([](PostgrestQuery &q) {
               // notFilter puts not. before the operator, and filter writes the operator as given
               // with the value encoded.
               q.neq(QStringLiteral("s"), QStringLiteral("x"))
                   .lt(QStringLiteral("n"), 2.5)
                   .like(QStringLiteral("t"), QStringLiteral("A%"))
                   .notFilter(QStringLiteral("u"), QStringLiteral("is"), QVariant())
                   .filter(QStringLiteral("v"), QStringLiteral("cs"), QStringLiteral("{1,2}"));
           })
        << QByteArray("s=neq.x&n=lt.2.5&t=like.A%25&u=not.is.null&v=cs.%7B1%2C2%7D");
    QTest::newRow("repeated column keeps call order")
        << Build([](PostgrestQuery &q) {
               // Two filters on one column stay as two parameters in call order, which gives a
               // both-bounds range.
               q.gte(QStringLiteral("d"), QStringLiteral("2025-01-01"))
                   .lte(QStringLiteral("d"), QStringLiteral("2025-01-31"));
           })
        << QByteArray("d=gte.2025-01-01&d=lte.2025-01-31");
    QTest::newRow("nulls first on request")
        << Build([](PostgrestQuery &q) {
               q.order(QStringLiteral("due"), D::Ascending, N::First);
           })
        << QByteArray("order=due.asc.nullsfirst");
    QTest::newRow("referenced table options")
        << Build([](PostgrestQuery &q) {
               // Passing a referenced table prefixes the parameter with its name, as in items.or
               // and items.limit, while the plain limit(200) stays top-level.
               q.select(QStringLiteral("id,items(*)"))
                   .orFilter(QStringLiteral("a.eq.1,b.eq.2"), QStringLiteral("items"))
                   .order(QStringLiteral("pos"), D::Ascending, N::Last, QStringLiteral("items"))
                   .limit(3, QStringLiteral("items"))
                   .limit(200);
           })
        << QByteArray("select=id%2Citems%28*%29&items.or=%28a.eq.1%2Cb.eq.2%29"
                      "&items.order=pos.asc.nullslast&items.limit=3&limit=200");
    QTest::newRow("boolean filters")
        << Build([](PostgrestQuery &q) {
               q.eq(QStringLiteral("active"), true).is(QStringLiteral("deleted"), false);
           })
        << QByteArray("active=eq.true&deleted=is.false");
    // A query with nothing set has an empty query string, not even select=*.
    QTest::newRow("nothing asked") << Build([](PostgrestQuery &) {}) << QByteArray();
}

void PostgrestQueryTest::buildsQueryStrings()
{
    QFETCH(Build, build);
    QFETCH(QByteArray, expected);
    // A query built without a client still yields a full request.
    PostgrestQuery query(QStringLiteral("t"));
    build(query);
    QCOMPARE(query.request().query, expected);
}

void PostgrestQueryTest::queryStringSurvivesTheNetworkUrl()
{
    // QUrl must not decode any escape on the way to the socket (a %2B read back as "+" would
    // reach the server as a space).
    SupabaseClient client(QStringLiteral("http://127.0.0.1:54321/prefix"), QStringLiteral("k"),
                          SupabaseClientOptions{});
    PostgrestQuery query = client.from(QStringLiteral("t"));
    query.select(QStringLiteral("a,b")).eq(QStringLiteral("a"), QStringLiteral("1+1 (x)"));
    const PostgrestRequest request = query.request();
    const QUrl url = client.endpoint(request.path, request.query);
    QCOMPARE(url.toEncoded(), QByteArray("http://127.0.0.1:54321/prefix/rest/v1/t"
                                         "?select=a%2Cb&a=eq.1%2B1+%28x%29"));
}

void PostgrestQueryTest::writesUseMethodsHeadersAndBodies_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("body");

    // A single object sends no columns parameter and no Prefer header.
    QTest::newRow("insert one")
        << Build([](PostgrestQuery &q) { q.insert(QJsonObject{{QStringLiteral("a"), 1}}); })
        << QByteArray("POST") << QByteArray() << QByteArray() << QByteArray("{\"a\":1}");
    QTest::newRow("insert many names the union of columns")
        << Build([](PostgrestQuery &q) {
               // The two objects have different keys, so columns lists a and b, each quoted.
               q.insert(QJsonArray{QJsonObject{{QStringLiteral("a"), 1}},
                                   QJsonObject{{QStringLiteral("b"), 2}}});
           })
        << QByteArray("POST") << QByteArray("columns=%22a%22%2C%22b%22") << QByteArray()
        << QByteArray("[{\"a\":1},{\"b\":2}]");
    QTest::newRow("insert returning rows with defaults")
        << Build([](PostgrestQuery &q) {
               // Passing false as the second argument puts missing=default in Prefer, and the
               // select adds return=representation.
               q.insert(QJsonObject{{QStringLiteral("a"), 1}}, false).select(QStringLiteral("id"));
           })
        << QByteArray("POST") << QByteArray("select=id")
        << QByteArray("missing=default, return=representation") << QByteArray("{\"a\":1}");
    QTest::newRow("upsert merges on conflict")
        << Build([](PostgrestQuery &q) {
               // An upsert becomes on_conflict in the query string and a merge resolution in
               // Prefer.
               q.upsert(QJsonObject{{QStringLiteral("id"), 1}}, QStringLiteral("id"));
           })
        << QByteArray("POST") << QByteArray("on_conflict=id")
        << QByteArray("resolution=merge-duplicates") << QByteArray("{\"id\":1}");
    QTest::newRow("upsert ignoring duplicates")
        << Build([](PostgrestQuery &q) {
               // An empty conflict column adds no on_conflict parameter, and true switches the
               // resolution to ignoring duplicates.
               q.upsert(QJsonObject{{QStringLiteral("id"), 1}}, QString(), true);
           })
        << QByteArray("POST") << QByteArray() << QByteArray("resolution=ignore-duplicates")
        << QByteArray("{\"id\":1}");
    QTest::newRow("update counted and returned")
        << Build([](PostgrestQuery &q) {
               // Several Prefer options are joined with ", ", count before return.
               q.update(QJsonObject{{QStringLiteral("a"), 9}})
                   .eq(QStringLiteral("id"), 1)
                   .select(QStringLiteral("*"), PostgrestQuery::Count::Exact);
           })
        << QByteArray("PATCH") << QByteArray("select=*&id=eq.1")
        << QByteArray("count=exact, return=representation") << QByteArray("{\"a\":9}");
    QTest::newRow("delete has no body")
        << Build([](PostgrestQuery &q) { q.remove().in(QStringLiteral("id"), {1, 2}); })
        << QByteArray("DELETE") << QByteArray("id=in.%281%2C2%29") << QByteArray() << QByteArray();
    QTest::newRow("count only")
        << Build([](PostgrestQuery &q) {
               // head() turns the request into HEAD while keeping the select and the count
               // preference.
               q.select(QStringLiteral("*"), PostgrestQuery::Count::Exact).head();
           })
        << QByteArray("HEAD") << QByteArray("select=*") << QByteArray("count=exact") << QByteArray();
}

void PostgrestQueryTest::writesUseMethodsHeadersAndBodies()
{
    QFETCH(Build, build);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, body);
    PostgrestQuery builder(QStringLiteral("t"));
    build(builder);
    const PostgrestRequest request = builder.request();
    QCOMPARE(request.method, method);
    QCOMPARE(request.query, query);
    QCOMPARE(headerOf(request, "Prefer"), prefer);
    QCOMPARE(request.body.value_or(QByteArray()), body);
    // Reads name their schema in Accept-Profile and send no Content-Type, while writes use
    // Content-Profile and JSON. Without schema() the schema is public.
    const bool reads = method == "GET" || method == "HEAD";
    QCOMPARE(headerOf(request, reads ? "Accept-Profile" : "Content-Profile"), QByteArray("public"));
    QCOMPARE(headerOf(request, "Content-Type"),
             reads ? QByteArray() : QByteArray("application/json"));
}

void PostgrestQueryTest::readsNameTheSchemaAndObjectMode()
{
    PostgrestQuery query(QStringLiteral("app_config"));
    query.schema(QStringLiteral("other")).select(QStringLiteral("maintenance_enabled")).eq(QStringLiteral("id"), 1);
    // Passing true adds the single-object Accept header. The plain request() made after it has
    // none, so the flag affects only the call it is given to.
    const PostgrestRequest single = query.request(true);
    QCOMPARE(single.method, QByteArray("GET"));
    QCOMPARE(single.path, QStringLiteral("rest/v1/app_config"));
    QCOMPARE(headerOf(single, "Accept-Profile"), QByteArray("other"));
    QCOMPARE(headerOf(single, "Accept"), QByteArray("application/vnd.pgrst.object+json"));
    QVERIFY(!single.body.has_value());
    QCOMPARE(headerOf(query.request(), "Accept"), QByteArray());
}

void PostgrestQueryTest::filterValuesAreWrittenExactly_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "null";
    QTest::newRow("true") << QVariant(true) << "true";
    // One above 2^53, so a trip through double would round it. The expected text shows the integer
    // is written as it is.
    QTest::newRow("integer") << QVariant(qint64(9007199254740993)) << "9007199254740993";
    QTest::newRow("shortest double") << QVariant(0.1) << "0.1";
    // Written in plain decimal, with no exponent and no rounding to fewer digits.
    QTest::newRow("large double without exponent loss") << QVariant(1234567.89) << "1234567.89";
    QTest::newRow("date") << QVariant(QDate(2025, 3, 5)) << "2025-03-05";
    // Text goes out unchanged, so any quoting is left to in() and orFilter.
    QTest::newRow("text as is") << QVariant(QStringLiteral("a.b,c")) << "a.b,c";
}

void PostgrestQueryTest::filterValuesAreWrittenExactly()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(PostgrestQuery::valueText(value), expected);
}

VENDIMO_TEST_MAIN(PostgrestQueryTest, QCoreApplication)
#include "postgrest_query_test.moc"
