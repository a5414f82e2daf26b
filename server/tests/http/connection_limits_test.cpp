// How many clients the server holds at once: a cap on connections, and calm when the process
// runs out of descriptors (accepting pauses instead of spinning and flooding the log).
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>

#include "own_server.h"

namespace {

using namespace vendimo::test;


void sendHealthRequest(int fd)
{
    const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
}

// The start of the answer on `fd`, or empty when none came within `timeout`.
std::string answerWithin(int fd, std::chrono::milliseconds timeout)
{
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(timeout.count())) <= 0) {
        return {};
    }
    char buffer[512];
    const auto n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::size_t occurrences(const std::string &text, const std::string &word)
{
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

TEST(ConnectionCap, stopsAcceptingAtTheCapAndResumesWhenOneCloses)
{
    ServerProcess server("vendimo-cap", {},
                         {{"VENDIMO_MAX_CONNECTIONS", "3"},
                          {"VENDIMO_IO_THREADS", "1"},
                          {"VENDIMO_DB_POOL_SIZE", "2"}});
    // Connections that were served once and stay open, idle, as keep-alive clients do.
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(connectLocal(server.port()));
        sendHealthRequest(held.back());
        ASSERT_EQ(answerWithin(held.back(), std::chrono::seconds(5)).substr(0, 12), "HTTP/1.1 200")
            << "connection " << i;
    }
    const int waiting = connectLocal(server.port());
    sendHealthRequest(waiting);
    EXPECT_EQ(answerWithin(waiting, std::chrono::milliseconds(700)), "") << "served past the cap";

    ::close(held.back());
    held.pop_back();
    EXPECT_EQ(answerWithin(waiting, std::chrono::seconds(3)).substr(0, 12), "HTTP/1.1 200")
        << "not served after a connection closed";
    ::close(waiting);
    for (int fd : held) {
        ::close(fd);
    }
}

TEST(DescriptorExhaustion, pausesAcceptingLogsRarelyAndRecovers)
{
    // Far fewer descriptors than clients: accepting fails with "too many open files".
    ServerProcess server("vendimo-nofile", {},
                         {{"VENDIMO_IO_THREADS", "1"}, {"VENDIMO_DB_POOL_SIZE", "2"}}, 64);
    std::vector<int> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(connectLocal(server.port()));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto log = server.log();
    EXPECT_NE(log.find("server.descriptor_limit_low"), std::string::npos) << log.substr(0, 2000);
    const auto failures = occurrences(log, "http.accept_failed");
    EXPECT_GE(failures, 1u) << "the limit was never reached";
    // Retrying at once logged hundreds of thousands of lines in such a spell.
    EXPECT_LE(failures, 2u) << log.substr(0, 2000);

    for (int fd : idle) {
        ::close(fd);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long status = 0;
    while (status != 200 && std::chrono::steady_clock::now() < deadline) {
        try {
            status = httpRequest("GET", server.url() + "/health").status;
        } catch (const std::exception &) {
        }
    }
    EXPECT_EQ(status, 200) << "the server did not recover";
}

TEST(BodiesInFlight, pastTheBudgetAreRefusedAtOnceAndAdmittedAgainLater)
{
    ServerProcess server("vendimo-inflight", {},
                         {{"VENDIMO_MAX_BODY_BYTES_IN_FLIGHT", "1000000"},
                          {"VENDIMO_IO_THREADS", "1"},
                          {"VENDIMO_DB_POOL_SIZE", "2"}});
    const auto head = [](std::size_t length) {
        return "POST /rest/v1/rpc/nothing HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
               "Content-Length: "
               + std::to_string(length) + "\r\n\r\n";
    };
    // A slow client holds most of the budget with a body it is still sending.
    const int slow = connectLocal(server.port());
    const auto slowStart = head(700000) + "{\"a\":";
    ::send(slow, slowStart.data(), slowStart.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const int second = connectLocal(server.port());
    const auto secondHead = head(400000);
    ::send(second, secondHead.data(), secondHead.size(), MSG_NOSIGNAL);
    EXPECT_EQ(answerWithin(second, std::chrono::seconds(3)).substr(0, 12), "HTTP/1.1 503");
    ::close(second);
    // A small body still fits beside the slow one.
    EXPECT_NE(httpRequest("POST", server.url() + "/rest/v1/rpc/nothing",
                          {{"Content-Type", "application/json"}}, "{}")
                  .status,
              503);

    ::close(slow);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto alone = httpRequest("POST", server.url() + "/rest/v1/rpc/nothing",
                                   {{"Content-Type", "application/json"}},
                                   "{\"a\":\"" + std::string(900000, 'x') + "\"}");
    EXPECT_NE(alone.status, 503) << alone.body;
}

} // namespace
