/*
 * Accepts TCP connections and serves HTTP requests on them with Boost.Beast coroutines. It
 * enforces limits on connections, header and body sizes, time-outs, and body bytes held in memory
 * across all sessions. acceptLoop runs on one strand and spawns each socket's session on a strand
 * of its own. A session reads a header, lets the matched route refuse early and set the body
 * limit, reserves the body's bytes in a shared counter, reads the body, runs the handler and
 * writes the response, looping while keep-alive holds. The connection and body counters are
 * atomics shared by all sessions. m_resume is a timer on the accept strand that connectionClosed
 * and close cancel to wake a paused accept loop.
 */
#include "http/server.h"

#include <array>
#include <limits>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "log/logger.h"

namespace vendimo::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// A new request's first read asks for up to this many bytes. The header parser reads more into the
// same buffer when the header is longer.
constexpr std::size_t kFirstReadBytes = 4096;
// How long accepting pauses when the process or the system is out of descriptors (or buffers):
// retrying at once would fail again at once. A closing connection ends the pause early.
constexpr auto kResourcePause = std::chrono::milliseconds(200);
// At the connection cap the loop sleeps until a connection closes; this only bounds the sleep
// should that wake-up ever be missed.
constexpr auto kCapRecheck = std::chrono::seconds(1);

// How long a refused request's unread body is drained before the socket closes.
constexpr auto kLinger = std::chrono::seconds(1);

// Only these accept errors cause a pause. Any other error is retried at once.
bool isOutOfResources(const boost::system::error_code &ec)
{
    return ec == asio::error::no_descriptors
           || ec == boost::system::errc::too_many_files_open_in_system
           || ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
}

// These end a session without an error response, since the peer has gone or a timer fired.
bool isNormalEnd(const boost::system::error_code &ec)
{
    return ec == beast::http::error::end_of_stream || ec == asio::error::eof
           || ec == asio::error::operation_aborted || ec == beast::error::timeout
           || ec == asio::error::connection_reset || ec == asio::error::broken_pipe;
}

Response plainError(const errors::ApiError &error)
{
    // Errors raised before a request is parsed are answered as HTTP/1.1 (Beast's version 11) and
    // always close the connection.
    auto response = errorResponse(11, error);
    response.keep_alive(false);
    return response;
}

// Logging stays out of the coroutines: GCC 12 miscompiles brace-initialised lists inside them.
void logAcceptFailure(const boost::system::error_code &ec, std::size_t suppressed)
{
    log::warning("http.accept_failed",
                 {{"error", ec.message()}, {"suppressed", std::to_string(suppressed)}});
}

void logHandlerFailure(std::string_view path, const std::exception &e)
{
    log::error("http.handler_failed", {{"path", std::string(path)}, {"error", e.what()}});
}

void logRequest(const std::string &method, std::string_view path, unsigned status, long long micros)
{
    // The path only: queries may carry signed-address tokens.
    log::event(log::Level::Debug, "http.request",
               {{"method", method}, {"path", std::string(path)}, {"status", std::to_string(status)},
                {"micros", std::to_string(micros)}});
}

Response busy()
{
    // Retry-After asks the client to wait one second before trying again.
    auto response = plainError(errors::connectionError(503, "The server is receiving too many request bodies; try again"));
    response.set(beast::http::field::retry_after, "1");
    return response;
}

Response internalError(unsigned version)
{
    return errorResponse(version, errors::connectionError(500, "Internal server error"));
}

// Writes a response; true when the connection stays open for the next request.
asio::awaitable<bool> send(beast::tcp_stream &stream, std::chrono::milliseconds timeout, Response response)
{
    boost::system::error_code ec;
    // Sets Content-Length, or chunked encoding, from the body before writing.
    response.prepare_payload();
    stream.expires_after(timeout);
    co_await beast::http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
    // False on a write error or when the response asks to close; the session then ends.
    co_return !ec && response.keep_alive();
}

// After a refusal that left the body unread: closing with unread input would reset the
// connection, and the client could lose the answer it has not read yet. So the answer is
// followed by a FIN, and what the client still sends is read and dropped for a moment.
asio::awaitable<void> lingerBeforeClose(beast::tcp_stream &stream)
{
    boost::system::error_code ec;
    // Half-closes the sending side. If that fails, ec is set and the read loop is skipped
    // entirely.
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    std::array<char, 8192> sink;
    // The deadline is set once, so reads end by end-of-file, an error, or at the latest after
    // kLinger in all.
    stream.expires_after(kLinger);
    while (!ec) {
        co_await stream.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
    }
}

} // namespace

bool Throttle::allow(std::chrono::steady_clock::time_point now, std::size_t &suppressed)
{
    // The first call is always allowed. Calls within m_period are counted, and the next allowed
    // call reports that count through `suppressed` and resets it.
    if (m_last && now - *m_last < m_period) {
        ++m_held;
        return false;
    }
    suppressed = m_held;
    m_held = 0;
    m_last = now;
    return true;
}

// m_resume is bound to the accept strand, so only code running there waits on it or cancels it.
Server::Server(asio::io_context &io, const Router &router, Limits limits)
    : m_io(io)
    , m_router(router)
    , m_limits(limits)
    , m_acceptStrand(asio::make_strand(io))
    , m_acceptor(io)
    , m_resume(m_acceptStrand)
{}

void Server::listen(const std::string &host, std::uint16_t port)
{
    // The address conversion and the open, bind and listen calls throw on failure, before the loop
    // is spawned.
    const tcp::endpoint endpoint(asio::ip::make_address(host), port);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(asio::socket_base::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen(asio::socket_base::max_listen_connections);
    asio::co_spawn(m_acceptStrand, acceptLoop(), asio::detached);
}

std::uint16_t Server::port() const
{
    // After listen, gives the port actually bound, which is useful when 0 was requested.
    return m_acceptor.local_endpoint().port();
}

void Server::close()
{
    // Posted to the accept strand so that it does not race acceptLoop. Closing aborts a pending
    // accept, which returns with operation_aborted. Cancelling wakes a sleeping wait, after which
    // is_open() is false and the loop ends.
    asio::post(m_acceptStrand, [this] {
        boost::system::error_code ignored;
        m_acceptor.close(ignored);
        m_resume.cancel();
    });
}

void Server::connectionClosed()
{
    m_connections.fetch_sub(1);
    // The cancel wakes a loop waiting at the connection cap or in a resource pause, so it can
    // accept again.
    asio::post(m_acceptStrand, [this] { m_resume.cancel(); });
}

bool Server::reserveBody(std::size_t bytes)
{
    // A request with no body is never counted and never refused here.
    if (bytes == 0) {
        return true;
    }
    auto current = m_bodyBytes.load();
    do {
        // A request is always admitted when nothing is in flight, even if its size alone exceeds
        // the cap. With a 10 MiB cap and 8 MiB reserved, a 4 MiB body is refused. A failed
        // compare-exchange reloads current and checks again.
        if (current != 0 && current + bytes > m_limits.maxBodyBytesInFlight) {
            return false;
        }
    } while (!m_bodyBytes.compare_exchange_weak(current, current + bytes));
    return true;
}

void Server::releaseBody(std::size_t bytes)
{
    // Callers release exactly the amount reserveBody accepted, once per reservation.
    m_bodyBytes.fetch_sub(bytes);
}

asio::awaitable<void> Server::acceptLoop()
{
    while (m_acceptor.is_open()) {
        boost::system::error_code ec;
        if (m_connections.load() >= m_limits.maxConnections) {
            // Further clients wait in the listen backlog until a connection closes.
            m_resume.expires_after(kCapRecheck);
            co_await m_resume.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        // Each socket gets a new strand, so sessions run independently of the accept loop and of
        // each other.
        tcp::socket socket = co_await m_acceptor.async_accept(asio::make_strand(m_io),
                                                              asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // close() aborted the accept, or the acceptor is already closed: the loop ends.
            if (ec == asio::error::operation_aborted || !m_acceptor.is_open()) {
                co_return;
            }
            std::size_t suppressed = 0;
            if (m_acceptFailureLog.allow(std::chrono::steady_clock::now(), suppressed)) {
                logAcceptFailure(ec, suppressed);
            }
            if (isOutOfResources(ec)) {
                m_resume.expires_after(kResourcePause);
                co_await m_resume.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            }
            continue;
        }
        // Counted before the session starts; connectionClosed at the session's end undoes it.
        m_connections.fetch_add(1);
        // A failure to set no_delay is ignored.
        socket.set_option(tcp::no_delay(true), ec);
        auto executor = socket.get_executor();
        asio::co_spawn(executor, session(std::move(socket)), asio::detached);
    }
}

asio::awaitable<void> Server::session(tcp::socket socket)
{
    boost::system::error_code ec;
    Peer peer;
    // The error is not checked: if the peer is already gone, the first read fails and ends the
    // session.
    peer.address = socket.remote_endpoint(ec).address().to_string();
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;

    for (;;) {
        // An idle keep-alive connection may wait long for its next request; once its first
        // byte arrives, the whole header must follow within the header time-out.
        if (buffer.size() == 0) {
            stream.expires_after(m_limits.idleTimeout);
            const auto n = co_await stream.async_read_some(buffer.prepare(kFirstReadBytes),
                                                           asio::redirect_error(asio::use_awaitable, ec));
            if (ec) break;
            buffer.commit(n);
        }
        stream.expires_after(m_limits.headerTimeout);
        // Reading only the header first lets the route refuse, or pick a body limit, before any
        // body is read.
        beast::http::request_parser<beast::http::empty_body> headerParser;
        headerParser.header_limit(static_cast<std::uint32_t>(m_limits.maxHeaderBytes));
        // The route decides the body limit once the header is in. Not boost::none: Boost 1.74
        // compares `len > body_limit_` as optionals, where every length exceeds none.
        headerParser.body_limit(std::numeric_limits<std::uint64_t>::max());
        co_await beast::http::async_read_header(stream, buffer, headerParser,
                                                asio::redirect_error(asio::use_awaitable, ec));
        // Size and parse errors get an answer; a peer that left or a timer that fired just ends
        // the session.
        if (ec) {
            if (ec == beast::http::error::body_limit) {
                co_await send(stream, m_limits.writeTimeout, plainError(errors::bodyTooLarge()));
            } else if (ec == beast::http::error::header_limit) {
                co_await send(stream, m_limits.writeTimeout, plainError(errors::connectionError(431, "Request header fields too large")));
            } else if (!isNormalEnd(ec)) {
                co_await send(stream, m_limits.writeTimeout, plainError(errors::connectionError(400, "Malformed HTTP request")));
            }
            break;
        }

        const auto &head = headerParser.get();
        const std::string target(head.target());
        // Routes match on the path only, without the query.
        const Route *route = m_router.match(pathOf(target));
        if (route && route->preCheck) {
            if (auto refusal = route->preCheck(headerParser.get())) {
                // The body was not read, so the connection cannot carry another request.
                refusal->version(head.version());
                refusal->keep_alive(false);
                co_await send(stream, m_limits.writeTimeout, std::move(*refusal));
                co_await lingerBeforeClose(stream);
                break;
            }
        }
        // An unmatched path still has its body read under the default limit, then gets 404.
        const std::size_t limit = route ? route->bodyLimit : m_limits.defaultBodyBytes;
        // A declared length over the limit is refused before reading. A chunked body is instead
        // stopped by parser.body_limit while it is read.
        if (auto length = headerParser.content_length(); length && *length > limit) {
            co_await send(stream, m_limits.writeTimeout, plainError(errors::bodyTooLarge()));
            co_await lingerBeforeClose(stream);
            break;
        }

        // A chunked body may grow to the route's limit.
        const std::size_t reserved = headerParser.chunked()
                                         ? limit
                                         : static_cast<std::size_t>(headerParser.content_length().value_or(0));
        if (!reserveBody(reserved)) {
            co_await send(stream, m_limits.writeTimeout, busy());
            co_await lingerBeforeClose(stream);
            break;
        }

        // Moves the parsed header and parser state into a parser that also reads the body; the
        // bytes already read stay in buffer.
        beast::http::request_parser<beast::http::string_body> parser(std::move(headerParser));
        parser.body_limit(limit);
        // A client waiting for 100-continue sends its body only after this interim reply. It goes
        // out only after every check above has passed, so a refused client is never invited to
        // send.
        if (beast::iequals(parser.get()[beast::http::field::expect], "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            stream.expires_after(m_limits.writeTimeout);
            co_await asio::async_write(stream, asio::buffer(kContinue.data(), kContinue.size()),
                                       asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                releaseBody(reserved);
                break;
            }
        }
        stream.expires_after(m_limits.bodyTimeout);
        // One deadline covers the whole body read.
        co_await beast::http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // Every exit after a successful reservation releases it, here before any error reply
            // is written.
            releaseBody(reserved);
            if (ec == beast::http::error::body_limit) {
                co_await send(stream, m_limits.writeTimeout, plainError(errors::bodyTooLarge()));
            } else if (!isNormalEnd(ec)) {
                co_await send(stream, m_limits.writeTimeout, plainError(errors::connectionError(400, "Malformed HTTP request")));
            }
            break;
        }
        // The handler runs with no deadline on the stream.
        stream.expires_never();

        Request request = parser.release();
        const bool keepAlive = request.keep_alive();
        const unsigned version = request.version();
        const std::string method(request.method_string());
        const auto started = std::chrono::steady_clock::now();
        Response response;
        if (!route) {
            response = errorResponse(version, errors::notFound());
        } else {
            try {
                // A handler exception becomes a logged 500; the connection stays usable.
                response = co_await route->handler(std::move(request), peer);
            } catch (const std::exception &e) {
                logHandlerFailure(pathOf(target), e);
                response = internalError(version);
            }
        }
        // Released only after the handler finishes, so the body counts against the cap while the
        // handler holds it.
        releaseBody(reserved);
        response.version(version);
        // The connection stays open only if both the client and the handler allow it.
        response.keep_alive(keepAlive && response.keep_alive());
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - started).count();
        // Checked first so that the log fields are not built when debug logging is off.
        if (log::enabled(log::Level::Debug)) {
            logRequest(method, pathOf(target), response.result_int(), elapsed);
        }
        if (!co_await send(stream, m_limits.writeTimeout, std::move(response))) {
            break;
        }
    }
    // Every break leads here: a half-close and close whose errors are ignored, then the connection
    // count drops and the accept loop is woken.
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream.close();
    connectionClosed();
}

} // namespace vendimo::http
