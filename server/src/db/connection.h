#pragma once

#include <utility>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "db/types.h"

struct pg_conn;
struct pg_result;

namespace vendimo::db {

// One libpq connection driven without blocking: the socket is watched by Asio and every batch of
// statements goes out as one pipeline, so a request costs one round trip to the database.
class Connection
{
public:
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Connects asynchronously; throws std::runtime_error with libpq's message on failure.
    static boost::asio::awaitable<std::unique_ptr<Connection>> open(boost::asio::any_io_executor executor,
                                                                    std::string conninfo,
                                                                    StatementCacheLimits cacheLimits = {});

    // Runs the statements in one pipeline ending in a sync: they share one implicit transaction
    // unless they hold their own BEGIN/COMMIT. Returns the results of every statement, or the
    // first error (after which the rest of the pipeline was skipped by the server). A value
    // holding a NUL byte is refused before anything is sent: libpq would cut it there.
    boost::asio::awaitable<Outcome> pipeline(std::vector<Statement> statements);

    // False once the connection broke; the pool then drops it.
    bool healthy() const;

private:
    Connection(pg_conn *conn, boost::asio::any_io_executor executor, StatementCacheLimits cacheLimits);

    boost::asio::awaitable<void> waitReadable();
    boost::asio::awaitable<void> waitWritable();
    boost::asio::awaitable<void> flush();
    boost::asio::awaitable<pg_result *> nextResult();

    pg_conn *m_conn;
    boost::asio::posix::stream_descriptor m_socket;
    bool m_broken = false;
    // Statement text -> name of the statement prepared on this connection.
    std::unordered_map<std::string, std::string> m_prepared;
    std::size_t m_preparedBytes = 0;
    const StatementCacheLimits m_cacheLimits;
    unsigned long m_nextName = 0;
};

} // namespace vendimo::db
