// The server log never holds a password, code, token or secret.
#include "auth_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AuthLog, holdsNoSecretThatTheAuthFlowsHandled)
{
    const auto email = uniqueEmail("log");
    const std::string password = "Senha-Do-Log-7391";
    std::vector<std::string> secrets = {TestBackend::get().jwtSecret, password};

    ASSERT_EQ(requestCode(shared(), email).status, 200);
    const auto code = newestCode(shared(), email);
    secrets.push_back(code);
    // A wrong code too: it must not be logged either.
    const std::string wrong = code == "271828" ? "314159" : "271828";
    verifyCode(shared(), email, wrong);
    secrets.push_back(wrong);
    auto session = verifyCode(shared(), email, code).json();
    secrets.push_back(session["access_token"]);
    secrets.push_back(session["refresh_token"]);
    ASSERT_EQ(authCall(shared(), "PUT", "/user", {{"password", password}}, session["access_token"]).status, 200);
    auto signedIn = signIn(shared(), email, password).json();
    secrets.push_back(signedIn["access_token"]);
    secrets.push_back(signedIn["refresh_token"]);
    auto rotated = refresh(shared(), signedIn["refresh_token"]).json();
    secrets.push_back(rotated["refresh_token"]);
    refresh(shared(), signedIn["refresh_token"]); // reuse: logged as an event, without the token
    signIn(shared(), email, "Senha-Errada-1234");
    secrets.push_back("Senha-Errada-1234");
    ASSERT_EQ(authCall(shared(), "POST", "/otp?redirect_to=http://localhost:3000/cb", {{"email", email}}).status, 200);
    const auto mail = newestMail(shared(), email);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(mail, match, std::regex("verify\\?token=([A-Za-z0-9_-]+)&")));
    secrets.push_back(match[1]);
    secrets.push_back(newestCode(shared(), email));

    // The server writes each line as it goes; give it a moment to reach the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto log = readFile(TestBackend::get().serverLog);
    ASSERT_FALSE(log.empty());
    for (const auto &secret : secrets) {
        ASSERT_GE(secret.size(), 6u);
        // A 6-digit code may occur by chance inside a number (a duration); it must never stand alone.
        if (secret.size() == 6) {
            EXPECT_EQ(log.find("\"" + secret + "\""), std::string::npos) << "a code is in the log";
            EXPECT_EQ(log.find(":" + secret + ","), std::string::npos) << "a code is in the log";
        } else {
            EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
        }
    }
}

} // namespace
