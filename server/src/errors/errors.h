#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vendimo::errors {

// An error of the table and procedure interface, in PostgREST's shape.
struct ApiError
{
    int status = 500;
    std::string code;
    std::string message;
    std::optional<std::string> details;
    std::optional<std::string> hint;
};

// A PostgreSQL error as the database reported it.
struct DbError
{
    std::string sqlstate;
    std::string message;
    std::optional<std::string> detail;
    std::optional<std::string> hint;
};

// HTTP status for a database error, as PostgREST maps SQLSTATE classes. `anonymous` matters for
// insufficient privilege: 401 for a caller without a session, 403 otherwise.
int statusForSqlState(std::string_view sqlstate, bool anonymous);

ApiError fromDbError(const DbError &error, bool anonymous);

// The JSON body of an ApiError: {"code","details","hint","message"}.
std::string postgrestBody(const ApiError &error);
// The same body with structured `details` (JSON) in place of the error's text.
std::string postgrestBody(const ApiError &error, const nlohmann::json &details);

// The JSON body of an authentication error: both `code` and `error_code`, `msg` and `message`,
// because clients read either depending on their API version.
std::string authBody(int status, std::string_view code, std::string_view message);

// The JSON body of a storage error: {"statusCode","error","message"}.
std::string storageBody(int status, std::string_view error, std::string_view message);

// Common ApiErrors of the request pipeline.
ApiError invalidJwt(std::string message);
ApiError badQuery(std::string message, std::optional<std::string> details = std::nullopt);
ApiError badBody(std::string message);
ApiError poolTimeout();
ApiError unavailable(std::string message);
ApiError notFound();

} // namespace vendimo::errors
