// What a user sees for each refusal: the status, the code and a message whose substrings lead the
// client's mapping to the right Portuguese text.
#include "auth_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

struct Situation
{
    std::string name;
    std::function<HttpResponse()> act;
    long status;
    std::string code;
    std::string clientCode;
};

std::vector<Situation> situations()
{
    static const auto confirmed = [] {
        const auto email = uniqueEmail("messages");
        userWithPassword(shared(), email, "senha123");
        return email;
    }();
    return {
        {"wrong password", [] { return signIn(shared(), confirmed, "senha999"); }, 400, "invalid_credentials",
         "invalid_credentials"},
        {"unknown e-mail on sign-in", [] { return signIn(shared(), uniqueEmail("ghost"), "senha123"); }, 400,
         "invalid_credentials", "invalid_credentials"},
        {"unknown e-mail on a code without account creation",
         [] { return authCall(shared(), "POST", "/otp", {{"email", uniqueEmail("ghost")}, {"create_user", false}}); },
         422, "user_not_found", "user_not_found"},
        {"unknown e-mail on recovery",
         [] { return authCall(shared(), "POST", "/recover", {{"email", uniqueEmail("ghost")}}); }, 422,
         "user_not_found", "user_not_found"},
        {"sign-up of an existing account",
         [] { return authCall(shared(), "POST", "/signup", {{"email", confirmed}, {"password", "senha123"}}); }, 422,
         "user_already_exists", "user_exists"},
        {"short password on sign-up",
         [] { return authCall(shared(), "POST", "/signup", {{"email", uniqueEmail("short")}, {"password", "123"}}); },
         422, "weak_password", "invalid_password"},
        {"wrong code",
         [] {
             const auto email = uniqueEmail("wrongcode");
             requestCode(shared(), email);
             const auto code = newestCode(shared(), email);
             return verifyCode(shared(), email, code == "123456" ? "654321" : "123456");
         },
         403, "otp_invalid", "otp_invalid"},
        {"code never requested", [] { return verifyCode(shared(), uniqueEmail("nocode"), "123456"); }, 403,
         "otp_expired", "otp_expired"},
        {"code of the wrong length", [] { return verifyCode(shared(), confirmed, "12345"); }, 403, "otp_invalid",
         "otp_invalid"},
    };
}

TEST(AuthMessages, eachRefusalLeadsTheClientToItsMessage)
{
    for (const auto &situation : situations()) {
        const auto response = situation.act();
        EXPECT_EQ(response.status, situation.status) << situation.name << ": " << response.body;
        EXPECT_EQ(response.header("x-supabase-api-version"), "2024-01-01") << situation.name;
        const auto body = response.json();
        EXPECT_EQ(body["code"], situation.code) << situation.name;
        EXPECT_EQ(body["error_code"], situation.code) << situation.name;
        EXPECT_EQ(body["msg"], body["message"]) << situation.name;
        EXPECT_EQ(clientFailureCode(body["msg"]), situation.clientCode) << situation.name << ": " << body["msg"];
    }
}

TEST(AuthMessages, rateLimitMessagesMapToTheRateLimitText)
{
    OwnServer server({{"VENDIMO_AUTH_REQUESTS_PER_MINUTE", "1"}});
    signIn(server.target(), uniqueEmail("x"), "senha123");
    auto refused = signIn(server.target(), uniqueEmail("x"), "senha123");
    ASSERT_EQ(refused.status, 429);
    EXPECT_EQ(clientFailureCode(refused.json()["msg"]), "rate_limit");
}

} // namespace
