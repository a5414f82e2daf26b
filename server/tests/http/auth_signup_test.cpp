// /auth/v1/signup with a password, and the operators' `user create` command.
#include "auth_test_support.h"

#include <array>
#include <cstdio>

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

// Password sign-up against the shared server. The two code_challenge fields are sent as JSON nulls
// rather than left out of the body.
HttpResponse signUp(const std::string &email, const std::string &password,
                    const nlohmann::json &data = nlohmann::json::object())
{
    return authCall(shared(), "POST", "/signup",
                    {{"email", email}, {"password", password}, {"data", data},
                     {"code_challenge", nullptr}, {"code_challenge_method", nullptr}});
}

// A password sign-up answers with the user object alone, with no session. Password sign-in is
// refused with email_not_confirmed until the code mailed for type "signup" is verified.
TEST(AuthSignup, answersTheBareUserAndConfirmsByCode)
{
    const auto email = uniqueEmail("pwsignup");
    // Eight characters are accepted here, while the five-character "12345" below is refused as
    // weak_password.
    auto response = signUp(email, "senha123", {{"name", "Eva"}});
    ASSERT_EQ(response.status, 200) << response.body;
    const auto user = response.json();
    EXPECT_TRUE(user["id"].is_string());
    EXPECT_FALSE(user.contains("access_token"));
    EXPECT_TRUE(user["email_confirmed_at"].is_null());
    EXPECT_EQ(user["user_metadata"]["name"], "Eva");

    auto early = signIn(shared(), email, "senha123");
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.json()["code"], "email_not_confirmed");

    // newestCode reads the latest outbox mail to this address, which is the code this sign-up just
    // sent.
    auto confirmed = verifyCode(shared(), email, newestCode(shared(), email), "signup");
    ASSERT_EQ(confirmed.status, 200) << confirmed.body;
    EXPECT_EQ(signIn(shared(), email, "senha123").status, 200);
}

TEST(AuthSignup, refusesAConfirmedAccountAndAShortPassword)
{
    const auto email = uniqueEmail("taken");
    // signUpByCode verifies the address, so the account is already confirmed when the password
    // sign-up arrives.
    signUpByCode(shared(), email);
    auto taken = signUp(email, "senha123");
    EXPECT_EQ(taken.status, 422);
    EXPECT_EQ(taken.json()["code"], "user_already_exists");
    EXPECT_EQ(taken.json()["msg"], "User already registered");

    auto weak = signUp(uniqueEmail("short"), "12345");
    EXPECT_EQ(weak.status, 422);
    EXPECT_EQ(weak.json()["code"], "weak_password");
}

TEST(AuthSignup, passwordSetBeforeConfirmationDiesWhenTheOwnerConfirmsByAnotherCode)
{
    // Someone signs up with an address that is not theirs; the owner later signs in by code. What
    // either unproven request said is dropped: the program sets the name right after.
    const auto email = uniqueEmail("hijack");
    // The flag rides in the user data of the unproven request. The empty metadata checked below
    // shows it did not survive.
    ASSERT_EQ(signUp(email, "intruso1", {{"must_change_password", true}}).status, 200);
    auto owner = signUpByCode(shared(), email, {{"name", "Dona"}});
    EXPECT_EQ(owner["user"]["user_metadata"], nlohmann::json::object());
    // A 400 shows the stranger's password no longer opens the account once the owner has
    // confirmed.
    EXPECT_EQ(signIn(shared(), email, "intruso1").status, 400);
}

// The status is the command's exit code, or -1 when it did not exit normally. The output holds
// stdout and stderr together.
struct CommandResult
{
    int status = -1;
    std::string output;
};

// Runs the server binary with the shared backend's database URL and JWT secret in its environment,
// and stderr merged into stdout. The output is read in 4096-byte chunks until end of stream.
CommandResult run(const std::string &arguments)
{
    const auto &backend = TestBackend::get();
    // The arguments reach the shell exactly as written, so callers quote any value with spaces
    // themselves, as the name in the next test is.
    const std::string line = "VENDIMO_DB_URL='" + backend.dbUrl + "' VENDIMO_JWT_SECRET='" + backend.jwtSecret
                             + "' '" + backend.serverBin + "' " + arguments + " 2>&1";
    CommandResult result;
    FILE *pipe = popen(line.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) {
        result.output += buffer.data();
    }
    const int raw = pclose(pipe);
    // A process ended by a signal gives -1, the same value as the field's default.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The command prints the generated password once. The test recovers it from the output, signs in
// with it without any confirmation step, and checks that the stored hash is argon2id.
TEST(UserCreateCommand, createsAConfirmedUserAndPrintsItsPasswordOnce)
{
    const auto email = uniqueEmail("operator");
    auto created = run("user create --email '" + email + "' --name 'Fábio Lima' --password-change-required");
    ASSERT_EQ(created.status, 0) << created.output;
    std::smatch match;
    // The password must be exactly 16 letters or digits and end the line.
    ASSERT_TRUE(std::regex_search(created.output, match, std::regex("password: ([A-Za-z0-9]{16})\n")))
        << created.output;
    const std::string password = match[1];

    auto session = signIn(shared(), email, password);
    ASSERT_EQ(session.status, 200) << session.body;
    EXPECT_EQ(session.json()["user"]["user_metadata"],
              (nlohmann::json{{"name", "Fábio Lima"}, {"must_change_password", true}}));
    // sql returns text, so the boolean comes back as "t".
    EXPECT_EQ(sql("select encrypted_password like '$argon2id$%' from auth.users where email = $1", {email})
                  .at(0).at(0), "t");
}

// Every failure prints exactly one line. Rejected values (a duplicate address, a malformed
// address, a one-letter name) exit 1, while usage errors (no --email, an unknown flag) exit 2.
TEST(UserCreateCommand, failsWithOneLine)
{
    const auto email = uniqueEmail("twice");
    // This first creation must succeed so that the first case below is a duplicate.
    ASSERT_EQ(run("user create --email " + email + " --name Gil").status, 0);
    struct Case
    {
        std::string arguments;
        int status;
    };
    for (const auto &c : std::vector<Case>{{"user create --email " + email + " --name Gil", 1},
                                           {"user create --email not-an-address --name Gil", 1},
                                           {"user create --email " + uniqueEmail("x") + " --name G", 1},
                                           {"user create --name Gil", 2},
                                           {"user create --email " + email + " --name Gil --admin", 2}}) {
        auto result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
}

} // namespace
