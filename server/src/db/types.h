#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "errors/errors.h"

namespace vendimo::db {

using Value = std::optional<std::string>;

// One parameterised statement: the text never holds a value, every value is in `params`.
struct Statement
{
    std::string sql;
    std::vector<Value> params;
};

// Rows in PostgreSQL's text format.
struct QueryResult
{
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
    std::int64_t affected = 0;

    bool empty() const { return rows.empty(); }
    // The first column of the first row, or nothing.
    Value scalar() const { return rows.empty() || rows.front().empty() ? Value{} : rows.front().front(); }
};

// How much statement text one connection keeps prepared. Each prepared statement holds its plan
// in the PostgreSQL backend for the connection's life, so the cache is bounded in bytes as well
// as in count, and a very long text (rarely run twice) is never kept.
struct StatementCacheLimits
{
    std::size_t maxBytes = 2 * 1024 * 1024;
    std::size_t maxStatementBytes = 32 * 1024;
    std::size_t maxStatements = 512;
};

// Whether a statement text of `textBytes` may join a cache already holding `cachedStatements`
// texts of `cachedBytes` in all.
inline bool fitsStatementCache(std::size_t textBytes, std::size_t cachedStatements,
                               std::size_t cachedBytes, const StatementCacheLimits &limits)
{
    return textBytes <= limits.maxStatementBytes && cachedStatements < limits.maxStatements
           && cachedBytes <= limits.maxBytes && textBytes <= limits.maxBytes - cachedBytes;
}

using Outcome = std::variant<std::vector<QueryResult>, errors::DbError>;

// A batch of one statement. Built by a function, not as a braced list inside a co_await
// expression, which GCC 12 miscompiles.
inline std::vector<Statement> one(Statement statement)
{
    std::vector<Statement> statements;
    statements.push_back(std::move(statement));
    return statements;
}

inline bool failed(const Outcome &outcome)
{
    return std::holds_alternative<errors::DbError>(outcome);
}

} // namespace vendimo::db
