// The operators' `org create` command: the organization it makes, its principal administrator's
// session, and its refusals.
#include "auth_test_support.h"

#include <array>
#include <cstdio>

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

// Holds what one run of the server binary produced: exit code, everything printed on standard
// output, and standard error read back from a temporary file.
struct CommandResult
{
    // Stays -1 when the child did not exit normally (for example, it was ended by a signal),
    // because run only takes WEXITSTATUS after WIFEXITED.
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps text in single quotes for the shell that popen starts, turning each embedded quote into
// '\'' (close, escaped quote, reopen). So it's becomes 'it'\''s', and no argument can split, glob
// or expand.
std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Builds one shell line that sets the database URL and JWT secret for the server binary and
// appends the quoted arguments. It reads standard output through the pipe and sends standard error
// to a file, then reads that file back and removes it.
CommandResult run(const std::vector<std::string> &arguments)
{
    const auto &backend = TestBackend::get();
    // The error file name holds the process id and a fresh port number, so test processes running
    // at once do not write into each other's file.
    const auto errFile
        = std::filesystem::temp_directory_path()
          / ("vendimo-org-" + std::to_string(::getpid()) + "-" + std::to_string(freePort()));
    std::string line = "VENDIMO_DB_URL=" + quoted(backend.dbUrl) + " VENDIMO_JWT_SECRET="
                       + quoted(backend.jwtSecret) + " " + quoted(backend.serverBin);
    for (const auto &argument : arguments) {
        line += " " + quoted(argument);
    }
    line += " 2>" + quoted(errFile.string());
    CommandResult result;
    FILE *pipe = popen(line.c_str(), "r");
    std::array<char, 4096> buffer{};
    // fgets stops after 4095 characters or a newline, so a long line arrives in pieces that are
    // appended in order.
    while (std::fgets(buffer.data(), buffer.size(), pipe)) {
        result.out += buffer.data();
    }
    // pclose waits for the child to end and returns its wait status. Only a normal exit yields a
    // real exit code.
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(errFile);
    return result;
}

// Returns the value of the first line shaped like "label: value", without its newline, or an empty
// string when no such line exists. The tests rely on the empty result to show that no password was
// printed. The label is pasted into the pattern as is, so it must not contain regex
// metacharacters.
std::string printed(const std::string &output, const std::string &label)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(label + ": ([^\n]+)\n"))) {
        return {};
    }
    return match[1];
}

// Calls get_session_context as the signed-in user. A non-200 answer is recorded as a test failure,
// but its body is still parsed and returned.
nlohmann::json sessionContext(const std::string &accessToken)
{
    auto response = httpRequest("POST", TestBackend::get().url + "/rest/v1/rpc/get_session_context",
                                keyHeaders(accessToken), "{}");
    EXPECT_EQ(response.status, 200) << response.body;
    return response.json();
}

// Reads every permission code in the database in code order, which is the order the owner's
// permission list is compared against. A null code becomes an empty string.
std::vector<std::string> allPermissions()
{
    std::vector<std::string> codes;
    for (const auto &row : sql("select code from public.permissions order by code")) {
        codes.push_back(row[0].value_or(""));
    }
    return codes;
}

TEST(OrgCreateCommand, makesANewAccountThePrincipalAdministratorWithEveryPermission)
{
    const auto email = uniqueEmail("dona");
    // Takes up to eight characters from offset 5 of the generated e-mail, so each run gets a
    // different shop name.
    const auto name = "Loja " + email.substr(5, 8);
    // The spaces around --name check trimming: the session context must report the organization
    // name without them, and exactly one row must carry the trimmed name.
    auto created = run({"org", "create", "--name", "  " + name + " ", "--owner-email", email,
                        "--owner-name", "Dona Rosa"});
    ASSERT_EQ(created.status, 0) << created.out << created.err;
    EXPECT_EQ(created.err, "");
    const auto password = printed(created.out, "password");
    // A newly created account is given a generated password, printed as "password: ...", exactly
    // 16 characters long. The metadata check below shows it must be changed at first sign-in.
    ASSERT_EQ(password.size(), 16u) << created.out;

    auto session = signIn(shared(), email, password);
    ASSERT_EQ(session.status, 200) << session.body;
    EXPECT_EQ(session.json()["user"]["user_metadata"],
              (nlohmann::json{{"name", "Dona Rosa"}, {"must_change_password", true}}));

    const auto context = sessionContext(session.json()["access_token"]);
    EXPECT_EQ(context["is_admin"], true);
    EXPECT_EQ(context["is_owner"], true);
    EXPECT_EQ(context["name"], "Dona Rosa");
    EXPECT_EQ(context["email"], email);
    EXPECT_EQ(context["organization"]["name"], name);
    EXPECT_EQ(context["usage"]["users"], 1);
    const auto codes = allPermissions();
    // The test expects exactly 27 permission codes in the database, and the owner must hold all of
    // them in the same order.
    EXPECT_EQ(codes.size(), 27u);
    EXPECT_EQ(context["permissions"].get<std::vector<std::string>>(), codes);
    // The new organization's id has to appear somewhere in the command's output.
    EXPECT_NE(created.out.find(context["organization"]["id"].get<std::string>()), std::string::npos)
        << created.out;
    EXPECT_EQ(sql("select count(*) from public.organizations where name = $1", {name}).at(0).at(0),
              "1");
}

TEST(OrgCreateCommand, makesAnExistingAccountTheOwnerWithoutANewPassword)
{
    const auto email = uniqueEmail("existente");
    userWithPassword(shared(), email, "senha-antiga");
    // Sets a display name directly in the account's metadata. With no --owner-name given, the
    // command must keep this name.
    sql("update auth.users set raw_user_meta_data = '{\"name\": \"Eva Souza\"}' where email = $1",
        {email});

    auto created = run({"org", "create", "--name", "Loja da Eva", "--owner-email", email});
    ASSERT_EQ(created.status, 0) << created.out << created.err;
    // An existing account keeps its own password, so no password line is printed and the old
    // password still signs in.
    EXPECT_EQ(printed(created.out, "password"), "") << created.out;

    auto session = signIn(shared(), email, "senha-antiga");
    ASSERT_EQ(session.status, 200) << session.body;
    EXPECT_FALSE(session.json()["user"]["user_metadata"].contains("must_change_password"));
    const auto context = sessionContext(session.json()["access_token"]);
    EXPECT_EQ(context["is_owner"], true);
    EXPECT_EQ(context["name"], "Eva Souza");
}

TEST(OrgCreateCommand, resetsAnAccountSomeoneRegisteredBeforeItsOwnerConfirmedIt)
{
    // Before the operator creates the shop, a stranger signs its owner's address up with a password
    // and a name of their own. The command must not adopt any of it.
    const auto email = uniqueEmail("dono");
    auto planted = authCall(shared(), "POST", "/signup",
                            {{"email", email}, {"password", "Atacante-1"}, {"data", {{"name", "Nome Do Atacante"}}}});
    ASSERT_EQ(planted.status, 200) << planted.body;
    // Keeps the confirmation code sent to the stranger's signup, so the test can later check that
    // it no longer verifies.
    const auto plantedCode = newestCode(shared(), email);

    auto created = run({"org", "create", "--name", "Loja C " + email.substr(5, 8), "--owner-email", email});
    ASSERT_EQ(created.status, 0) << created.out << created.err;
    const auto password = printed(created.out, "password");
    ASSERT_EQ(password.size(), 16u) << "a fresh password for the owner: " << created.out;

    // The password the stranger chose must stop working; sign-in answers 400 with
    // invalid_credentials.
    auto attacker = signIn(shared(), email, "Atacante-1");
    EXPECT_EQ(attacker.status, 400);
    EXPECT_EQ(attacker.json()["code"], "invalid_credentials");
    EXPECT_NE(verifyCode(shared(), email, plantedCode).status, 200) << "the stranger's code went too";

    auto session = signIn(shared(), email, password);
    ASSERT_EQ(session.status, 200) << session.body;
    const auto metadata = session.json()["user"]["user_metadata"];
    EXPECT_EQ(metadata["must_change_password"], true);
    // Searches the whole serialized metadata, so the stranger's name must be absent under any key,
    // not just "name".
    EXPECT_EQ(metadata.dump().find("Atacante"), std::string::npos) << metadata.dump();
    const auto context = sessionContext(session.json()["access_token"]);
    EXPECT_EQ(context["is_owner"], true);
    EXPECT_EQ(context["name"].get<std::string>().find("Atacante"), std::string::npos);
}

TEST(OrgCreateCommand, refusesWithOneLineAndLeavesNothingBehind)
{
    const auto email = uniqueEmail("duas");
    const auto first = "Primeira " + email.substr(5, 8);
    const auto second = "Segunda " + email.substr(5, 8);
    // Gives the e-mail its first organization, so the first case meets an owner who already has
    // one.
    ASSERT_EQ(run({"org", "create", "--name", first, "--owner-email", email}).status, 0);
    const auto invited = uniqueEmail("convidada");
    // Adds a pending invitation for the second e-mail to that first organization, found through
    // the owner's profile row.
    sql("insert into public.organization_invitations (organization_id, email, name)"
        " select p.organization_id, $2, 'Convidada' from public.profiles p where p.email = $1",
        {email, invited});
    // An e-mail never used before, so those cases fail only on the name, address or option under
    // test, and the end of the test can check that no account was left for it.
    const auto fresh = uniqueEmail("nova");

    struct Case
    {
        const char *label;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 1 is a refusal after the arguments were read; 2 is a bad command line. " L " trims to
    // a single character and "X" is a single character, so both names are too short.
    for (const auto &c : std::vector<Case>{
             {"second-organization-for-the-same-owner",
              {"org", "create", "--name", second, "--owner-email", email},
              1,
              "already belongs to the organization \"" + first + "\""},
             {"e-mail-with-a-pending-invitation",
              {"org", "create", "--name", second, "--owner-email", invited},
              1,
              "has a pending invitation"},
             {"name-too-short",
              {"org", "create", "--name", " L ", "--owner-email", fresh},
              1,
              "name"},
             {"owner-name-too-short",
              {"org", "create", "--name", "Loja", "--owner-email", fresh, "--owner-name", "X"},
              1,
              "name"},
             {"not-an-e-mail",
              {"org", "create", "--name", "Loja", "--owner-email", "nada"},
              1,
              "e-mail"},
             {"missing-owner", {"org", "create", "--name", "Loja"}, 2, "--owner-email"},
             {"unknown-option",
              {"org", "create", "--name", "Loja", "--owner-email", fresh, "--plan", "pro"},
              2,
              "--plan"}}) {
        auto result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.label << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.label;
        // Exactly one newline on standard error means the refusal is a single line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << c.label << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.label << ": " << result.err;
    }
    // After all the refusals, the first owner still owns exactly one organization.
    EXPECT_EQ(sql("select count(*) from public.organizations o join public.profiles p on p.id = "
                  "o.owner_user_id"
                  " where p.email = $1",
                  {email})
                  .at(0)
                  .at(0),
              "1");
    // The second organization's name was never stored.
    EXPECT_TRUE(sql("select 1 from public.organizations where name = $1", {second}).empty());
    // The invited e-mail had no account: the command made one before it found the invitation,
    // and the refusal rolled it back with everything else.
    EXPECT_TRUE(sql("select 1 from auth.users where email = $1", {invited}).empty());
    // None of the cases run with the fresh e-mail left an account behind.
    EXPECT_TRUE(sql("select 1 from auth.users where email = $1", {fresh}).empty());
}

} // namespace
