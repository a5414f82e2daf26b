// /auth/v1/token, /user and /logout: password sign-in, refresh-token rotation, sessions and the user.
#include "auth_test_support.h"

#include "jwt/jwt.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

std::string accessOf(const nlohmann::json &session)
{
    return session["access_token"];
}

nlohmann::json claimsOf(const std::string &token)
{
    auto result = vendimo::jwt::verifyHs256(token, TestBackend::get().jwtSecret, std::chrono::system_clock::now());
    return std::get<nlohmann::json>(result);
}

TEST(AuthPasswordSignIn, issuesASessionWithTheClaimsRowLevelSecurityReads)
{
    const auto email = uniqueEmail("claims");
    userWithPassword(shared(), email, "senha123");
    auto response = signIn(shared(), email, "senha123");
    ASSERT_EQ(response.status, 200) << response.body;
    EXPECT_EQ(response.header("x-supabase-api-version"), "2024-01-01");
    const auto session = response.json();
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["expires_in"], 3600);
    const auto claims = claimsOf(accessOf(session));
    EXPECT_EQ(claims["sub"], session["user"]["id"]);
    EXPECT_EQ(claims["role"], "authenticated");
    EXPECT_EQ(claims["aud"], "authenticated");
    EXPECT_EQ(claims["email"], email);
    EXPECT_EQ(claims["aal"], "aal1");
    EXPECT_EQ(claims["is_anonymous"], false);
    EXPECT_EQ(claims["app_metadata"], (nlohmann::json{{"provider", "email"}, {"providers", {"email"}}}));
    EXPECT_EQ(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 3600);
    EXPECT_EQ(sql("select count(*) from auth.sessions where id = $1", {claims["session_id"]}).at(0).at(0), "1");
}

TEST(AuthPasswordSignIn, refusesWithoutRevealingWhetherTheAccountExists)
{
    const auto email = uniqueEmail("wrong");
    userWithPassword(shared(), email, "senha123");
    for (const auto &[who, password] : std::vector<std::pair<std::string, std::string>>{
             {email, "senha124"}, {uniqueEmail("unknown"), "senha123"}, {email, ""}}) {
        auto response = signIn(shared(), who, password);
        EXPECT_EQ(response.status, 400) << who;
        EXPECT_EQ(response.json()["code"], "invalid_credentials");
        EXPECT_EQ(response.json()["msg"], "Invalid login credentials");
    }
}

TEST(AuthPasswordSignIn, acceptsABcryptHashWrittenBySqlAndUpgradesIt)
{
    sql("create extension if not exists pgcrypto schema extensions");
    const auto email = uniqueEmail("bcrypt");
    sql("insert into auth.users (email, encrypted_password, email_confirmed_at)"
        " values ($1, extensions.crypt('convite1', extensions.gen_salt('bf')), now())",
        {email});
    EXPECT_EQ(signIn(shared(), email, "convite2").status, 400);
    ASSERT_EQ(signIn(shared(), email, "convite1").status, 200);
    EXPECT_EQ(sql("select left(encrypted_password, 10) from auth.users where email = $1", {email}).at(0).at(0),
              "$argon2id$");
    EXPECT_EQ(signIn(shared(), email, "convite1").status, 200);
}

TEST(AuthRefresh, rotatesTheTokenAndAReusedTokenEndsTheSession)
{
    const auto email = uniqueEmail("rotate");
    const auto first = signUpByCode(shared(), email);
    auto rotated = refresh(shared(), first["refresh_token"]);
    ASSERT_EQ(rotated.status, 200) << rotated.body;
    const auto second = rotated.json();
    EXPECT_NE(second["refresh_token"], first["refresh_token"]);
    EXPECT_EQ(claimsOf(accessOf(second))["session_id"], claimsOf(accessOf(first))["session_id"]);

    // The first token again: someone else holds it, so the whole session ends.
    auto reused = refresh(shared(), first["refresh_token"]);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json()["code"], "refresh_token_already_used");
    auto newest = refresh(shared(), second["refresh_token"]);
    EXPECT_EQ(newest.status, 400);
    EXPECT_EQ(newest.json()["code"], "refresh_token_not_found");
    EXPECT_EQ(authCall(shared(), "GET", "/user", nullptr, accessOf(second)).status, 403);
}

TEST(AuthRefresh, unknownTokenIsNotFound)
{
    auto response = refresh(shared(), "not-a-token-this-server-issued");
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.json()["code"], "refresh_token_not_found");
}

TEST(AuthLogout, scopeDecidesWhichSessionsEnd)
{
    struct Case
    {
        std::string scope;
        bool currentSurvives;
        bool otherSurvives;
    };
    for (const auto &c : std::vector<Case>{{"global", false, false}, {"local", false, true}, {"others", true, false}}) {
        const auto email = uniqueEmail("logout");
        userWithPassword(shared(), email, "senha123");
        const auto current = signIn(shared(), email, "senha123").json();
        const auto other = signIn(shared(), email, "senha123").json();
        auto response = authCall(shared(), "POST", "/logout?scope=" + c.scope, nullptr, accessOf(current));
        EXPECT_EQ(response.status, 204) << c.scope;
        EXPECT_EQ(refresh(shared(), current["refresh_token"]).status == 200, c.currentSurvives) << c.scope;
        EXPECT_EQ(refresh(shared(), other["refresh_token"]).status == 200, c.otherSurvives) << c.scope;
    }
}

TEST(AuthUser, readsTheUserOfALiveSessionOnly)
{
    const auto email = uniqueEmail("getuser");
    const auto session = signUpByCode(shared(), email, {{"name", "Caio"}});
    auto user = authCall(shared(), "GET", "/user", nullptr, accessOf(session));
    ASSERT_EQ(user.status, 200);
    EXPECT_EQ(user.json()["id"], session["user"]["id"]);
    EXPECT_EQ(user.json()["user_metadata"]["name"], "Caio");

    ASSERT_EQ(authCall(shared(), "POST", "/logout", nullptr, accessOf(session)).status, 204);
    auto gone = authCall(shared(), "GET", "/user", nullptr, accessOf(session));
    EXPECT_EQ(gone.status, 403);
    EXPECT_EQ(gone.json()["code"], "session_not_found");
    EXPECT_EQ(authCall(shared(), "PUT", "/user", {{"data", {{"x", 1}}}}, accessOf(session)).status, 403);
}

TEST(AuthUser, refusesBadTokensAsUnauthorized)
{
    const auto &secret = TestBackend::get().jwtSecret;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    const nlohmann::json claims = {{"sub", "8d8e5a4c-0000-4000-8000-000000000000"},
                                   {"role", "authenticated"},
                                   {"session_id", "8d8e5a4c-0000-4000-8000-000000000001"}};
    auto expired = claims;
    expired["exp"] = now - 10;
    for (const auto &token : {vendimo::jwt::signHs256(expired, secret),
                              vendimo::jwt::signHs256(claims, std::string(40, 'x')), std::string("garbage")}) {
        auto response = authCall(shared(), "GET", "/user", nullptr, token);
        EXPECT_EQ(response.status, 401) << token;
        EXPECT_EQ(response.json()["code"], "bad_jwt");
    }
    auto noToken = httpRequest("GET", TestBackend::get().url + "/auth/v1/user",
                               {{"apikey", TestBackend::get().anonKey}});
    EXPECT_EQ(noToken.status, 401);
    auto noKey = httpRequest("GET", TestBackend::get().url + "/auth/v1/settings");
    EXPECT_EQ(noKey.status, 401);
}

TEST(AuthUser, updatesPasswordAndMergesMetadataWhereNullRemovesAKey)
{
    const auto email = uniqueEmail("update");
    const auto session = signUpByCode(shared(), email, {{"name", "Davi"}, {"new_account", true}});
    sql("update auth.users set raw_user_meta_data = raw_user_meta_data || '{\"must_change_password\": true}'"
        " where email = $1",
        {email});
    // What the forced password change sends.
    auto response = authCall(shared(), "PUT", "/user",
                             {{"password", "trocada1"}, {"data", {{"must_change_password", nullptr}, {"city", "Recife"}}},
                              {"code_challenge", nullptr}, {"code_challenge_method", nullptr}},
                             accessOf(session));
    ASSERT_EQ(response.status, 200) << response.body;
    EXPECT_EQ(response.json()["user_metadata"],
              (nlohmann::json{{"name", "Davi"}, {"new_account", true}, {"city", "Recife"}}));
    EXPECT_EQ(signIn(shared(), email, "trocada1").status, 200);
}

TEST(AuthUser, refusesAShortPasswordAsWeak)
{
    const auto session = signUpByCode(shared(), uniqueEmail("weak"));
    auto response = authCall(shared(), "PUT", "/user", {{"password", "12345"}}, accessOf(session));
    EXPECT_EQ(response.status, 422);
    EXPECT_EQ(response.json()["code"], "weak_password");
    // Six characters, counted as characters and not bytes.
    EXPECT_EQ(authCall(shared(), "PUT", "/user", {{"password", "ãéíõúç"}}, accessOf(session)).status, 200);
}

} // namespace
