/*
 * Hands out connections to coroutines through Lease handles. acquire reuses an idle healthy
 * connection if there is one, otherwise takes a free slot under m_size and opens a connection,
 * otherwise parks a Waiter on a timer. release gives a returned connection, or the slot of a
 * broken one, to the oldest waiter and cancels its timer, or keeps the connection idle when no one
 * waits. m_open counts connections that exist or are being opened, and m_mutex guards it with
 * m_idle and m_waiters.
 */
#include "db/pool.h"

#include <algorithm>

#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vendimo::db {
namespace asio = boost::asio;

// A coroutine parked until a connection (or the right to open one) is handed to it.
struct Pool::Waiter
{
    explicit Waiter(asio::any_io_executor executor)
        : timer(std::move(executor))
    {}

    asio::steady_timer timer;
    // Set by release under the mutex; whether the timer expired or was cancelled, this flag
    // decides the outcome.
    bool served = false;
    std::unique_ptr<Connection> connection; // empty when served: open a new one
};

Lease::Lease(Pool *pool, std::unique_ptr<Connection> connection)
    : m_pool(pool)
    , m_connection(std::move(connection))
{}

Lease::Lease(Lease &&other) noexcept
    : m_pool(other.m_pool)
    , m_connection(std::move(other.m_connection))
{}

Lease::~Lease()
{
    if (m_connection) {
        m_pool->release(std::move(m_connection));
    }
}

Pool::Pool(asio::io_context &io, std::string conninfo, int size,
           std::chrono::milliseconds acquireTimeout, StatementCacheLimits cacheLimits)
    : m_io(io)
    , m_conninfo(std::move(conninfo))
    , m_size(size)
    , m_acquireTimeout(acquireTimeout)
    , m_cacheLimits(cacheLimits)
{}

Pool::~Pool() = default;

// The caller has already counted the slot in m_open; a failed open gives it back.
asio::awaitable<Lease> Pool::openNew()
{
    try {
        auto connection = co_await Connection::open(m_io.get_executor(), m_conninfo, m_cacheLimits);
        co_return Lease(this, std::move(connection));
    } catch (...) {
        std::lock_guard lock(m_mutex);
        --m_open;
        throw;
    }
}

asio::awaitable<Lease> Pool::acquire()
{
    const auto executor = co_await asio::this_coro::executor;
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(m_mutex);
        // Takes the most recently returned connection first. A broken idle connection is dropped
        // and its slot freed.
        while (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            if (connection->healthy()) {
                co_return Lease(this, std::move(connection));
            }
            --m_open;
        }
        if (m_open < m_size) {
            ++m_open;
        } else {
            waiter = std::make_shared<Waiter>(executor);
            // release cancels this timer early; otherwise it expires after the time-out.
            waiter->timer.expires_after(m_acquireTimeout);
            m_waiters.push_back(waiter);
        }
    }
    if (!waiter) {
        co_return co_await openNew();
    }

    boost::system::error_code ignored;
    // Expiry and cancellation both just resume the coroutine; the served flag tells them apart.
    co_await waiter->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    {
        std::lock_guard lock(m_mutex);
        // A release that served the waiter before the timer fired wins even if the timer then
        // expired. An unserved waiter is still queued and is removed.
        if (!waiter->served) {
            m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), waiter));
            throw PoolTimeout();
        }
    }
    // An empty connection means only the slot was handed over, so a new connection is opened for
    // it.
    if (waiter->connection) {
        co_return Lease(this, std::move(waiter->connection));
    }
    co_return co_await openNew();
}

void Pool::release(std::unique_ptr<Connection> connection)
{
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(m_mutex);
        // A broken connection is destroyed. Its slot is freed, or it passes to a waiter as the
        // comment below says.
        if (!connection->healthy()) {
            connection.reset();
            if (m_waiters.empty()) {
                --m_open;
                return;
            }
            // The slot passes to the first waiter, which opens a fresh connection.
        }
        if (m_waiters.empty()) {
            m_idle.push_back(std::move(connection));
            return;
        }
        // Waiters are served oldest first.
        waiter = m_waiters.front();
        m_waiters.pop_front();
        waiter->served = true;
        waiter->connection = std::move(connection);
    }
    // The timer belongs to the waiter's executor; cancel it there.
    asio::post(waiter->timer.get_executor(), [waiter] { waiter->timer.cancel(); });
}

} // namespace vendimo::db
