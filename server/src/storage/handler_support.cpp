#include "storage/handler_support.h"

namespace vendimo::storage {

http::Response ok(unsigned version, std::string body)
{
    return http::jsonResponse(version, 200, std::move(body));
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
