// How much guessing an address and a client get (codes, passwords), who counts as the client
// behind a proxy, and that a flood of password checks leaves other work alone. Each test runs a
// server of its own with low limits.
#include "auth_test_support.h"

#include <atomic>
#include <thread>

namespace {

using namespace vendimo::test;
using namespace vendimo::test::auth;

// Six digits that are none of the live codes.
std::string wrongCode(const std::string &code, const std::string &other = {})
{
    for (const std::string guess : {"000000", "000001", "000002"}) {
        if (guess != code && guess != other) return guess;
    }
    return {};
}

void expectRateLimited(const HttpResponse &response, const std::string &code)
{
    EXPECT_EQ(response.status, 429) << response.body;
    EXPECT_EQ(response.json()["code"], code);
    EXPECT_EQ(clientFailureCode(response.json()["msg"]), "rate_limit") << response.json()["msg"];
}

TEST(AuthCodeBudgets, anAddressGetsFewCodesAndFewWrongGuessesADay)
{
    OwnServer server({{"VENDIMO_CODE_INTERVAL_SECONDS", "0"},
                      {"VENDIMO_CODES_PER_EMAIL_PER_DAY", "3"},
                      {"VENDIMO_CODE_FAILURES_PER_EMAIL_PER_DAY", "4"}});
    const auto &target = server.target();

    const auto flooded = uniqueEmail("muitos");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(requestCode(target, flooded).status, 200);
    }
    expectRateLimited(requestCode(target, flooded), "over_email_send_rate_limit");
    EXPECT_EQ(authCall(target, "POST", "/recover", {{"email", flooded}}).status, 429) << "every kind of code counts";
    EXPECT_EQ(mailCount(target, flooded), 3);

    // Four wrong guesses spread over two codes (each code alone would survive them), then even
    // the right code is refused: new codes do not buy new guesses.
    const auto guessed = uniqueEmail("chute");
    ASSERT_EQ(requestCode(target, guessed).status, 200);
    const auto first = newestCode(target, guessed);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(verifyCode(target, guessed, wrongCode(first)).status, 403);
    ASSERT_EQ(requestCode(target, guessed).status, 200);
    const auto second = newestCode(target, guessed);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(verifyCode(target, guessed, wrongCode(first, second)).status, 403);
    expectRateLimited(verifyCode(target, guessed, second), "over_request_rate_limit");

    // Other addresses are untouched, and the server still serves.
    EXPECT_EQ(signUpByCode(target, uniqueEmail("outra"))["user"]["email_confirmed_at"].is_null(), false);
}

TEST(AuthCodeBudgets, aClientGetsFewWrongGuessesADayAcrossAddresses)
{
    OwnServer server({{"VENDIMO_CODE_INTERVAL_SECONDS", "0"}, {"VENDIMO_CODE_FAILURES_PER_CLIENT_PER_DAY", "3"}});
    const auto &target = server.target();
    std::vector<std::string> emails;
    for (int i = 0; i < 4; ++i) {
        emails.push_back(uniqueEmail("cliente"));
        ASSERT_EQ(requestCode(target, emails.back()).status, 200);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(verifyCode(target, emails[i], wrongCode(newestCode(target, emails[i]))).status, 403);
    }
    expectRateLimited(verifyCode(target, emails[3], newestCode(target, emails[3])), "over_request_rate_limit");
}

TEST(AuthPasswordBudgets, wrongPasswordsPauseSignInForThatAddressOnly)
{
    OwnServer server({{"VENDIMO_PASSWORD_FAILURES_PER_HOUR", "3"}});
    const auto &target = server.target();
    const auto email = uniqueEmail("senhas");
    const auto other = uniqueEmail("vizinha");
    userWithPassword(target, email, "senha-certa");
    userWithPassword(target, other, "senha-certa");
    const auto unknown = uniqueEmail("ninguem");
    for (const auto &address : {email, unknown}) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(signIn(target, address, "senha-errada").status, 400);
        }
        // An unknown address is paused alike, so the pause does not tell them apart.
        expectRateLimited(signIn(target, address, address == email ? "senha-certa" : "senha-errada"),
                          "over_request_rate_limit");
    }
    EXPECT_EQ(signIn(target, other, "senha-certa").status, 200);
}

TEST(AuthPasswordBudgets, aFloodOfPasswordChecksDoesNotHoldUpMail)
{
    // One password thread: the flood queues for seconds. A code e-mail must not queue behind it.
    OwnServer server({{"VENDIMO_PASSWORD_THREADS", "1"}, {"VENDIMO_AUTH_REQUESTS_PER_MINUTE", "1000"}});
    const auto &target = server.target();
    constexpr int kFlood = 16;
    std::atomic<int> answered{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < kFlood; ++i) {
        flood.emplace_back([&target, &answered] {
            try {
                signIn(target, uniqueEmail("enxurrada"), "senha-errada");
            } catch (const std::exception &) {
                // A flood request that times out on a busy machine still made its point.
            }
            ++answered;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto email = uniqueEmail("carta");
    const auto start = std::chrono::steady_clock::now();
    const auto sent = requestCode(target, email);
    const auto took = std::chrono::steady_clock::now() - start;
    const int answeredMeanwhile = answered.load();
    for (auto &thread : flood) thread.join();

    EXPECT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(mailCount(target, email), 1);
    EXPECT_LT(answeredMeanwhile, kFlood) << "the flood was over before the code request: nothing shown";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
    EXPECT_EQ(authCall(target, "GET", "/health").status, 200);
}

TEST(AuthClients, behindTheTrustedProxyEachForwardedClientAndIpv6Slash64HasItsOwnBudget)
{
    OwnServer server({{"VENDIMO_TRUSTED_PROXY", "127.0.0.1"}, {"VENDIMO_AUTH_REQUESTS_PER_MINUTE", "2"}});
    struct Case
    {
        const char *forwardedFor;
        long status; // 403: served (a malformed code); 429: over the client's budget
    };
    for (const auto &c : std::vector<Case>{
             {"203.0.113.5", 403},
             {"6.6.6.6, 203.0.113.5", 403},        // what the client wrote itself is not trusted
             {"203.0.113.5, 127.0.0.1", 429},      // the proxy's own hop is skipped
             {"198.51.100.7", 403},                // another client
             {"2001:db8:1:2::1", 403},
             {"2001:db8:1:2:ffff::9", 403},
             {"2001:db8:1:2:abcd::1", 429},        // the same /64
             {"2001:db8:1:3::1", 403}}) {
        auto headers = keyHeaders();
        headers.emplace_back("X-Forwarded-For", c.forwardedFor);
        auto response = httpRequest("POST", server.target().url + "/auth/v1/verify", headers,
                                    nlohmann::json{{"email", uniqueEmail("proxy")}, {"token", "x"}, {"type", "email"}}.dump());
        EXPECT_EQ(response.status, c.status) << c.forwardedFor << ": " << response.body;
    }
}

} // namespace
