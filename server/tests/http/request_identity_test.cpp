// Who a /rest/v1 request runs as: the token decides the role and user, row-level security
// decides the rows, and times without a zone are read in the shop's time zone.
#include <gtest/gtest.h>

#include "rest_http_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::rest_http;
using nlohmann::json;

// Creates, once per suite, a notes table with row-level security. Each row's owner defaults to the
// caller's auth.uid(), and four policies let authenticated users select, insert, update or delete
// only rows they own. No policy names the anonymous role, so it sees no rows.
class RequestIdentity : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        p = uniqueName("ident");
        sql("create table " + p
            + "_notes (id serial primary key, owner uuid not null default auth.uid(), "
              "body text, at timestamptz)");
        sql("alter table " + p + "_notes enable row level security");
        sql("create policy " + p + "_read on " + p
            + "_notes for select to authenticated "
              "using (owner = (select auth.uid()))");
        sql("create policy " + p + "_write on " + p
            + "_notes for insert to authenticated "
              "with check (owner = (select auth.uid()))");
        sql("create policy " + p + "_change on " + p
            + "_notes for update to authenticated "
              "using (owner = (select auth.uid()))");
        sql("create policy " + p + "_remove on " + p
            + "_notes for delete to authenticated "
              "using (owner = (select auth.uid()))");
        // The function casts a literal without a zone to timestamptz and back to text, so its
        // result shows the time zone the request's session uses.
        sql("create function " + p
            + "_noon() returns text language sql stable as $$ "
              "select '2026-01-01 12:00'::timestamptz::text $$");
        // Waits until the REST schema cache knows the new table and function before any test uses
        // them.
        reloadSchemaUntilReady(p);
    }

    static std::string p;
};

std::string RequestIdentity::p;

const std::string kAlice = "0d9d7c0e-51a4-4a57-8f0a-6f9e3c1b2a01";
const std::string kBob = "5a1f0b8e-2c3d-4e5f-9a0b-1c2d3e4f5a02";

// Swaps the payload part of a JWT for the given claims while keeping the original header and
// signature, so the signature no longer matches. The token must contain two dots.
std::string withPayload(const std::string &token, const json &claims)
{
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    return token.substr(0, first + 1) + vendimo::jwt::base64UrlEncode(claims.dump())
           + token.substr(second);
}

// Each case breaks a different step of checking the key or token: signature, expiry, algorithm,
// format, a granted role and the presence of the apikey. All must answer 401 with PGRST301.
TEST_F(RequestIdentity, refusesBadTokensWithUnauthorized)
{
    const auto valid = userToken(kAlice);
    const auto noneHeader = vendimo::jwt::base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
    const auto claims
        = vendimo::jwt::base64UrlEncode(json{{"sub", kAlice}, {"role", "service_role"}}.dump());
    struct Case
    {
        const char *name;
        Caller caller;
    } cases[] = {
        {"expired token",
         {TestBackend::get().anonKey, userToken(kAlice, std::chrono::seconds(-60))}},
        {"tampered claims",
         {TestBackend::get().anonKey,
          withPayload(valid, {{"sub", kAlice}, {"role", "service_role"}})}},
        {"unsigned token", {TestBackend::get().anonKey, noneHeader + "." + claims + "."}},
        {"not a token", {TestBackend::get().anonKey, "abc"}},
        {"role the server does not grant",
         {TestBackend::get().anonKey, userToken(kAlice, std::chrono::seconds(60), "postgres")}},
        {"missing apikey", {"", valid}},
        {"apikey signed elsewhere",
         {withPayload(TestBackend::get().anonKey, {{"role", "service_role"}}), ""}},
    };
    for (const auto &c : cases) {
        // The table name is the same for every case, so only the caller differs and decides the
        // outcome.
        auto response = rest("GET", p + "_notes", "", {}, c.caller);
        EXPECT_EQ(response.status, 401) << c.name << ": " << response.body;
        EXPECT_EQ(response.json()["code"], "PGRST301") << c.name;
    }
}

TEST_F(RequestIdentity, rowLevelSecurityHidesAndProtectsOtherUsersRows)
{
    auto created = rest("POST", p + "_notes?select=id,owner", R"({"body":"alice's"})",
                        {{"Prefer", "return=representation"}}, userCaller(kAlice));
    ASSERT_EQ(created.status, 201) << created.body;
    const auto id = std::to_string(created.json()[0]["id"].get<int>());
    EXPECT_EQ(created.json()[0]["owner"], kAlice);

    auto seenByBob = rest("GET", p + "_notes?id=eq." + id, "", {}, userCaller(kBob));
    EXPECT_EQ(seenByBob.json(), json::array());
    auto changedByBob = rest("PATCH", p + "_notes?id=eq." + id, R"({"body":"bob was here"})",
                             {{"Prefer", "return=representation"}}, userCaller(kBob));
    EXPECT_EQ(changedByBob.status, 200);
    EXPECT_EQ(changedByBob.json(), json::array());
    auto removedByBob = rest("DELETE", p + "_notes?id=eq." + id, "", {{"Prefer", "count=exact"}},
                             userCaller(kBob));
    EXPECT_EQ(removedByBob.status, 204);
    EXPECT_EQ(removedByBob.header("content-range"), "*/0");
    auto forgedByBob = rest("POST", p + "_notes", R"({"body":"forged","owner":")" + kAlice + "\"}",
                            {}, userCaller(kBob));
    EXPECT_EQ(forgedByBob.status, 403);
    EXPECT_EQ(forgedByBob.json()["code"], "42501");
    auto anonymous = rest("GET", p + "_notes", "", {}, anonCaller());
    EXPECT_EQ(anonymous.json(), json::array());

    // Direct SQL bypasses the policies: Alice's body is unchanged and the table holds exactly one
    // row, so Bob's attempts neither changed nor added anything.
    EXPECT_EQ(sql("select body from " + p + "_notes where id = " + id)[0][0], "alice's");
    EXPECT_EQ(sql("select count(*) from " + p + "_notes")[0][0], "1");
    auto seenByAlice
        = rest("GET", p + "_notes?select=body&id=eq." + id, "", {}, userCaller(kAlice));
    EXPECT_EQ(seenByAlice.json(), json::parse(R"([{"body":"alice's"}])"));
}

// A time without a zone is read in the shop's zone, which the expected values show to be three
// hours behind UTC on these dates.
TEST_F(RequestIdentity, timesWithoutZoneAreReadInTheShopsZone)
{
    auto created
        = rest("POST", p + "_notes?select=id,at", R"({"body":"tz","at":"2026-03-01T10:00:00"})",
               {{"Prefer", "return=representation"}}, userCaller(kAlice));
    ASSERT_EQ(created.status, 201) << created.body;
    // Worked through: 10:00 local is stored as 13:00 UTC and returned as 10:00-03:00.
    EXPECT_EQ(created.json()[0]["at"], "2026-03-01T10:00:00-03:00");
    const auto id = std::to_string(created.json()[0]["id"].get<int>());
    EXPECT_EQ(sql("select to_char(at at time zone 'UTC', 'YYYY-MM-DD HH24:MI') from " + p
                  + "_notes where id = " + id)[0][0],
              "2026-03-01 13:00");

    // The lower bound is 12:59 UTC and the upper bound is 10:01 local, which is 13:01 UTC, so only
    // the 13:00 UTC row falls between them. This shows that filter values without a zone use the
    // same zone.
    auto filtered
        = rest("GET", p + "_notes?select=id&at=gte.2026-03-01T12:59:00Z&at=lt.2026-03-01T10:01:00",
               "", {}, userCaller(kAlice));
    EXPECT_EQ(filtered.json(), json::parse("[{\"id\":" + id + "}]"));

    // Called with the default service caller; the function's text result still carries -03, so the
    // zone applies to every session.
    auto noon = rest("POST", "rpc/" + p + "_noon", "{}");
    EXPECT_EQ(noon.json(), "2026-01-01 12:00:00-03");
}

} // namespace
