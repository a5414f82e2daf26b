/*
 * Turns PostgreSQL errors and the server's own failures into PostgREST-shaped ApiError values, and
 * writes error bodies as JSON text. statusForSqlState picks an HTTP status from a SQLSTATE by
 * testing exact codes first, then class prefixes, and falls back to 400. fromDbError copies the
 * database's fields across with that status. All three body builders go through one dump helper.
 * Each named constructor fixes one code and its status, so callers supply only the text.
 */
#include "errors/errors.h"

#include <nlohmann/json.hpp>

namespace vendimo::errors {
namespace {

// Absent text becomes JSON null rather than a missing key, so "details" and "hint" are always
// present in a PostgREST body.
nlohmann::json optionalText(const std::optional<std::string> &text)
{
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

std::string dump(const nlohmann::json &json)
{
    // Compact output (indent -1) with no ASCII escaping. Invalid UTF-8 is replaced instead of
    // throwing, because messages carry database or request text that may hold any bytes.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

int statusForSqlState(std::string_view s, bool anonymous)
{
    // A code that is not exactly five characters, including an empty one, cannot be judged by
    // class, so it is treated as a server fault.
    if (s.size() != 5) {
        return 500;
    }
    // Exact codes must come before the class tests. Otherwise "25006" would fall into class "25"
    // and give 500, and "P0001" into class "P0" and give 500.
    if (s == "23503" || s == "23505") return 409;
    if (s == "25006") return 405;
    if (s == "42501") return anonymous ? 401 : 403;
    if (s == "42P01" || s == "42883") return 404;
    if (s == "P0001") return 400;
    // The status is carried in the last three characters. "PT402" gives 402. "PTabc" makes atoi
    // return 0 and gives 500, and so does "PT099", which is out of range.
    if (s.starts_with("PT")) {
        const int status = std::atoi(std::string(s.substr(2)).c_str());
        return status >= 100 && status <= 599 ? status : 500;
    }
    // Classes "08" and "53" give 503. "53400" is excluded here so that the next line can map it to
    // 500.
    if (s.starts_with("08") || (s.starts_with("53") && s != "53400")) return 503;
    if (s == "53400" || s == "42P17") return 500;
    static constexpr std::string_view kServerClasses[] = {"40", "54", "55", "57", "58", "09", "25",
                                                          "2D", "38", "39", "3B", "F0", "HV", "P0",
                                                          "XX"};
    for (auto prefix : kServerClasses) {
        if (s.starts_with(prefix)) return 500;
    }
    // Everything not matched so far, for example "22001", ends at 400.
    if (s.starts_with("0L") || s.starts_with("0P") || s.starts_with("28")) return 403;
    return 400;
}

ApiError fromDbError(const DbError &error, bool anonymous)
{
    // The SQLSTATE itself becomes the code, so the client sees the database's own code, and the
    // database's detail becomes details.
    return ApiError{statusForSqlState(error.sqlstate, anonymous), error.sqlstate, error.message,
                    error.detail, error.hint};
}

std::string postgrestBody(const ApiError &error)
{
    // Text details are wrapped as a JSON string, or null when absent, and passed to the structured
    // overload.
    return postgrestBody(error, optionalText(error.details));
}

std::string postgrestBody(const ApiError &error, const nlohmann::json &details)
{
    return dump({{"code", error.code},
                 {"details", details},
                 {"hint", optionalText(error.hint)},
                 {"message", error.message}});
}

std::string authBody(int status, std::string_view code, std::string_view message)
{
    // The same code and message are written under two keys each. Here status is a JSON number,
    // unlike storageBody.
    return dump({{"code", code},
                 {"error_code", code},
                 {"msg", message},
                 {"message", message},
                 {"status", status}});
}

std::string storageBody(int status, std::string_view error, std::string_view message)
{
    // statusCode is written as a string: 413 becomes "413".
    return dump({{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

ApiError connectionError(int status, std::string message)
{
    // Every connection-level failure shares PGRST000; only the status and message tell them apart.
    return ApiError{status, "PGRST000", std::move(message), std::nullopt, std::nullopt};
}

ApiError unavailable(std::string message)
{
    return ApiError{503, "PGRST001", std::move(message), std::nullopt, std::nullopt};
}

ApiError schemaCacheNotLoaded()
{
    return ApiError{503, "PGRST002", "Could not query the database for the schema cache. Retrying.",
                    std::nullopt, std::nullopt};
}

ApiError poolTimeout()
{
    return ApiError{504, "PGRST003", "Timed out acquiring connection from connection pool.",
                    std::nullopt, std::nullopt};
}

ApiError badQuery(std::string message, std::optional<std::string> details)
{
    return ApiError{400, "PGRST100", std::move(message), std::move(details), std::nullopt};
}

ApiError functionMethodNotAllowed()
{
    return ApiError{405, "PGRST101", "Only GET, HEAD and POST are allowed for functions",
                    std::nullopt, std::nullopt};
}

ApiError badBody(std::string message)
{
    return ApiError{400, "PGRST102", std::move(message), std::nullopt, std::nullopt};
}

ApiError invalidSchema(const std::string &schema, const std::string &exposed)
{
    return ApiError{406, "PGRST106", "Invalid schema: " + schema, std::nullopt,
                    "Only the following schemas are exposed: " + exposed};
}

ApiError unacceptableMediaType(std::string_view accept)
{
    return ApiError{406, "PGRST107", "None of these media types are available: " + std::string(accept),
                    std::nullopt, std::nullopt};
}

ApiError notEmbedded(const std::string &name)
{
    return ApiError{400, "PGRST108", "'" + name + "' is not an embedded resource in this request",
                    std::nullopt,
                    "Verify that '" + name + "' is included in the 'select' query parameter."};
}

ApiError notSingular(std::int64_t rows)
{
    return ApiError{406, "PGRST116", "Cannot coerce the result to a single JSON object",
                    "The result contains " + std::to_string(rows) + " rows", std::nullopt};
}

ApiError unsupportedMethod(std::string_view method)
{
    return ApiError{405, "PGRST117", "Unsupported HTTP method: " + std::string(method), std::nullopt,
                    std::nullopt};
}

ApiError notFound()
{
    return ApiError{404, "PGRST125", "Invalid path specified in request URL", std::nullopt,
                    std::nullopt};
}

ApiError bodyTooLarge()
{
    return ApiError{413, "PGRST413", "Request body too large", std::nullopt, std::nullopt};
}

ApiError noRelationship(std::string message, std::string details)
{
    return ApiError{400, "PGRST200", std::move(message), std::move(details), std::nullopt};
}

ApiError ambiguousRelationship(std::string message, std::string hint)
{
    // 300 signals that several relationships matched and the client must choose.
    return ApiError{300, "PGRST201", std::move(message), std::nullopt, std::move(hint)};
}

ApiError functionNotFound(std::string message, std::string details)
{
    return ApiError{404, "PGRST202", std::move(message), std::move(details), std::nullopt};
}

ApiError ambiguousFunction(const std::string &candidates)
{
    return ApiError{300, "PGRST203",
                    "Could not choose the best candidate function between: " + candidates,
                    std::nullopt,
                    "Try renaming the parameters or the function itself in the database "
                    "so function overloading can be resolved"};
}

ApiError unknownColumn(const std::string &table, const std::string &column)
{
    return ApiError{400, "PGRST204",
                    "Could not find the '" + column + "' column of '" + table + "' in the schema cache",
                    std::nullopt, std::nullopt};
}

ApiError tableNotFound(const std::string &qualifiedName)
{
    return ApiError{404, "PGRST205",
                    "Could not find the table '" + qualifiedName + "' in the schema cache",
                    std::nullopt, std::nullopt};
}

ApiError invalidJwt(std::string message)
{
    return ApiError{401, "PGRST301", std::move(message), std::nullopt, std::nullopt};
}

ApiError missingApiKey()
{
    // Shares PGRST301 with invalidJwt; the two differ only in message and hint.
    return ApiError{401, "PGRST301", "No API key found in request", std::nullopt,
                    "No `apikey` request header or url param was found."};
}

} // namespace vendimo::errors
