/*
 * Wraps one libpq connection for synchronous use. The constructor connects at once and throws when
 * it cannot. execute sends a Statement with text parameters and returns every row as text values,
 * keeping null apart from an empty string. Failures surface as BlockingError carrying only the
 * first line of libpq's message.
 */
#include "db/blocking_connection.h"

#include <libpq-fe.h>


namespace vendimo::db {
namespace {

std::string firstLine(const std::string &message)
{
    // When the message has no newline, find returns npos and the whole message is kept.
    return message.substr(0, message.find('\n'));
}

} // namespace

BlockingConnection::BlockingConnection(const std::string &dbUrl)
    : conn_(PQconnectdb(dbUrl.c_str()), &PQfinish)
{
    if (PQstatus(conn_.get()) != CONNECTION_OK) {
        throw BlockingError("cannot connect to the database: "
                                  + firstLine(PQerrorMessage(conn_.get())));
    }
    // Notices (e.g. from "create ... if not exists") would only clutter the command's output.
    PQsetNoticeProcessor(
        conn_.get(), [](void *, const char *) {}, nullptr);
}

BlockingConnection::Rows BlockingConnection::execute(const Statement &statement)
{
    // The pointers borrow from statement.params and stay valid for the call. A nullptr is sent as
    // SQL null.
    std::vector<const char *> values;
    for (const auto &param : statement.params) {
        values.push_back(param ? param->c_str() : nullptr);
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(conn_.get(), statement.sql.c_str(), static_cast<int>(values.size()), nullptr,
                     values.data(), nullptr, nullptr, 0),
        &PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw BlockingError("database: " + firstLine(PQresultErrorMessage(result.get())));
    }
    Rows rows;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        auto &row = rows.emplace_back();
        for (int c = 0; c < PQnfields(result.get()); ++c) {
            // PQgetvalue returns "" for null, so PQgetisnull decides between an empty Value and a
            // string.
            row.push_back(PQgetisnull(result.get(), r, c) ? Value{}
                                                          : Value{PQgetvalue(result.get(), r, c)});
        }
    }
    return rows;
}

} // namespace vendimo::db
