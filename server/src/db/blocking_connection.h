#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/types.h"

struct pg_conn;

namespace vendimo::db {

// A failure of an operator command's database work, worded as one line for the operator.
class BlockingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A plain blocking libpq connection for operator commands, which run once from the command line
// outside the server's event loop. Failures are thrown as BlockingError carrying the one
// line to print. Closing the connection without "commit" rolls an open transaction back.
class BlockingConnection
{
public:
    using Rows = std::vector<std::vector<Value>>;

    explicit BlockingConnection(const std::string &dbUrl);

    // Runs one statement with bound values; its rows in text format, or BlockingError with the
    // database's first message line.
    Rows execute(const Statement &statement);

private:
    std::unique_ptr<pg_conn, void (*)(pg_conn *)> conn_;
};

} // namespace vendimo::db
