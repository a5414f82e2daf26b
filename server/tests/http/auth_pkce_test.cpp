// PKCE through the e-mail link: GET /auth/v1/verify, then /token?grant_type=pkce.
#include "auth_test_support.h"

#include <sodium.h>

#include "jwt/jwt.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

const std::string kRedirect = "http://localhost:3000/callback";

std::string linkOf(const std::string &mail)
{
    std::smatch match;
    if (!std::regex_search(mail, match, std::regex("(http://[^\r\n]*/auth/v1/verify\\?[^\r\n]*)\r\n"))) {
        return {};
    }
    return match[1];
}

// Requests a code with this challenge, opens the e-mail's link and returns the authorization
// code the redirect carries.
std::string authCodeFor(const std::string &email, const std::string &challenge, const std::string &method)
{
    auto sent = authCall(shared(), "POST", "/otp?redirect_to=" + kRedirect,
                         {{"email", email}, {"create_user", true}, {"code_challenge", challenge},
                          {"code_challenge_method", method}});
    EXPECT_EQ(sent.status, 200) << sent.body;
    const auto link = linkOf(newestMail(shared(), email));
    EXPECT_FALSE(link.empty());
    auto opened = httpRequest("GET", link);
    EXPECT_EQ(opened.status, 303);
    const auto location = opened.header("location");
    EXPECT_EQ(location.rfind(kRedirect + "?code=", 0), 0u) << location;
    return location.substr(location.find("?code=") + 6);
}

HttpResponse exchangeCode(const std::string &authCode, const std::string &verifier)
{
    return authCall(shared(), "POST", "/token?grant_type=pkce", {{"auth_code", authCode}, {"code_verifier", verifier}});
}

std::string s256(const std::string &verifier)
{
    unsigned char digest[32];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(verifier.data()), verifier.size());
    return vendimo::jwt::base64UrlEncode(std::string(reinterpret_cast<const char *>(digest), sizeof digest));
}

TEST(AuthPkce, exchangesTheLinksCodeOnceAndOnlyWithTheVerifier)
{
    struct Case
    {
        std::string method;
        std::string verifier;
        std::string challenge;
    };
    const std::string verifier(112, 'a');
    const std::string plain = "plain-verifier-with-enough-characters-to-be-valid-0123456789";
    for (const auto &c : std::vector<Case>{{"s256", verifier, s256(verifier)}, {"plain", plain, plain}}) {
        const auto email = uniqueEmail("pkce-" + c.method);
        const auto code = authCodeFor(email, c.challenge, c.method);

        auto wrong = exchangeCode(code, c.verifier + "x");
        EXPECT_EQ(wrong.status, 403) << c.method;
        EXPECT_EQ(wrong.json()["code"], "bad_code_verifier");

        auto session = exchangeCode(code, c.verifier);
        ASSERT_EQ(session.status, 200) << c.method << ": " << session.body;
        EXPECT_EQ(session.json()["user"]["email"], email);
        EXPECT_FALSE(session.json()["user"]["email_confirmed_at"].is_null());

        auto again = exchangeCode(code, c.verifier);
        EXPECT_EQ(again.status, 404) << c.method;
        EXPECT_EQ(again.json()["code"], "flow_state_not_found");
    }
}

TEST(AuthPkce, theLinkWorksOnce)
{
    const auto email = uniqueEmail("pkce-once");
    const std::string verifier(64, 'b');
    authCodeFor(email, s256(verifier), "s256");
    auto reopened = httpRequest("GET", linkOf(newestMail(shared(), email)));
    EXPECT_EQ(reopened.status, 303);
    EXPECT_NE(reopened.header("location").find("#error=access_denied&error_code=otp_expired"), std::string::npos)
        << reopened.header("location");
}

TEST(AuthPkce, malformedChallengeIsRefusedBeforeAnythingIsSent)
{
    const auto email = uniqueEmail("pkce-bad");
    for (const auto &[challenge, method] : std::vector<std::pair<std::string, std::string>>{
             {"short", "s256"}, {std::string(43, 'c'), "md5"}, {std::string(43, 'c'), ""}}) {
        auto response = authCall(shared(), "POST", "/otp",
                                 {{"email", email}, {"code_challenge", challenge}, {"code_challenge_method", method}});
        EXPECT_EQ(response.status, 400) << challenge << " " << method;
    }
    EXPECT_EQ(mailCount(shared(), email), 0);
}

TEST(AuthVerifyLink, withoutPkceRedirectsWithTheSessionInTheFragment)
{
    const auto email = uniqueEmail("implicit");
    ASSERT_EQ(authCall(shared(), "POST", "/otp?redirect_to=" + kRedirect, {{"email", email}}).status, 200);
    auto opened = httpRequest("GET", linkOf(newestMail(shared(), email)));
    ASSERT_EQ(opened.status, 303);
    const auto location = opened.header("location");
    EXPECT_EQ(location.rfind(kRedirect + "#access_token=", 0), 0u) << location;
    for (const auto *part : {"&refresh_token=", "&expires_in=", "&token_type=bearer", "&type=magiclink"}) {
        EXPECT_NE(location.find(part), std::string::npos) << part;
    }
}

TEST(AuthVerifyLink, itsTokenAlsoVerifiesAsATokenHashOnce)
{
    const auto email = uniqueEmail("tokenhash");
    ASSERT_EQ(authCall(shared(), "POST", "/otp?redirect_to=" + kRedirect, {{"email", email}}).status, 200);
    std::smatch match;
    const auto link = linkOf(newestMail(shared(), email));
    ASSERT_TRUE(std::regex_search(link, match, std::regex("token=([A-Za-z0-9_-]+)&")));
    const std::string token = match[1];
    auto session = authCall(shared(), "POST", "/verify", {{"token_hash", token}, {"type", "magiclink"}});
    ASSERT_EQ(session.status, 200) << session.body;
    EXPECT_EQ(session.json()["user"]["email"], email);
    EXPECT_EQ(authCall(shared(), "POST", "/verify", {{"token_hash", token}, {"type", "magiclink"}}).status, 403);
}

TEST(AuthVerifyLink, isLeftOutForAnAddressThatIsNotAllowed)
{
    // A loopback port nobody configured is as foreign as any site: whatever listens there would
    // get the tokens.
    for (const std::string redirect : {"https://evil.example/steal", "http://localhost.evil.example/",
                                       "http://localhost:3000@evil.example/", "http://localhost:9999/cb",
                                       "http://127.0.0.1:3000/callback"}) {
        const auto email = uniqueEmail("redirect");
        ASSERT_EQ(authCall(shared(), "POST", "/otp?redirect_to=" + redirect, {{"email", email}}).status, 200);
        const auto mail = newestMail(shared(), email);
        EXPECT_TRUE(linkOf(mail).empty()) << redirect;
        EXPECT_EQ(mail.find("evil"), std::string::npos) << redirect;
    }
}

} // namespace
