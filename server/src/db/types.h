#pragma once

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
