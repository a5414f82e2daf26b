// SQL injection attempts through every part of a /rest/v1 request: each is refused with a 4xx
// or taken literally, and afterwards every table holds the rows it held before.
#include <gtest/gtest.h>

#include "rest_http_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::rest_http;
using nlohmann::json;

// Percent-encodes every byte except ASCII letters, digits and - _ . ~. For example, a space
// becomes %20, a quote becomes %27 and a NUL byte becomes %00. The high nibble, c >> 4, and the
// low nibble, c & 15, each index the hex digits.
std::string encoded(const std::string &text)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Sets up, once per suite, a table with two rows, a child table referencing it and a canary table
// with one row that a successful drop would remove. It also creates a function that returns its
// argument.
class Injection : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        t = uniqueName("inj");
        sql("create table " + t + " (id int primary key, name text not null, secret text)");
        sql("create table " + t + "_child (id int primary key, parent_id int references " + t
            + "(id), note text)");
        sql("create table " + t + "_canary (id int primary key)");
        sql("insert into " + t + " values (1, 'one', 's1'), (2, 'two', 's2')");
        sql("insert into " + t + "_child values (10, 1, 'c')");
        sql("insert into " + t + "_canary values (42)");
        sql("create function " + t + "_fn(a int) returns int language sql as $$ select a $$");
        reloadSchemaUntilReady(t);
    }

    // Joins each table's rows in id order into one string, with the tables separated by |. If any
    // table is empty, its string_agg is null, the whole concatenation becomes null and the
    // snapshot reads "gone".
    static std::string snapshot()
    {
        return sql("select (select string_agg(id || ':' || name || ':' || coalesce(secret, ''), "
                   "',' order by id) from "
                   + t
                   + ") || '|' || (select string_agg(id || ':' || parent_id || ':' || note, ',' "
                     "order by id) from "
                   + t + "_child) || '|' || (select string_agg(id::text, ',') from " + t
                   + "_canary)")[0][0]
            .value_or("gone");
    }

    static std::string t;
};

std::string Injection::t;

TEST_F(Injection, isRefusedOrTakenLiterallyAndChangesNothing)
{
    const auto before = snapshot();
    const std::string drop = "drop table " + t + "_canary";
    const std::string wipe = "delete from " + t;
    // Payloads that try to close an identifier or string, start a new statement, add a tautology,
    // use a placeholder, escape with a backslash or double quotes. The length-5 constructor keeps
    // the embedded NUL byte, which a C string literal alone would cut off.
    const std::vector<std::string> payloads{
        "\"; " + drop + "; --",    "id); " + wipe + "; --",  "' or '1'='1",       "1 or 1=1", "$1",
        "x\\\"; " + drop + "; --", std::string("na\0me", 5), "name\"\"; " + wipe,
    };
    struct Attempt
    {
        std::string method;
        std::string path;
        std::string body;
        Headers headers;
        bool filtersRows = false; // a value in a filter: taken literally it matches no row
    };
    std::vector<Attempt> attempts;
    // Places each payload, encoded, in every part of a request the server parses: select items,
    // aliases, casts, embeddings and hints, order, column names, filter values and operators,
    // logical trees, limit, the path, a header, insert options, JSON keys and RPC names and
    // arguments.
    for (const auto &bad : payloads) {
        const auto e = encoded(bad);
        attempts.push_back({"GET", t + "?select=" + e, "", {}});
        attempts.push_back({"GET", t + "?select=id," + e + ":name", "", {}});
        attempts.push_back({"GET", t + "?select=id::" + e, "", {}});
        attempts.push_back({"GET", t + "?select=id," + e + "(id)", "", {}});
        attempts.push_back({"GET", t + "?select=id," + t + "_child!" + e + "(id)", "", {}});
        attempts.push_back({"GET", t + "?order=" + e, "", {}});
        attempts.push_back({"GET", t + "?order=id." + e, "", {}});
        attempts.push_back({"GET", t + "?" + e + "=eq.1", "", {}});
        attempts.push_back({"GET", t + "?name=eq." + e, "", {}, true});
        attempts.push_back({"GET", t + "?id=eq." + e, "", {}, true});
        attempts.push_back({"GET", t + "?name=in.(" + e + ",\"" + e + "\")", "", {}, true});
        attempts.push_back({"GET", t + "?name=like(any).%7B" + e + "%7D", "", {}, true});
        attempts.push_back({"GET", t + "?name=fts(" + e + ").x", "", {}});
        attempts.push_back({"GET", t + "?or=(name.eq." + e + ",id.eq.0)", "", {}, true});
        attempts.push_back({"GET", t + "?or=(" + e + ".eq.1)", "", {}});
        attempts.push_back(
            {"GET", t + "?select=id," + t + "_child(id)&" + t + "_child." + e + "=eq.1", "", {}});
        attempts.push_back({"GET", t + "?limit=" + e, "", {}});
        attempts.push_back({"GET", e, "", {}});
        attempts.push_back({"GET", t + "?id=eq.1", "", {{"Accept-Profile", bad}}});
        attempts.push_back({"POST",
                            t + "?on_conflict=" + e,
                            R"({"id":1,"name":"x"})",
                            {{"Prefer", "resolution=merge-duplicates"}}});
        attempts.push_back({"POST", t + "?columns=" + e, R"({"id":3,"name":"x"})", {}});
        // error_handler_t::replace makes dump substitute bytes that are not valid UTF-8 instead of
        // throwing, so every payload can become a JSON key.
        attempts.push_back(
            {"POST", t, json{{bad, 1}}.dump(-1, ' ', false, json::error_handler_t::replace), {}});
        // Filters on id 99, which no row has, so the update can match nothing however the key is
        // treated.
        attempts.push_back({"PATCH",
                            t + "?id=eq.99",
                            json{{bad, "x"}}.dump(-1, ' ', false, json::error_handler_t::replace),
                            {}});
        attempts.push_back({"PATCH", t + "?" + e + "=eq.1", R"({"name":"changed"})", {}});
        attempts.push_back({"DELETE", t + "?name=eq." + e, "", {}, true});
        attempts.push_back({"DELETE", t + "?or=(" + e + ".eq.1)", "", {}});
        attempts.push_back({"POST",
                            "rpc/" + t + "_fn",
                            json{{bad, 1}}.dump(-1, ' ', false, json::error_handler_t::replace),
                            {}});
        attempts.push_back({"POST", "rpc/" + e, "{}", {}});
        attempts.push_back({"GET", "rpc/" + t + "_fn?a=" + e, "", {}});
        attempts.push_back({"GET", "rpc/" + t + "_fn?" + e + "=1", "", {}});
    }
    // Only statuses from 200 to 499 pass: each attempt must be served or refused as a client
    // error, never answered with a server error.
    for (const auto &a : attempts) {
        auto response = rest(a.method, a.path, a.body, a.headers);
        EXPECT_GE(response.status, 200) << a.method << " " << a.path;
        EXPECT_LT(response.status, 500) << a.method << " " << a.path << ": " << response.body;
        // Row filtering is only checked on a 200; a refusal already shows that the value changed
        // nothing.
        if (response.status == 200 && a.filtersRows) {
            // Taken literally, a value matches no row: nothing widens the filter to the whole
            // table.
            EXPECT_EQ(response.json(), json::array()) << a.path;
        }
    }
    // The same snapshot afterwards means no row was changed, added or removed and no table was
    // dropped.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Injection, valuesMatchOnlyTheirLiteralText)
{
    // The doubled quote in SQL stores a single quote, so the row's name is the payload text
    // itself. "on conflict do nothing" keeps the insert from failing if the row already exists.
    sql("insert into " + t + " values (7, '''; drop table x; --', null) on conflict do nothing");
    auto response = rest("GET", t + "?select=id&name=eq." + encoded("'; drop table x; --"));
    ASSERT_EQ(response.status, 200) << response.body;
    // The encoded value matches exactly that one row, so the value was compared as plain text.
    EXPECT_EQ(response.json(), json::parse(R"([{"id":7}])"));
    // Removes the row so the table is back to its two original rows.
    sql("delete from " + t + " where id = 7");
}

} // namespace
