#pragma once

#include <vector>

#include "db/types.h"

namespace vendimo::sql {

// The statements of one request and how their results are read.
struct Query
{
    enum class Result {
        Rows,    // the last statement yields one row: total (or null), rows on this page, body
        Command, // the statements' affected row counts add up to the answer
        Discard, // nothing to read (a void function)
    };
    std::vector<db::Statement> statements;
    Result result = Result::Rows;
};

} // namespace vendimo::sql
