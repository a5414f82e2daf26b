// Sessions: the access token's claims and the session object the client stores.
#include <gtest/gtest.h>

#include "auth/sessions.h"
#include "jwt/identity.h"
#include "jwt/jwt.h"

namespace {

using namespace vendimo;
using Clock = std::chrono::system_clock;

const auth::TokenSettings kTokens{"a-test-secret-that-is-long-enough-0123456789", "https://api.example/auth/v1",
                                  std::chrono::seconds(3600)};
const auto kNow = Clock::from_time_t(1'800'000'000);
const nlohmann::json kUser = {{"id", "7b0c1c1e-2d3f-4a5b-8c9d-0e1f2a3b4c5d"},
                              {"email", "ana@example.com"},
                              {"role", "service_role"},
                              {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
                              {"user_metadata", {{"name", "Ana"}, {"must_change_password", true}}}};

TEST(SessionObject, holdsTheTokensTheClientNeedsAndTheUser)
{
    const auto body = auth::sessionBody(kUser, "5a5a5a5a-0000-4000-8000-000000000001", "otp", "refresh-token", kNow,
                                        kTokens);
    EXPECT_EQ(body["token_type"], "bearer");
    EXPECT_EQ(body["expires_in"], 3600);
    EXPECT_EQ(body["expires_at"], 1'800'003'600);
    EXPECT_EQ(body["refresh_token"], "refresh-token");
    EXPECT_EQ(body["user"], kUser);

    auto verified = jwt::verifyHs256(body["access_token"].get<std::string>(), kTokens.secret, kNow);
    ASSERT_TRUE(std::holds_alternative<nlohmann::json>(verified));
    const auto claims = std::get<nlohmann::json>(verified);
    EXPECT_EQ(claims["sub"], kUser["id"]);
    EXPECT_EQ(claims["email"], "ana@example.com");
    EXPECT_EQ(claims["session_id"], "5a5a5a5a-0000-4000-8000-000000000001");
    EXPECT_EQ(claims["aud"], "authenticated");
    EXPECT_EQ(claims["aal"], "aal1");
    EXPECT_EQ(claims["is_anonymous"], false);
    EXPECT_EQ(claims["iss"], kTokens.issuer);
    EXPECT_EQ(claims["exp"], 1'800'003'600);
    EXPECT_EQ(claims["iat"], 1'800'000'000);
    EXPECT_EQ(claims["amr"][0]["method"], "otp");
    EXPECT_EQ(claims["user_metadata"], kUser["user_metadata"]);
    EXPECT_EQ(claims["app_metadata"], kUser["app_metadata"]);
}

TEST(AccessToken, alwaysActsAsAnAuthenticatedUserWhateverTheAccountRowSays)
{
    const auto body = auth::sessionBody(kUser, "5a5a5a5a-0000-4000-8000-000000000001", "password", "r", kNow, kTokens);
    const auto anon = jwt::signHs256({{"role", "anon"}}, kTokens.secret);
    auto identity = jwt::authenticate(anon, "Bearer " + body["access_token"].get<std::string>(), kTokens.secret, kNow);
    ASSERT_TRUE(std::holds_alternative<jwt::Identity>(identity));
    EXPECT_EQ(std::get<jwt::Identity>(identity).role, "authenticated");
    auto later = jwt::authenticate(anon, "Bearer " + body["access_token"].get<std::string>(), kTokens.secret,
                                   kNow + std::chrono::seconds(3601));
    EXPECT_TRUE(std::holds_alternative<errors::ApiError>(later)) << "expired after its lifetime";
}

TEST(RefreshTokens, areLongRandomAndStoredAsDigests)
{
    const auto first = auth::newRefreshToken();
    const auto second = auth::newRefreshToken();
    EXPECT_EQ(first.token.size(), 43u);
    EXPECT_NE(first.token, second.token);
    EXPECT_NE(first.hash, first.token);
    EXPECT_EQ(first.hash.size(), 43u);
}

} // namespace
