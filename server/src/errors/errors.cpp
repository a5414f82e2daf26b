#include "errors/errors.h"

#include <nlohmann/json.hpp>

namespace vendimo::errors {
namespace {

nlohmann::json optionalText(const std::optional<std::string> &text)
{
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

std::string dump(const nlohmann::json &json)
{
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

int statusForSqlState(std::string_view s, bool anonymous)
{
    if (s.size() != 5) {
        return 500;
    }
    if (s == "23503" || s == "23505") return 409;
    if (s == "25006") return 405;
    if (s == "42501") return anonymous ? 401 : 403;
    if (s == "42P01" || s == "42883") return 404;
    if (s == "P0001") return 400;
    if (s.starts_with("PT")) {
        const int status = std::atoi(std::string(s.substr(2)).c_str());
        return status >= 100 && status <= 599 ? status : 500;
    }
    if (s.starts_with("08") || (s.starts_with("53") && s != "53400")) return 503;
    if (s == "53400" || s == "42P17") return 500;
    static constexpr std::string_view kServerClasses[] = {"40", "54", "55", "57", "58", "09", "25",
                                                          "2D", "38", "39", "3B", "F0", "HV", "P0",
                                                          "XX"};
    for (auto prefix : kServerClasses) {
        if (s.starts_with(prefix)) return 500;
    }
    if (s.starts_with("0L") || s.starts_with("0P") || s.starts_with("28")) return 403;
    return 400;
}

ApiError fromDbError(const DbError &error, bool anonymous)
{
    return ApiError{statusForSqlState(error.sqlstate, anonymous), error.sqlstate, error.message,
                    error.detail, error.hint};
}

std::string postgrestBody(const ApiError &error)
{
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
    return dump({{"code", code},
                 {"error_code", code},
                 {"msg", message},
                 {"message", message},
                 {"status", status}});
}

std::string storageBody(int status, std::string_view error, std::string_view message)
{
    return dump({{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

ApiError invalidJwt(std::string message)
{
    return ApiError{401, "PGRST301", std::move(message), std::nullopt, std::nullopt};
}

ApiError badQuery(std::string message, std::optional<std::string> details)
{
    return ApiError{400, "PGRST100", std::move(message), std::move(details), std::nullopt};
}

ApiError badBody(std::string message)
{
    return ApiError{400, "PGRST102", std::move(message), std::nullopt, std::nullopt};
}

ApiError poolTimeout()
{
    return ApiError{504, "PGRST003", "Timed out acquiring connection from connection pool.",
                    std::nullopt, std::nullopt};
}

ApiError unavailable(std::string message)
{
    return ApiError{503, "PGRST001", std::move(message), std::nullopt, std::nullopt};
}

ApiError notFound()
{
    return ApiError{404, "PGRST125", "Invalid path specified in request URL", std::nullopt,
                    std::nullopt};
}

} // namespace vendimo::errors
