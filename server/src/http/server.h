#pragma once

#include <utility>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "http/types.h"

namespace vendimo::http {

struct Limits
{
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t defaultBodyBytes = 1024 * 1024;
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{30000};
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds writeTimeout{30000};
    // Open client connections at most; at the cap the server stops accepting until one closes.
    std::size_t maxConnections = 1024;
    // Declared bodies being received at once, in bytes. A body that would pass this waits for
    // no one: it is refused with 503, unless no other body is in flight.
    std::size_t maxBodyBytesInFlight = 256 * 1024 * 1024;
};

// Lets a repeated event through at most once per period and counts the ones it held back, so
// that a failure repeating thousands of times a second costs one log line per period.
class Throttle
{
public:
    explicit Throttle(std::chrono::steady_clock::duration period)
        : m_period(period)
    {}

    // True when the event may be reported now; `suppressed` then holds how many were held back
    // since the last report.
    bool allow(std::chrono::steady_clock::time_point now, std::size_t &suppressed);

private:
    std::chrono::steady_clock::duration m_period;
    std::optional<std::chrono::steady_clock::time_point> m_last;
    std::size_t m_held = 0;
};

// Accepts connections and serves HTTP/1.1 with keep-alive. Every read and write has a deadline
// and every body a limit, so a slow or hostile client only ever holds its own socket; a database
// connection is taken only once a whole request has arrived. The number of open connections is
// capped, and running out of descriptors pauses accepting instead of spinning on the error.
class Server
{
public:
    Server(boost::asio::io_context &io, const Router &router, Limits limits);

    // Binds and starts accepting; throws when the address cannot be bound.
    void listen(const std::string &host, std::uint16_t port);
    std::uint16_t port() const;
    void close();

private:
    boost::asio::awaitable<void> acceptLoop();
    boost::asio::awaitable<void> session(boost::asio::ip::tcp::socket socket);
    // Wakes the accept loop when it waits for a connection to close.
    void connectionClosed();
    // Counts a body about to be read against maxBodyBytesInFlight; false when it does not fit.
    bool reserveBody(std::size_t bytes);
    void releaseBody(std::size_t bytes);

    boost::asio::io_context &m_io;
    const Router &m_router;
    const Limits m_limits;
    // The acceptor and the timer it waits on are used only on this strand.
    boost::asio::strand<boost::asio::io_context::executor_type> m_acceptStrand;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_resume;
    std::atomic<std::size_t> m_connections{0};
    std::atomic<std::size_t> m_bodyBytes{0};
    Throttle m_acceptFailureLog{std::chrono::seconds(10)};
};

} // namespace vendimo::http
