#pragma once

#include <utility>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include "db/connection.h"

namespace vendimo::db {

// Raised when no connection became free within the pool's time-out.
class PoolTimeout : public std::runtime_error
{
public:
    PoolTimeout()
        : std::runtime_error("timed out waiting for a database connection")
    {}
};

class Pool;

// A connection borrowed from the pool; it goes back (or is dropped if broken) on destruction.
class Lease
{
public:
    Lease(Pool *pool, std::unique_ptr<Connection> connection);
    Lease(Lease &&other) noexcept;
    Lease &operator=(Lease &&) = delete;
    ~Lease();

    Connection &operator*() const { return *m_connection; }
    Connection *operator->() const { return m_connection.get(); }

private:
    Pool *m_pool;
    std::unique_ptr<Connection> m_connection;
};

// A bounded set of database connections shared by all I/O threads. Waiting for a connection
// suspends the request's coroutine, never an I/O thread.
class Pool
{
public:
    Pool(boost::asio::io_context &io, std::string conninfo, int size,
         std::chrono::milliseconds acquireTimeout, StatementCacheLimits cacheLimits = {});
    ~Pool();

    // Throws PoolTimeout, or std::runtime_error when a new connection cannot be opened.
    boost::asio::awaitable<Lease> acquire();

private:
    friend class Lease;
    struct Waiter;

    void release(std::unique_ptr<Connection> connection);
    boost::asio::awaitable<Lease> openNew();

    boost::asio::io_context &m_io;
    const std::string m_conninfo;
    const int m_size;
    const std::chrono::milliseconds m_acquireTimeout;
    const StatementCacheLimits m_cacheLimits;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::deque<std::shared_ptr<Waiter>> m_waiters;
    int m_open = 0;
};

} // namespace vendimo::db
