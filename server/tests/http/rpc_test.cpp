// Procedures at /rest/v1/rpc/<name>: arguments by name, result shapes, errors and the caller's
// identity inside the function.
#include <gtest/gtest.h>

#include "rest_http_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::rest_http;
using nlohmann::json;

// Functions named after this process, created once per test process.
class Procedures : public testing::Test
{
protected:
    // Runs once before the fixture's tests. Every table and function carries the prefix p, so
    // later tests find them by name. The closing reloadSchemaUntilReady(p) must come last, because
    // the server can only resolve rpc/<name> for functions already in its schema cache.
    static void SetUpTestSuite()
    {
        p = uniqueName("rpc");
        // Three rows in two groups: the _row, _set, count and single-object tests all rely on ids
        // 1 to 3, with grp 1 holding ids 1 and 2.
        sql("create table " + p + "_rows (id int primary key, name text, grp int)");
        sql("insert into " + p + "_rows values (1, 'a', 1), (2, 'b', 1), (3, 'c', 2)");
        // Returns what the session sees, so the identity test can compare auth.uid(), auth.role()
        // and current_user with the token that was sent.
        sql("create function " + p
            + "_who() returns json language sql stable as $$ select json_build_object("
              "'uid', auth.uid(), 'role', auth.role(), 'current_user', current_user) $$");
        // Two overloads of _add share one name, so the server has to choose by the argument names
        // in the request. With {"a":1}, b takes its default of 10 and the result is 11.
        sql("create function " + p
            + "_add(a int, b int default 10) returns int language sql as $$ select a + b $$");
        // Chosen only when the request's single key is label: {"label":"x"} gives "label x".
        sql("create function " + p
            + "_add(label text) returns text language sql as $$ select 'label ' || label $$");
        // The JSON string "1.25" must be cast to numeric(14,2); doubling gives 2.50, which the
        // test expects as the JSON number 2.5.
        sql("create function " + p
            + "_money(v numeric(14,2)) returns numeric language sql as $$ select v * 2 $$");
        // Non-ASCII text and embedded double quotes check the escaping of a scalar text result.
        sql("create function " + p
            + "_text() returns text language sql as $$ select 'olá \"x\"' $$");
        sql("create function " + p + "_flag() returns boolean language sql as $$ select true $$");
        sql("create function " + p + "_null() returns int language sql as $$ select null::int $$");
        sql("create function " + p
            + "_doc() returns jsonb language sql as $$ select '{\"a\":[1,2]}'::jsonb $$");
        // Appends 9, so [1,2] becomes [1,2,9]. By GET the same argument arrives as the array
        // literal {1,2}, percent-encoded in the query.
        sql("create function " + p
            + "_arr(xs int[]) returns int[] language sql as $$ select xs || 9 $$");
        // Rows come in the order 3, 1, 2, and the test expects that order back, so the server must
        // not sort a setof result.
        sql("create function " + p
            + "_ints() returns setof int language sql as $$ values (3), (1), (2) $$");
        // Returns one composite row, which must come back as a JSON object rather than a
        // one-element array.
        sql("create function " + p + "_row(rid int) returns " + p
            + "_rows language sql as $$ select * from " + p + "_rows where id = rid $$");
        // With g left null every row matches. The select, filter, order, limit and offset
        // parameters in the query string then act on this result as they would on a table.
        sql("create function " + p + "_set(g int default null) returns setof " + p
            + "_rows language sql as $$ "
              "select * from "
            + p + "_rows where g is null or grp = g order by id $$");
        // A table(...) result is filterable by its output columns, as _pairs?v=eq.y shows.
        sql("create function " + p
            + "_pairs() returns table(k int, v text) language sql as $$ values (1, 'x'), (2, 'y') "
              "$$");
        sql("create function " + p + "_void() returns void language sql as $$ select $$");
        // The raised text becomes the message, and the code is P0001 with status 400.
        sql("create function " + p
            + "_fail() returns int language plpgsql as $$ begin raise exception 'ERR_NOT_FOUND'; "
              "end $$");
        // Inserts id 1, which already exists, so the call fails with unique violation 23505,
        // answered as 409.
        sql("create function " + p + "_dup() returns void language sql as $$ insert into " + p
            + "_rows values (1, 'again', 0) $$");
        // Rows written by _write carry grp 9, and the id is 100 plus the current row count. The
        // test counts grp 9 rows to show that the GET call changed nothing.
        sql("create function " + p + "_write(n text) returns int language sql as $$ insert into "
            + p + "_rows values (100 + (select count(*) from " + p
            + "_rows)::int, n, 9) returning id $$");
        // Returns its jsonb argument unchanged, so nested arrays and null members must survive the
        // round trip.
        sql("create function " + p
            + "_echo(payload jsonb) returns jsonb language sql as $$ select payload $$");
        reloadSchemaUntilReady(p);
    }

    // Set once in SetUpTestSuite and read by every test in the fixture.
    static std::string p;
};

std::string Procedures::p;

TEST_F(Procedures, seeTheRoleAndUserOfTheToken)
{
    // A fixed UUID, so the test can compare the uid the function reports with the subject of the
    // user token.
    const std::string userId = "7b0c3f1e-3a51-4c3e-9a49-2f0d4b1c2a10";
    struct Case
    {
        const char *who;
        Caller caller;
        // JSON null for the anonymous and service keys, whose auth.uid() has no user.
        json uid;
        std::string role;
    } cases[] = {
        {"anonymous key", anonCaller(), nullptr, "anon"},
        {"user token", userCaller(userId), userId, "authenticated"},
        {"service key", serviceCaller(), nullptr, "service_role"},
    };
    for (const auto &c : cases) {
        auto response = rest("POST", "rpc/" + p + "_who", "{}", {}, c.caller);
        ASSERT_EQ(response.status, 200) << c.who << ": " << response.body;
        auto body = response.json();
        EXPECT_EQ(body["uid"], c.uid) << c.who;
        EXPECT_EQ(body["role"], c.role) << c.who;
        // current_user equal to the role shows the statement runs under the token's database role,
        // not only with a claim set.
        EXPECT_EQ(body["current_user"], c.role) << c.who;
    }
}

TEST_F(Procedures, answerInTheShapeOfTheirResult)
{
    struct Case
    {
        std::string method;
        std::string path;
        std::string body;
        json expected;
    } cases[] = {
        {"POST", "_add", R"({"a":1})", 11},
        {"POST", "_add", R"({"a":1,"b":2})", 3},
        {"POST", "_add", R"({"label":"x"})", "label x"},
        {"GET", "_add?a=5", "", 15},
        {"POST", "_money", R"({"v":"1.25"})", 2.5},
        {"POST", "_text", "{}", "olá \"x\""},
        {"POST", "_flag", "", true},
        {"POST", "_null", "", nullptr},
        {"POST", "_doc", "", json{{"a", {1, 2}}}},
        {"POST", "_arr", R"({"xs":[1,2]})", json{1, 2, 9}},
        {"GET", "_arr?xs=%7B1%2C2%7D", "", json{1, 2, 9}},
        {"GET", "_ints", "", json{3, 1, 2}},
        {"POST", "_row", R"({"rid":2})", json{{"id", 2}, {"name", "b"}, {"grp", 1}}},
        {"POST", "_set", R"({"g":1})",
         json::parse(R"([{"id":1,"name":"a","grp":1},{"id":2,"name":"b","grp":1}])")},
        {"POST", "_set?select=name&grp=eq.1&order=id.desc", "{}",
         json::parse(R"([{"name":"b"},{"name":"a"}])")},
        {"GET", "_set?select=id&limit=1&offset=1", "", json::parse(R"([{"id":2}])")},
        {"GET", "_pairs?v=eq.y", "", json::parse(R"([{"k":2,"v":"y"}])")},
        {"POST", "_echo", R"({"payload":{"nested":[1,{"b":null}]}})",
         json::parse(R"({"nested":[1,{"b":null}]})")},
    };
    for (const auto &c : cases) {
        // Each path is appended to "rpc/" plus the prefix. GET cases pass their arguments in the
        // query string, POST cases in the body.
        auto response = rest(c.method, "rpc/" + p + c.path, c.body);
        ASSERT_EQ(response.status, 200) << c.path << ": " << response.body;
        EXPECT_EQ(response.json(), c.expected) << c.path;
    }
}

TEST_F(Procedures, withoutResultAnswerNoContent)
{
    auto response = rest("POST", "rpc/" + p + "_void", "{}");
    EXPECT_EQ(response.status, 204);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(Procedures, headAnswersWithoutBody)
{
    auto response = rest("HEAD", "rpc/" + p + "_ints");
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(Procedures, singleObjectOfASetNeedsExactlyOneRow)
{
    // This Accept header asks for a bare object, which is served only when exactly one row
    // results.
    const Headers single{{"Accept", "application/vnd.pgrst.object+json"}};
    auto one = rest("POST", "rpc/" + p + "_set?id=eq.3", "{}", single);
    ASSERT_EQ(one.status, 200) << one.body;
    EXPECT_EQ(one.json()["name"], "c");
    // Unfiltered, _set returns all 3 rows, so the request fails with 406 and PGRST116, and the row
    // count appears in details.
    auto many = rest("POST", "rpc/" + p + "_set", "{}", single);
    EXPECT_EQ(many.status, 406);
    EXPECT_EQ(many.json()["code"], "PGRST116");
    EXPECT_EQ(many.json()["details"], "The result contains 3 rows");
}

TEST_F(Procedures, countTheirRowsWhenAsked)
{
    auto response = rest("POST", "rpc/" + p + "_set?limit=1", "{}", {{"Prefer", "count=exact"}});
    ASSERT_EQ(response.status, 200);
    // "0-0/3": the one row served is the first, and the total of 3 counts every row, ignoring
    // limit=1.
    EXPECT_EQ(response.header("content-range"), "0-0/3");
}

TEST_F(Procedures, failWithPostgrestErrors)
{
    struct Case
    {
        std::string method;
        std::string path;
        std::string body;
        long status;
        std::string code;
        std::string message;
    } cases[] = {
        {"POST", "_fail", "{}", 400, "P0001", "ERR_NOT_FOUND"},
        {"POST", "_dup", "{}", 409, "23505", ""},
        {"GET", "_write?n=x", "", 405, "25006", ""},
        {"POST", "_add", R"({"a":1,"zz":2})", 404, "PGRST202", ""},
        {"POST", "_add", R"({"b":1})", 404, "PGRST202", ""},
        {"POST", "_missing", "{}", 404, "PGRST202", ""},
        {"POST", "_add", R"({"a":"x"})", 400, "22P02", ""},
        {"POST", "_add", "[1]", 400, "PGRST102", ""},
        {"POST", "_add", "{oops", 400, "PGRST102", ""},
        {"POST", "_set?select=nope", "{}", 400, "42703", ""},
        {"PATCH", "_add", "{}", 405, "PGRST101", ""},
    };
    for (const auto &c : cases) {
        auto response = rest(c.method, "rpc/" + p + c.path, c.body);
        EXPECT_EQ(response.status, c.status) << c.path << ": " << response.body;
        auto body = response.json();
        EXPECT_EQ(body["code"], c.code) << c.path;
        // message is compared only where a case gives one; the other cases check status and code
        // alone.
        if (!c.message.empty()) {
            EXPECT_EQ(body["message"], c.message) << c.path;
        }
        // Every error body, whatever its cause, must have both details and hint keys.
        EXPECT_TRUE(body.contains("details") && body.contains("hint")) << c.path;
    }
    // The refused GET wrote nothing; the same call by POST writes.
    EXPECT_EQ(sql("select count(*) from " + p + "_rows where grp = 9")[0][0], "0");
    // The same call succeeds by POST, which shows the earlier 405 came from the method and not
    // from the function.
    auto written = rest("POST", "rpc/" + p + "_write", R"({"n":"y"})");
    EXPECT_EQ(written.status, 200) << written.body;
    EXPECT_EQ(sql("select count(*) from " + p + "_rows where grp = 9")[0][0], "1");
}

TEST_F(Procedures, unknownNameListsTheArgumentsSearched)
{
    // The arguments are sent as zz, a and listed back as (a, zz), so the message sorts the names
    // it searched for.
    auto response = rest("POST", "rpc/" + p + "_add", R"({"zz":1,"a":2})");
    ASSERT_EQ(response.status, 404);
    EXPECT_EQ(response.json()["message"],
              "Could not find the function public." + p + "_add(a, zz) in the schema cache");
}

} // namespace
