/*
 * Runs request batches on pooled connections. runAs puts a settings statement in front of the
 * statements, plus a begin when a commit check is given, and sends them all as one pipeline on a
 * leased connection. It turns pool, connection and database failures into API errors. With a
 * check, the transaction stays open after that pipeline so the check can look at the results, and
 * a second pipeline on the same lease then commits or rolls back. run sends statements unchanged
 * as the server's own user and lets exceptions through.
 */
#include "db/database.h"

#include "log/logger.h"

namespace vendimo::db {
namespace asio = boost::asio;

namespace {

// Kept out of the coroutines: GCC 12 miscompiles brace-initialised lists inside them.
void logFailure(const char *event, const std::exception &e)
{
    log::error(event, {{"error", e.what()}});
}

} // namespace

Database::Database(asio::io_context &io, std::string conninfo, int poolSize,
                   std::chrono::milliseconds poolTimeout, std::string timeZone,
                   std::chrono::milliseconds statementTimeout, StatementCacheLimits cacheLimits)
    : m_pool(io, std::move(conninfo), poolSize, poolTimeout, cacheLimits)
    , m_timezone(std::move(timeZone))
    , m_statementTimeout(std::to_string(statementTimeout.count()))
{}

Statement Database::settingsStatement(const RequestRole &role) const
{
    // The third argument, true, makes each setting local to the transaction, so the role and
    // claims end with it and never carry over to the next request on the connection.
    return Statement{"select set_config('role', $1, true), set_config('request.jwt.claims', $2, true),"
                     " set_config('timezone', $3, true), set_config('statement_timeout', $4, true)",
                     {role.role, role.claimsJson, m_timezone, m_statementTimeout}};
}

asio::awaitable<RequestOutcome> Database::runAs(RequestRole role, std::vector<Statement> statements,
                                                CommitCheck check)
{
    const bool anonymous = role.role == "anon";
    std::vector<Statement> batch;
    batch.reserve(statements.size() + 2);
    // Without a check, the pipeline's implicit transaction commits at the sync. With a check, an
    // explicit begin keeps the transaction open past the sync until the check has run.
    if (check) {
        batch.push_back(Statement{"begin", {}});
    }
    batch.push_back(settingsStatement(role));
    for (auto &statement : statements) {
        batch.push_back(std::move(statement));
    }

    std::optional<Lease> lease;
    try {
        // The lease lives until the coroutine returns, so the rollback or commit runs on the same
        // connection.
        lease.emplace(co_await m_pool.acquire());
    } catch (const PoolTimeout &) {
        co_return errors::poolTimeout();
    } catch (const std::exception &e) {
        logFailure("db.connect_failed", e);
        co_return errors::unavailable("Database connection failed");
    }

    Outcome outcome;
    try {
        outcome = co_await (*lease)->pipeline(std::move(batch));
    } catch (const std::exception &e) {
        logFailure("db.connection_lost", e);
        co_return errors::unavailable("Database connection lost");
    }
    if (auto *error = std::get_if<errors::DbError>(&outcome)) {
        if (check) {
            // After an explicit begin, the failed transaction stays open on the connection and
            // must be rolled back before the lease goes back. The rollback's own outcome is
            // ignored.
            auto rollback = one(Statement{"rollback", {}});
            co_await (*lease)->pipeline(std::move(rollback));
        }
        co_return errors::fromDbError(*error, anonymous);
    }
    auto results = std::move(std::get<std::vector<QueryResult>>(outcome));
    // Drops the begin and settings results so that the caller's results line up with its
    // statements. For example, a check with 3 statements gives 5 results and keeps the last 3.
    results.erase(results.begin(), results.begin() + (check ? 2 : 1));
    if (check) {
        auto refusal = check(results);
        auto end = one(Statement{refusal ? "rollback" : "commit", {}});
        auto ended = co_await (*lease)->pipeline(std::move(end));
        if (refusal) {
            co_return *refusal;
        }
        if (auto *error = std::get_if<errors::DbError>(&ended)) {
            co_return errors::fromDbError(*error, anonymous);
        }
    }
    co_return results;
}

asio::awaitable<Outcome> Database::run(std::vector<Statement> statements)
{
    // A PoolTimeout or connection failure here propagates as an exception rather than an API
    // error.
    auto lease = co_await m_pool.acquire();
    co_return co_await lease->pipeline(std::move(statements));
}

} // namespace vendimo::db
