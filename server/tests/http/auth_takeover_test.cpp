// What a stranger can do to an account that is signing up or already held: take it over during
// sign-up, see it, or keep a session after its owner changed the password.
#include "auth_test_support.h"

#include <set>

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

// The same request as the sign-up tests use: a password sign-up with user data and null
// code_challenge fields.
HttpResponse signUpWithPassword(const std::string &email, const std::string &password, const nlohmann::json &data)
{
    return authCall(shared(), "POST", "/signup",
                    {{"email", email}, {"password", password}, {"data", data},
                     {"code_challenge", nullptr}, {"code_challenge_method", nullptr}});
}

// Collects top-level key names only, so two answers can be compared by shape without comparing
// their values.
std::set<std::string> keysOf(const nlohmann::json &object)
{
    std::set<std::string> keys;
    for (const auto &item : object.items()) keys.insert(item.key());
    return keys;
}

// Counts the auth.sessions rows of the user with this address. The count comes back as text, "0"
// when there are none.
std::string sessionsOf(const std::string &email)
{
    return sql("select count(*) from auth.sessions s join auth.users u on u.id = s.user_id where u.email = $1",
               {email})
        .at(0).at(0).value();
}

TEST(AuthSignUpTakeover, aStrangersSignUpDuringTheOwnersLeavesTheStrangerNothing)
{
    // The owner starts "Criar conta" (a code with create_user); a stranger then signs the address
    // up with a password of their own, which mails the owner a newer code. Whichever code the
    // owner types, the stranger's password and name must be gone, and the stranger must never get
    // into the organization the owner creates next.
    for (const bool typesNewest : {true, false}) {
        SCOPED_TRACE(typesNewest ? "the owner types the newest code" : "the owner types the first code");
        const auto email = uniqueEmail("vitima");
        const nlohmann::json ownerData = {{"name", "Vitima"}, {"new_account", true}};
        // requestCode sends create_user: true, so this creates the pending account the stranger
        // then targets.
        ASSERT_EQ(requestCode(shared(), email, {{"data", ownerData}}).status, 200);
        // Read before the stranger's request, so this stays the owner's own code even after a
        // newer one arrives.
        const auto firstCode = newestCode(shared(), email);

        auto stranger = signUpWithPassword(email, "Attacker-Pw-1", {{"name", "Intruso"}});
        ASSERT_EQ(stranger.status, 200) << stranger.body;
        // The address has a single row. The stranger's answer must not disclose its id, nor the
        // owner's name.
        const auto realId = sql("select id::text from auth.users where email = $1", {email}).at(0).at(0).value();
        EXPECT_NE(stranger.json()["id"], realId) << "the answer is not the pending account";
        EXPECT_EQ(stranger.body.find("Vitima"), std::string::npos) << stranger.body;

        // In the newest-code round, newestCode now reads the mail that the stranger's sign-up
        // triggered.
        const auto code = typesNewest ? newestCode(shared(), email) : firstCode;
        auto verified = verifyCode(shared(), email, code);
        ASSERT_EQ(verified.status, 200) << verified.body;
        const auto owner = verified.json();
        EXPECT_EQ(owner["user"]["user_metadata"].dump().find("Intruso"), std::string::npos);
        EXPECT_EQ(signIn(shared(), email, "Attacker-Pw-1").status, 400) << "before the owner sets a password";

        // The program's next steps: the name, the password on onboarding, the organization.
        const std::string token = owner["access_token"];
        // Verification came back with empty metadata, so the owner's data is written again using
        // the owner's access token.
        ASSERT_EQ(authCall(shared(), "PUT", "/user", {{"data", ownerData}}, token).status, 200);
        ASSERT_EQ(authCall(shared(), "PUT", "/user", {{"password", "Victim-Own-Pw-9"}}, token).status, 200);
        // The organization RPC is called through the REST route with the owner's token. Any status
        // below 300 counts as success.
        auto organization = httpRequest("POST", TestBackend::get().url + "/rest/v1/rpc/create_own_organization",
                                        keyHeaders(token),
                                        nlohmann::json{{"p_name", "Loja da Vitima"}, {"p_owner_name", "Vitima"}}.dump());
        EXPECT_LT(organization.status, 300) << organization.body;

        auto refused = signIn(shared(), email, "Attacker-Pw-1");
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.json()["code"], "invalid_credentials");
        // Exactly one session remains. The stranger's sign-up opened none, the stranger's sign-in
        // failed, and the owner's password change keeps the caller's own session.
        EXPECT_EQ(sessionsOf(email), "1") << "only the owner's own session exists";
        EXPECT_EQ(signIn(shared(), email, "Victim-Own-Pw-9").status, 200);
    }
    // After both rounds, the server must still answer its health check.
    EXPECT_EQ(authCall(shared(), "GET", "/health").status, 200);
}

// A sign-up for an address held by a pending code account must look like a fresh one: the same
// keys, one identity, unconfirmed, only the request's own metadata, and a different id. The stored
// row must also stay untouched.
TEST(AuthSignUpTakeover, aSignUpForAnAddressInUseAnswersLikeANewAccountAndShowsNothingStored)
{
    // A baseline answer for an address nobody holds, used for the key comparison below.
    const auto fresh = signUpWithPassword(uniqueEmail("nova"), "senha123", {{"name", "Ana"}});
    ASSERT_EQ(fresh.status, 200) << fresh.body;

    const auto email = uniqueEmail("pendente");
    ASSERT_EQ(requestCode(shared(), email, {{"data", {{"name", "Maria Pendente"}, {"new_account", true}}}}).status, 200);
    auto probe = signUpWithPassword(email, "senha123", {{"name", "Ana"}});
    ASSERT_EQ(probe.status, 200) << probe.body;
    const auto shown = probe.json();
    EXPECT_EQ(keysOf(shown), keysOf(fresh.json()));
    EXPECT_EQ(shown["identities"].size(), 1u);
    EXPECT_EQ(shown["email"], email);
    EXPECT_EQ(shown["user_metadata"], (nlohmann::json{{"name", "Ana"}})) << "only what the request itself sent";
    EXPECT_TRUE(shown["email_confirmed_at"].is_null());
    EXPECT_EQ(probe.body.find("Maria"), std::string::npos);
    // Reads the stored id, the stored name, and whether no password is stored. Booleans come back
    // as "t" or "f".
    const auto stored = sql("select id::text, raw_user_meta_data->>'name', encrypted_password is null"
                            " from auth.users where email = $1",
                            {email}).at(0);
    EXPECT_NE(shown["id"], stored.at(0).value());
    EXPECT_EQ(stored.at(1), "Maria Pendente") << "the probe changed nothing";
    EXPECT_EQ(stored.at(2), "t") << "nor set a password";
}

// Each way of setting a new password makes the refresh tokens of the two earlier sessions fail
// with refresh_token_not_found, while the caller's own token still refreshes. A name-only change
// ends no session.
TEST(AuthSessions, aNewPasswordEndsEveryOtherSessionOfTheAccount)
{
    struct Case
    {
        const char *label;
        bool byRecoveryCode; // the "Esqueci minha senha" path ends in the same PUT /user
        bool changesPassword;
    };
    for (const auto &c : std::vector<Case>{{"password changed while signed in", false, true},
                                           {"password reset by a recovery code", true, true},
                                           {"only the name changed", false, false}}) {
        SCOPED_TRACE(c.label);
        const auto email = uniqueEmail("sessoes");
        // userWithPassword signs up by code and then sets the password. So first is the code
        // session and other is a later password sign-in.
        const auto first = userWithPassword(shared(), email, "senha123");
        const auto other = signIn(shared(), email, "senha123").json();
        nlohmann::json caller;
        // /recover mails a code. Verifying it as type "recovery" yields the session that makes the
        // change.
        if (c.byRecoveryCode) {
            ASSERT_EQ(authCall(shared(), "POST", "/recover", {{"email", email}}).status, 200);
            auto verified = verifyCode(shared(), email, newestCode(shared(), email), "recovery");
            ASSERT_EQ(verified.status, 200) << verified.body;
            caller = verified.json();
        } else {
            caller = signIn(shared(), email, "senha123").json();
        }
        const nlohmann::json change = c.changesPassword ? nlohmann::json{{"password", "NewPassw0rd!"}}
                                                        : nlohmann::json{{"data", {{"name", "Outro"}}}};
        ASSERT_EQ(authCall(shared(), "PUT", "/user", change, caller["access_token"]).status, 200);

        // Both sessions were opened before the change. The loop walks pointers so the JSON objects
        // are not copied.
        for (const auto *session : {&first, &other}) {
            auto refreshed = refresh(shared(), (*session)["refresh_token"]);
            if (c.changesPassword) {
                EXPECT_EQ(refreshed.status, 400) << refreshed.body;
                EXPECT_EQ(refreshed.json()["code"], "refresh_token_not_found");
            } else {
                EXPECT_EQ(refreshed.status, 200) << refreshed.body;
            }
        }
        auto kept = refresh(shared(), caller["refresh_token"]);
        EXPECT_EQ(kept.status, 200) << "the caller's own session stays: " << kept.body;
    }
}

// Backdates created_at and refreshed_at in the database, then lets a single refresh decide. For
// example, "10 days"/"8 days" is within the 30-day lifetime but 8 days idle, past the 7-day limit,
// so it is refused.
TEST(AuthSessions, refreshEndsASessionPastItsLifetimeOrIdleLimit)
{
    // Shared server defaults: 30 days since sign-in, 7 days without a refresh.
    struct Case
    {
        const char *label;
        const char *signedInAgo;
        const char *refreshedAgo;
        bool lives;
    };
    for (const auto &c : std::vector<Case>{{"signed in 31 days ago, refreshed today", "31 days", "1 minute", false},
                                           {"refreshed 8 days ago", "10 days", "8 days", false},
                                           {"never refreshed for 8 days", "8 days", "", false},
                                           {"within both limits", "29 days", "6 days", true}}) {
        SCOPED_TRACE(c.label);
        const auto email = uniqueEmail("idade");
        const auto session = signUpByCode(shared(), email);
        // nullif turns an empty refreshedAgo into NULL, standing for a session that was never
        // refreshed. Both ages are cast to interval in SQL.
        sql("update auth.sessions s set created_at = now() - $2::interval,"
            " refreshed_at = now() - nullif($3, '')::interval"
            " from auth.users u where u.id = s.user_id and u.email = $1",
            {email, c.signedInAgo, c.refreshedAgo});
        auto refreshed = refresh(shared(), session["refresh_token"]);
        EXPECT_EQ(refreshed.status, c.lives ? 200 : 400) << refreshed.body;
        // A refused session is deleted as well, not merely rejected: the count drops to "0".
        EXPECT_EQ(sessionsOf(email), c.lives ? "1" : "0");
    }
}

} // namespace
