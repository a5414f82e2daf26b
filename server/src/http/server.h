#pragma once

#include <utility>

#include <chrono>
#include <cstddef>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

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
};

// Accepts connections and serves HTTP/1.1 with keep-alive. Every read and write has a deadline
// and every body a limit, so a slow or hostile client only ever holds its own socket; a database
// connection is taken only once a whole request has arrived.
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

    boost::asio::io_context &m_io;
    const Router &m_router;
    const Limits m_limits;
    boost::asio::ip::tcp::acceptor m_acceptor;
};

} // namespace vendimo::http
