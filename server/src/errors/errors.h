#pragma once

#include <cstdint>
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

// Every ApiError the server raises itself, one constructor per PostgREST code, so a code and its
// status are written once. Grouped as PostgREST groups them: connection (PGRST0xx), request
// (PGRST1xx), schema cache (PGRST2xx), token (PGRST3xx).

// PGRST000 with the status of what went wrong on the connection (400, 431, 500, 503).
ApiError connectionError(int status, std::string message);
ApiError unavailable(std::string message);  // PGRST001
ApiError schemaCacheNotLoaded();            // PGRST002
ApiError poolTimeout();                     // PGRST003

ApiError badQuery(std::string message, std::optional<std::string> details = std::nullopt); // PGRST100
ApiError functionMethodNotAllowed();                                 // PGRST101
ApiError badBody(std::string message);                               // PGRST102
ApiError invalidSchema(const std::string &schema, const std::string &exposed); // PGRST106
ApiError unacceptableMediaType(std::string_view accept);             // PGRST107
ApiError notEmbedded(const std::string &name);                       // PGRST108
ApiError notSingular(std::int64_t rows);                             // PGRST116
ApiError unsupportedMethod(std::string_view method);                 // PGRST117
ApiError notFound();                                                 // PGRST125
ApiError bodyTooLarge();                                             // PGRST413

ApiError noRelationship(std::string message, std::string details);   // PGRST200
ApiError ambiguousRelationship(std::string message, std::string hint); // PGRST201
ApiError functionNotFound(std::string message, std::string details); // PGRST202
ApiError ambiguousFunction(const std::string &candidates);           // PGRST203
ApiError unknownColumn(const std::string &table, const std::string &column); // PGRST204
ApiError tableNotFound(const std::string &qualifiedName);            // PGRST205

ApiError invalidJwt(std::string message); // PGRST301
ApiError missingApiKey();                 // PGRST301

} // namespace vendimo::errors
