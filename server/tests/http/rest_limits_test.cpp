// What one /rest/v1 request may ask of the database: embeddings, filters and values with NUL
// bytes are refused before any SQL runs, so an anonymous caller cannot tie up the pool with
// statements PostgreSQL must plan in full, and a filter never means less than what was sent.
#include <gtest/gtest.h>

#include "own_server.h"
#include "rest_http_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::rest_http;
using Clock = std::chrono::steady_clock;

// `user_permissions(profiles(user_permissions(...)))`: each pair embeds along both foreign keys.
std::string embedPairs(int pairs)
{
    std::string open;
    for (int i = 0; i < pairs; ++i) {
        open += "user_permissions(profiles(";
    }
    return open + "id" + std::string(static_cast<std::size_t>(pairs) * 2, ')');
}

struct BoundCase
{
    const char *name;
    std::string query;
    const char *mentions;
};

void PrintTo(const BoundCase &c, std::ostream *os)
{
    *os << c.name;
}

class RestBounds : public testing::TestWithParam<BoundCase>
{
};

TEST_P(RestBounds, refuseAnonymousRequestsBeforeTheDatabasePlansThem)
{
    const auto &c = GetParam();
    const auto started = Clock::now();
    auto response = rest("GET", "profiles?" + c.query, {}, {}, anonCaller());
    const auto elapsed = Clock::now() - started;
    EXPECT_EQ(response.status, 400) << response.body;
    const auto body = response.json();
    EXPECT_EQ(body["code"], "PGRST100");
    EXPECT_NE(response.body.find(c.mentions), std::string::npos) << response.body;
    // Planning the statement this request describes took over ten seconds.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_EQ(httpRequest("GET", TestBackend::get().url + "/health").status, 200);
}

std::string manyFilters(int count)
{
    std::string query = "id=not.is.null";
    for (int i = 0; i < count; ++i) {
        query += "&name=neq.x" + std::to_string(i);
    }
    return query;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestBounds,
    testing::Values(
        BoundCase{"embeddings250PairsDeep", "select=" + embedPairs(250), "deeper than 8"},
        BoundCase{"embeddingsJustPastTheDepth", "select=" + embedPairs(5), "deeper than 8"},
        BoundCase{"filtersPastTheBudget", manyFilters(200), "at most 128"}),
    [](const testing::TestParamInfo<BoundCase> &param) { return std::string(param.param.name); });

TEST(RestBoundDefaults, fitTheDeepestSelectTheClientSends)
{
    // Four levels, twice what the client's deepest select (a sale's lines with their products)
    // needs; refused for privileges or served, but never for its shape.
    auto response = rest("GET", "profiles?select=id," + embedPairs(2) + "&limit=1");
    EXPECT_EQ(response.status, 200) << response.body;
}

TEST(RestBoundSettings, changeTheLimits)
{
    ServerProcess server("vendimo-bounds", {},
                         {{"VENDIMO_MAX_EMBED_DEPTH", "2"},
                          {"VENDIMO_MAX_FILTER_NODES", "3"},
                          {"VENDIMO_DB_POOL_SIZE", "2"},
                          {"VENDIMO_IO_THREADS", "1"}});
    const Headers key{{"apikey", TestBackend::get().serviceKey},
                      {"Authorization", "Bearer " + TestBackend::get().serviceKey}};
    const auto get = [&](const std::string &query) {
        return httpRequest("GET", server.url() + "/rest/v1/profiles?" + query, key);
    };
    EXPECT_EQ(get("select=id," + embedPairs(1) + "&limit=1").status, 200);
    EXPECT_EQ(get("select=id,user_permissions(profiles(user_permissions(id)))").status, 400);
    EXPECT_EQ(get("or=(id.is.null,name.eq.x)&limit=1").status, 200);
    EXPECT_EQ(get("or=(id.is.null,name.eq.x)&name=eq.y").status, 400);
}

// Values reach PostgreSQL as C strings: a NUL byte would silently cut a value short, so
// `name=eq.a%00b` would compare with 'a' (and a DELETE would remove the rows named 'a').
class NulBytes : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        t = uniqueName("nul");
        sql("create table " + t + " (id int primary key, name text)");
        sql("insert into " + t + " values (1, 'a'), (2, 'ab')");
        sql("create function " + t + "_echo(p text) returns text language sql as $$ select p $$");
        reloadSchemaUntilReady(t);
    }

    static std::string t;
};

std::string NulBytes::t;

TEST_F(NulBytes, inAnyValueAreRefusedNotTruncated)
{
    struct Case
    {
        const char *label;
        std::string method;
        std::string path;
        std::string body;
    };
    for (const auto &c :
         std::vector<Case>{{"readFilter", "GET", t + "?name=eq.a%00b", ""},
                           {"deleteFilter", "DELETE", t + "?name=eq.a%00b", ""},
                           {"updateFilter", "PATCH", t + "?name=eq.a%00b", "{\"name\":\"z\"}"},
                           {"inList", "GET", t + "?name=in.(a%00b,c)", ""},
                           {"logicTree", "GET", t + "?or=(name.eq.a%00b,id.eq.9)", ""},
                           {"procedureArgument", "GET", "rpc/" + t + "_echo?p=a%00b", ""}}) {
        auto response = rest(c.method, c.path, c.body);
        EXPECT_EQ(response.status, 400) << c.label << ": " << response.body;
        EXPECT_NE(response.body.find("NUL"), std::string::npos) << c.label << ": " << response.body;
    }
    EXPECT_EQ(sql("select string_agg(id || ':' || name, ',' order by id) from " + t)[0][0],
              "1:a,2:ab");
}

} // namespace
