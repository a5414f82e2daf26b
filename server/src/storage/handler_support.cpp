#include "storage/handler_support.h"

namespace vendimo::storage {

db::RequestRole roleOf(const jwt::Identity &caller)
{
    return db::RequestRole{caller.role, caller.claimsJson};
}

std::vector<db::Statement> one(db::Statement statement)
{
    std::vector<db::Statement> statements;
    statements.push_back(std::move(statement));
    return statements;
}

http::Response ok(unsigned version, std::string body)
{
    return http::jsonResponse(version, 200, std::move(body));
}

http::Response refuse(unsigned version, const StorageError &error)
{
    return errorResponse(version, error);
}

http::Response refuse(unsigned version, const errors::ApiError &error)
{
    return errorResponse(version, fromApiError(error));
}

http::Response refuse(unsigned version, const errors::DbError &error)
{
    return errorResponse(version, fromApiError(errors::fromDbError(error, false)));
}

std::optional<nlohmann::json> jsonBody(const http::Request &request)
{
    auto parsed = nlohmann::json::parse(request.body(), nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace vendimo::storage
