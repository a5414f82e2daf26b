#include "auth/operator_users.h"

#include <memory>
#include <vector>

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include "auth/passwords.h"
#include "auth/users.h"

namespace vendimo::auth {
namespace {

constexpr std::size_t kMinName = 2;
constexpr std::size_t kMaxName = 120;
constexpr std::size_t kGeneratedPasswordLength = 16;

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t characters(const std::string &text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

// Runs one statement; its rows, or OperatorError with the database's first message line.
std::vector<std::vector<db::Value>> execute(PGconn *conn, const db::Statement &statement)
{
    std::vector<const char *> values;
    for (const auto &param : statement.params) {
        values.push_back(param ? param->c_str() : nullptr);
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(conn, statement.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                     nullptr, nullptr, 0),
        &PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = PQresultErrorMessage(result.get());
        throw OperatorError("database: " + message.substr(0, message.find('\n')));
    }
    std::vector<std::vector<db::Value>> rows;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        auto &row = rows.emplace_back();
        for (int c = 0; c < PQnfields(result.get()); ++c) {
            row.push_back(PQgetisnull(result.get(), r, c) ? db::Value{} : db::Value{PQgetvalue(result.get(), r, c)});
        }
    }
    return rows;
}

} // namespace

CreatedUser createConfirmedUser(const std::string &dbUrl, const std::string &email, const std::string &name,
                                bool passwordChangeRequired)
{
    const auto normalized = normalizeEmail(email);
    if (!normalized) {
        throw OperatorError("not a valid e-mail address: \"" + email + "\"");
    }
    const auto cleanName = trimmed(name);
    if (characters(cleanName) < kMinName || characters(cleanName) > kMaxName) {
        throw OperatorError("the name must have between 2 and 120 characters");
    }
    nlohmann::json metadata = {{"name", cleanName}};
    if (passwordChangeRequired) {
        metadata["must_change_password"] = true;
    }

    CreatedUser created;
    created.email = *normalized;
    created.password = generatePassword(kGeneratedPasswordLength);
    const auto hash = hashPassword(created.password);

    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(dbUrl.c_str()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn.get());
        throw OperatorError("cannot connect to the database: " + message.substr(0, message.find('\n')));
    }
    PQsetNoticeProcessor(conn.get(), [](void *, const char *) {}, nullptr);
    const auto rows = execute(conn.get(), user_sql::createIfAbsent(created.email, hash, metadata.dump(), true));
    if (rows.empty() || !rows.front().front()) {
        throw OperatorError("a user with the e-mail " + created.email + " already exists");
    }
    created.id = *rows.front().front();
    return created;
}

} // namespace vendimo::auth
