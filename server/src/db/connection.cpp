/*
 * Drives one libpq connection in non-blocking pipeline mode from Asio coroutines. open polls the
 * connect handshake until it finishes, then switches libpq to non-blocking pipeline mode and wraps
 * the handle. pipeline queues a whole batch, preparing new statement texts while the cache has
 * room, ends it with a sync and flushes it, then reads the results back statement by statement
 * through nextResult until the sync marker arrives. flush and nextResult wait on m_socket, a
 * duplicate of libpq's socket. An I/O or protocol failure sets m_broken, which healthy reports so
 * the pool drops the connection; a database error comes back as a DbError value instead.
 */
#include "db/connection.h"

#include <stdexcept>
#include <unistd.h>

#include <boost/asio/use_awaitable.hpp>
#include <libpq-fe.h>

namespace vendimo::db {
namespace asio = boost::asio;

namespace {

// Returns an empty string when libpq has no such field, so sqlstate and message are always set.
std::string fieldText(const PGresult *result, int field)
{
    const char *text = PQresultErrorField(result, field);
    return text ? text : "";
}

// Keeps an absent field apart from an empty one, for the optional detail and hint.
std::optional<std::string> optionalField(const PGresult *result, int field)
{
    const char *text = PQresultErrorField(result, field);
    return text ? std::optional<std::string>(text) : std::nullopt;
}

errors::DbError errorOf(const PGresult *result)
{
    errors::DbError error;
    error.sqlstate = fieldText(result, PG_DIAG_SQLSTATE);
    error.message = fieldText(result, PG_DIAG_MESSAGE_PRIMARY);
    error.detail = optionalField(result, PG_DIAG_MESSAGE_DETAIL);
    error.hint = optionalField(result, PG_DIAG_MESSAGE_HINT);
    return error;
}

// Copies a result into a QueryResult: the column names, then every cell as text. A default Value
// marks SQL null, the same way a null parameter is sent.
QueryResult rowsOf(const PGresult *result)
{
    QueryResult out;
    const int columns = PQnfields(result);
    const int rows = PQntuples(result);
    out.columns.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        out.columns.emplace_back(PQfname(result, c));
    }
    out.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        auto &row = out.rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c)) {
                row.emplace_back();
            } else {
                // Copies PQgetlength bytes rather than stopping at the first NUL.
                row.emplace_back(std::string(PQgetvalue(result, r, c),
                                             static_cast<std::size_t>(PQgetlength(result, r, c))));
            }
        }
    }
    // PQcmdTuples gives the command tag's row count as text, or an empty string when the tag has
    // none. For example, "UPDATE 3" yields affected 3, while "begin" yields "" and falls back to
    // the row count, 0.
    const char *affected = PQcmdTuples(const_cast<PGresult *>(result));
    out.affected = affected && *affected ? std::stoll(affected) : rows;
    return out;
}

// The refusal for a batch with a value libpq would truncate at a NUL byte. Requests are checked
// earlier with clearer messages; this is the last guard for every caller.
std::optional<errors::DbError> nulByteRefusal(const std::vector<Statement> &statements)
{
    // The first NUL in any parameter of any statement refuses the whole batch, so nothing is sent.
    for (const auto &statement : statements) {
        for (const auto &param : statement.params) {
            if (param && param->find('\0') != std::string::npos) {
                return errors::DbError{"22021", "a value holds a NUL byte, which text cannot carry",
                                       std::nullopt, std::nullopt};
            }
        }
    }
    return std::nullopt;
}

// Lets each PGresult read during the coroutine be cleared on every path, including an exception
// thrown at a co_await.
struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

} // namespace

// m_socket owns a dup of libpq's socket, so Asio closing its descriptor leaves libpq's own socket
// open.
Connection::Connection(pg_conn *conn, asio::any_io_executor executor, StatementCacheLimits cacheLimits)
    : m_conn(conn)
    , m_socket(executor, ::dup(PQsocket(conn)))
    , m_cacheLimits(cacheLimits)
{}

Connection::~Connection()
{
    // The duplicate is closed first, with errors ignored; PQfinish then closes libpq's socket and
    // frees the handle.
    boost::system::error_code ignored;
    m_socket.close(ignored);
    PQfinish(m_conn);
}

bool Connection::healthy() const
{
    // False once a failure here set m_broken, or whenever libpq no longer reports the connection
    // as OK.
    return !m_broken && PQstatus(m_conn) == CONNECTION_OK;
}

asio::awaitable<void> Connection::waitReadable()
{
    co_await m_socket.async_wait(asio::posix::descriptor_base::wait_read, asio::use_awaitable);
}

asio::awaitable<void> Connection::waitWritable()
{
    co_await m_socket.async_wait(asio::posix::descriptor_base::wait_write, asio::use_awaitable);
}

asio::awaitable<std::unique_ptr<Connection>> Connection::open(asio::any_io_executor executor,
                                                             std::string conninfo,
                                                             StatementCacheLimits cacheLimits)
{
    // Starts a non-blocking connect; a null handle comes back only when allocation fails.
    PGconn *conn = PQconnectStart(conninfo.c_str());
    if (!conn) {
        throw std::runtime_error("out of memory opening a database connection");
    }
    if (PQstatus(conn) == CONNECTION_BAD) {
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    // The socket may change while connecting (several addresses, SSL retry), so each wait
    // watches the current one through a descriptor of its own.
    PostgresPollingStatusType poll = PGRES_POLLING_WRITING;
    while (poll != PGRES_POLLING_OK) {
        if (poll == PGRES_POLLING_FAILED) {
            std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error(message);
        }
        // The descriptor is destroyed at the end of each pass, which closes only the dup.
        asio::posix::stream_descriptor socket(executor, ::dup(PQsocket(conn)));
        try {
            co_await socket.async_wait(poll == PGRES_POLLING_READING
                                           ? asio::posix::descriptor_base::wait_read
                                           : asio::posix::descriptor_base::wait_write,
                                       asio::use_awaitable);
        } catch (...) {
            PQfinish(conn);
            throw;
        }
        poll = PQconnectPoll(conn);
    }
    // pipeline's send, flush and read loops need both non-blocking mode and pipeline mode.
    if (PQsetnonblocking(conn, 1) != 0 || PQenterPipelineMode(conn) != 1) {
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error(message);
    }
    // Uses plain new because the constructor is private.
    co_return std::unique_ptr<Connection>(new Connection(conn, std::move(executor), cacheLimits));
}

asio::awaitable<void> Connection::flush()
{
    // PQflush returns 0 once everything is sent, 1 while data is still queued, and -1 on failure.
    for (;;) {
        const int pending = PQflush(m_conn);
        if (pending == 0) {
            co_return;
        }
        if (pending < 0) {
            m_broken = true;
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
        // The server may be waiting for us to read before it accepts more input.
        co_await waitWritable();
        // Reads incoming data so that a server blocked on its own output can drain and accept
        // more.
        if (PQconsumeInput(m_conn) == 0) {
            m_broken = true;
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
    }
}

// Until the sync result arrives the connection is unusable; a failure here breaks it.
asio::awaitable<PGresult *> Connection::nextResult()
{
    // In pipeline mode PQgetResult returns a null between statements. This loop only waits until
    // the next result is complete.
    while (PQisBusy(m_conn)) {
        co_await waitReadable();
        if (PQconsumeInput(m_conn) == 0) {
            m_broken = true;
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
    }
    co_return PQgetResult(m_conn);
}

asio::awaitable<Outcome> Connection::pipeline(std::vector<Statement> statements)
{
    // Statement texts never hold values, so a few hundred shapes cover every request: each text
    // is prepared on its first use (in the same pipeline, one more result to read) and executed
    // prepared from then on, which spares PostgreSQL the parse and plan of every request.
    if (auto refusal = nulByteRefusal(statements)) {
        co_return std::move(*refusal);
    }
    // preparing[i] holds the generated name when statement i is prepared in this batch and is
    // empty otherwise. The reading loop uses it to expect the prepare's extra result.
    std::vector<std::string> preparing(statements.size());
    // Texts prepared in this pipeline count at once, so one batch cannot overrun the cache.
    std::size_t pendingCount = 0;
    std::size_t pendingBytes = 0;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const auto &statement = statements[i];
        std::vector<const char *> values;
        values.reserve(statement.params.size());
        for (const auto &param : statement.params) {
            values.push_back(param ? param->c_str() : nullptr);
        }
        const int count = static_cast<int>(values.size());
        int sent = 0;
        // A text already prepared on this connection is executed by name.
        if (auto known = m_prepared.find(statement.sql); known != m_prepared.end()) {
            sent = PQsendQueryPrepared(m_conn, known->second.c_str(), count, values.data(), nullptr, nullptr, 0);
        } else if (fitsStatementCache(statement.sql.size(), m_prepared.size() + pendingCount,
                                      m_preparedBytes + pendingBytes, m_cacheLimits)) {
            // A new text is queued as prepare plus execute, and is counted now so that later
            // statements in the same batch see the cache as fuller.
            ++pendingCount;
            pendingBytes += statement.sql.size();
            // Names come from a per-connection counter, as in "s0" and "s1", so a name is never
            // reused on this connection.
            preparing[i] = "s" + std::to_string(m_nextName++);
            // If sending the prepare fails, the execute is not queued and sent stays 0.
            sent = PQsendPrepare(m_conn, preparing[i].c_str(), statement.sql.c_str(), count, nullptr) == 1
                       ? PQsendQueryPrepared(m_conn, preparing[i].c_str(), count, values.data(), nullptr, nullptr, 0)
                       : 0;
        } else {
            // With the cache full, the text goes unprepared with its values bound, and the server
            // parses and plans it each time.
            sent = PQsendQueryParams(m_conn, statement.sql.c_str(), count, nullptr, values.data(), nullptr,
                                     nullptr, 0);
        }
        // A half-queued pipeline cannot be taken back, so the connection is marked broken.
        if (sent != 1) {
            m_broken = true;
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
    }
    // The sync ends the implicit transaction and marks where reading stops.
    if (PQpipelineSync(m_conn) != 1) {
        m_broken = true;
        throw std::runtime_error(PQerrorMessage(m_conn));
    }
    try {
        co_await flush();
    } catch (...) {
        m_broken = true;
        throw;
    }

    std::vector<QueryResult> results;
    std::optional<errors::DbError> firstError;
    try {
        for (std::size_t i = 0; i < statements.size(); ++i) {
            // A statement prepared in this batch first yields the prepare's own result and its
            // null, then the execute's.
            if (!preparing[i].empty()) {
                // The prepare's own result and null; the name is used again only if it succeeded.
                bool prepared = false;
                for (;;) {
                    ResultPtr result(co_await nextResult());
                    if (!result) {
                        break;
                    }
                    const auto status = PQresultStatus(result.get());
                    prepared = status == PGRES_COMMAND_OK;
                    // When a prepare fails, its execute only reports PIPELINE_ABORTED, so the real
                    // error is taken from the prepare.
                    if (status == PGRES_FATAL_ERROR && !firstError) {
                        firstError = errorOf(result.get());
                    }
                }
                // Two equal new texts in one batch each get a name, for example s4 and s5. Only
                // the first insertion succeeds, so their bytes are counted once and s5 is never
                // used again.
                if (prepared && m_prepared.emplace(statements[i].sql, preparing[i]).second) {
                    m_preparedBytes += statements[i].sql.size();
                }
            }
            // Each statement yields its result(s) followed by a null.
            for (;;) {
                ResultPtr result(co_await nextResult());
                if (!result) {
                    break;
                }
                switch (PQresultStatus(result.get())) {
                case PGRES_TUPLES_OK:
                case PGRES_COMMAND_OK:
                    // Each statement that succeeds adds its result in order, so on success there
                    // is one result per statement.
                    results.push_back(rowsOf(result.get()));
                    break;
                // The server skips statements after an error and they add nothing. That is
                // harmless, because an error replaces all the results.
                case PGRES_PIPELINE_ABORTED:
                    break;
                case PGRES_FATAL_ERROR:
                case PGRES_NONFATAL_ERROR:
                case PGRES_BAD_RESPONSE:
                    if (!firstError) {
                        firstError = errorOf(result.get());
                    }
                    break;
                default:
                    break;
                }
            }
        }
        // Drains the remaining results and nulls up to the sync marker. A null while libpq reports
        // the connection lost means the marker will never come.
        for (;;) {
            ResultPtr result(co_await nextResult());
            if (result && PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) {
                break;
            }
            if (!result && PQstatus(m_conn) != CONNECTION_OK) {
                m_broken = true;
                throw std::runtime_error(PQerrorMessage(m_conn));
            }
        }
    } catch (...) {
        // Results left unread would reach the next user of this connection, so any throw while
        // reading breaks it.
        m_broken = true;
        throw;
    }
    // The first error is returned in place of the results, and the results read so far are
    // discarded.
    if (firstError) {
        // A table changed under a prepared `select *`: PostgreSQL refuses to run the old plan
        // ("cached plan must not change result type"). A fresh connection prepares anew.
        if (firstError->sqlstate == "0A000" && !m_prepared.empty()) {
            m_broken = true;
        }
        co_return *firstError;
    }
    co_return results;
}

} // namespace vendimo::db
