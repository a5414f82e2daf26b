// The service as a whole: health, unknown paths, slow clients, the command line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "http_client.h"
#include "test_backend.h"

namespace {

using namespace vendimo::test;
using Clock = std::chrono::steady_clock;

struct CommandResult
{
    // Stays -1 when the command did not exit normally, for example when it was killed by a signal.
    int status = -1;
    std::string output;
};

// Runs a shell command line, capturing standard output and error together.
CommandResult run(const std::string &commandLine)
{
    CommandResult result;
    // Appending 2>&1 merges standard error into the pipe, so one-line setting errors show up in
    // output.
    FILE *pipe = popen((commandLine + " 2>&1").c_str(), "r");
    std::array<char, 4096> buffer{};
    // fgets reads at most 4095 characters per call, so a long line arrives in pieces and is joined
    // by the concatenation.
    while (std::fgets(buffer.data(), buffer.size(), pipe)) {
        result.output += buffer.data();
    }
    // pclose returns a wait status, not an exit code, so WIFEXITED and WEXITSTATUS are needed to
    // read it.
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

int connectToServer()
{
    const auto &url = TestBackend::get().url;
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        // The socket is closed before returning -1, and callers check for -1 with ASSERT_GE(fd,
        // 0).
        return -1;
    }
    return fd;
}

TEST(Health, answersOkWhileTheDatabaseAnswers)
{
    auto response = httpRequest("GET", TestBackend::get().url + "/health");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.json()["status"], "ok");
}

TEST(UnknownPath, answersNotFoundInTheErrorShape)
{
    auto response = httpRequest("GET", TestBackend::get().url + "/nowhere/at/all");
    EXPECT_EQ(response.status, 404);
    auto body = response.json();
    EXPECT_TRUE(body.contains("code"));
    EXPECT_TRUE(body.contains("message"));
    EXPECT_TRUE(body.contains("details"));
    EXPECT_TRUE(body.contains("hint"));
}

TEST(SlowClients, doNotDelayOtherRequests)
{
    // Half dribble a request header, half a declared body, one byte a second.
    constexpr int kSlowClients = 64;
    std::vector<int> sockets;
    for (int i = 0; i < kSlowClients; ++i) {
        const int fd = connectToServer();
        ASSERT_GE(fd, 0);
        // Even sockets send only "G" of a request line. Odd ones send complete headers that
        // declare a 1000-byte body, then send just "{". Each socket holds an unfinished request of
        // one of the two kinds.
        const std::string start = i % 2 == 0
            ? std::string("G")
            : std::string("POST /rest/v1/rpc/anything HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                          "Content-Length: 1000\r\n\r\n{");
        // MSG_NOSIGNAL keeps a connection the server has closed from raising SIGPIPE in the test
        // process.
        ASSERT_EQ(::send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
        sockets.push_back(fd);
    }
    // Each of the three rounds times a health check against a 100 ms limit, then sends one more
    // byte on every slow socket and waits a second. The slow clients therefore stay active
    // throughout.
    for (int round = 0; round < 3; ++round) {
        const auto started = Clock::now();
        auto response = httpRequest("GET", TestBackend::get().url + "/health");
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        EXPECT_EQ(response.status, 200);
        EXPECT_LT(elapsed.count(), 100) << "round " << round;
        for (int fd : sockets) {
            ::send(fd, " ", 1, MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (int fd : sockets) {
        ::close(fd);
    }
}

TEST(OversizedRequest, isRefusedFromItsDeclaredLength)
{
    const int fd = connectToServer();
    ASSERT_GE(fd, 0);
    // Only the header is sent. The 999999999-byte length alone must bring a 413, with no body ever
    // arriving.
    const std::string head = "POST /rest/v1/rpc/anything HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n";
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    std::string reply(512, '\0');
    const auto n = ::recv(fd, reply.data(), reply.size(), 0);
    ::close(fd);
    ASSERT_GT(n, 0);
    // The first 12 bytes of the reply are the status line's protocol and code.
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 413");
}

TEST(Migrate, secondRunChangesNothing)
{
    const auto &backend = TestBackend::get();
    // Counts the applied migrations before and after a second migrate run. Equal counts, plus "0
    // applied" in the output, show that nothing was redone.
    const auto before = sql("select count(*) from vendimo_migrations.applied").at(0).at(0).value();
    auto result = run("VENDIMO_DB_URL='" + backend.dbUrl + "' '" + backend.serverBin + "' migrate");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("0 applied"), std::string::npos) << result.output;
    EXPECT_EQ(sql("select count(*) from vendimo_migrations.applied").at(0).at(0).value(), before);
}

TEST(CommandLine, refusesBadSettingsWithOneLineAndExitTwo)
{
    const auto &bin = TestBackend::get().serverBin;
    struct Case { std::string env; std::string mentions; };
    const std::vector<Case> cases = {
        {"", "VENDIMO_DB_URL"},
        {"VENDIMO_DB_URL=x", "VENDIMO_JWT_SECRET"},
        {"VENDIMO_DB_URL=x VENDIMO_JWT_SECRET=short", "VENDIMO_JWT_SECRET"},
        {"VENDIMO_DB_URL=x VENDIMO_JWT_SECRET=0123456789abcdef0123456789abcdef VENDIMO_LISTEN=nope",
         "VENDIMO_LISTEN"},
    };
    for (const auto &c : cases) {
        // env -i clears the environment, so each case sees only the variables it lists. Each case
        // fixes the previous error and leaves the next setting wrong.
        auto result = run("env -i " + c.env + " '" + bin + "' serve");
        EXPECT_EQ(result.status, 2) << c.env;
        EXPECT_NE(result.output.find(c.mentions), std::string::npos) << result.output;
        // Exactly one newline means the error is reported on a single line.
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
}

TEST(CommandLine, printsKeysThatTheServerAccepts)
{
    const auto &backend = TestBackend::get();
    // VENDIMO_DB_URL=x is no real database, so key generation needs only the secret. The trailing
    // newline is trimmed before the output is compared with the key the backend uses.
    auto anon = run("VENDIMO_DB_URL=x VENDIMO_JWT_SECRET='" + backend.jwtSecret + "' '" + backend.serverBin
                    + "' key anon");
    ASSERT_EQ(anon.status, 0);
    anon.output.erase(anon.output.find_last_not_of('\n') + 1);
    EXPECT_EQ(anon.output, backend.anonKey);
    auto bad = run("VENDIMO_DB_URL=x VENDIMO_JWT_SECRET='" + backend.jwtSecret + "' '" + backend.serverBin
                   + "' key postgres");
    // Asking for a key for any role other than the ones accepted, here postgres, must exit with
    // status 2.
    EXPECT_EQ(bad.status, 2);
}

} // namespace
