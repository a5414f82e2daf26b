// The e-mail link: where it may send a browser, and how its addresses are built and read.
#include <gtest/gtest.h>

#include "http/query_string.h"
#include "auth/links.h"

namespace {

using namespace vendimo::auth;
using vendimo::http::queryParameter;

TEST(Redirects, allowThePublicAddressAndConfiguredPrefixesOnly)
{
    const std::string publicUrl = "https://api.loja.example";
    const std::vector<std::string> allowed = {"https://app.loja.example/auth", "vendimo://ignored",
                                              "http://localhost:3000"};
    struct Case
    {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://api.loja.example", true},
        {"https://api.loja.example/done?x=1", true},
        {"https://api.loja.example.evil.net/", false},
        {"https://api.loja.example@evil.net/", false},
        {"https://app.loja.example/auth/callback", true},
        {"https://app.loja.example/authx", false},
        {"https://app.loja.example/other", false},
        {"http://localhost:3000/callback", true},
        {"http://localhost:30001/callback", false},
        {"http://localhost:9999/cb", false},
        {"http://localhost/callback", false},
        {"http://127.0.0.1:8123", false},
        {"http://[::1]:8123/cb", false},
        {"http://localhost.evil.net/", false},
        {"http://localhost:3000@evil.net/", false},
        {"http://localhost:/x", false},
        {"https://localhost:3000/", false},
        {"http://localhost\\@evil.net", false},
        {"http://localhost/a b", false},
        {"", false},
        {"javascript:alert(1)", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isAllowedRedirect(c.url, publicUrl, allowed), c.allowed) << c.url;
    }
}

TEST(QueryParameters, areDecodedAndMatchedByWholeName)
{
    const std::string query = "grant_type=refresh_token&redirect_to=http%3A%2F%2Flocalhost%3A3000%2Fa+b&x&scope=";
    EXPECT_EQ(queryParameter(query, "grant_type"), "refresh_token");
    EXPECT_EQ(queryParameter(query, "redirect_to"), "http://localhost:3000/a b");
    EXPECT_EQ(queryParameter(query, "x"), "");
    EXPECT_EQ(queryParameter(query, "scope"), "");
    EXPECT_EQ(queryParameter(query, "type"), std::nullopt);
    EXPECT_EQ(queryParameter(query, "grant"), std::nullopt);
    EXPECT_EQ(queryParameter("a=%zz%4", "a"), "%zz%4") << "broken escapes stay as they are";
}

TEST(LinkAddresses, carryTheirValuesEncoded)
{
    EXPECT_EQ(verifyLink("https://api.example", "tok_en-1", "magiclink", "http://localhost:3000/cb?a=1"),
              "https://api.example/auth/v1/verify?token=tok_en-1&type=magiclink"
              "&redirect_to=http%3A%2F%2Flocalhost%3A3000%2Fcb%3Fa%3D1");
    EXPECT_EQ(withQueryParameter("http://localhost/cb", "code", "a/b"), "http://localhost/cb?code=a%2Fb");
    EXPECT_EQ(withQueryParameter("http://localhost/cb?x=1#frag", "code", "c"), "http://localhost/cb?x=1&code=c#frag");
    EXPECT_EQ(withFragment("http://localhost/cb#old", {{"error", "access_denied"}, {"error_description", "Token has expired"}}),
              "http://localhost/cb#error=access_denied&error_description=Token%20has%20expired");
}

} // namespace
