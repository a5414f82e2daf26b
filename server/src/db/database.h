#pragma once

#include <utility>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include "db/pool.h"
#include "db/types.h"
#include "errors/errors.h"

namespace vendimo::db {

// Who a statement runs as: the database role taken from the token, and the token's claims,
// which auth.uid() and auth.jwt() read inside the transaction.
struct RequestRole
{
    std::string role;
    std::string claimsJson;
};

// Decides, after the statements ran, whether their transaction may commit. An error rolls it back
// and becomes the response.
using CommitCheck = std::function<std::optional<errors::ApiError>(const std::vector<QueryResult> &)>;

// What a request's transaction produced: the statements' results, or the error to answer with.
using RequestOutcome = std::variant<std::vector<QueryResult>, errors::ApiError>;

// Runs a request's statements in one transaction that first takes the caller's role, claims and
// the shop's time zone: all of it in one pipeline, so one round trip.
class Database
{
public:
    Database(boost::asio::io_context &io, std::string conninfo, int poolSize,
             std::chrono::milliseconds poolTimeout, std::string timeZone,
             std::chrono::milliseconds statementTimeout, StatementCacheLimits cacheLimits = {});

    boost::asio::awaitable<RequestOutcome> runAs(RequestRole role, std::vector<Statement> statements,
                                                 CommitCheck check = {});

    // Runs as the server's own database user, for the authentication and storage services.
    boost::asio::awaitable<Outcome> run(std::vector<Statement> statements);

private:
    Statement settingsStatement(const RequestRole &role) const;

    Pool m_pool;
    const std::string m_timezone;
    const std::string m_statementTimeout;
};

} // namespace vendimo::db
