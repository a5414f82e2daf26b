/*
 * Shared helpers for storage handlers: a 200 JSON response, and a request body kept only when it
 * is a JSON object.
 */
#include "storage/handler_support.h"

#include "http/json_body.h"

namespace vendimo::storage {

http::Response ok(unsigned version, std::string body)
{
    return http::jsonResponse(version, 200, std::move(body));
}

std::optional<nlohmann::json> jsonBody(const http::Request &request)
{
    auto parsed = http::parseClientJson(request.body());
    // Anything that is not a JSON object, such as an array or a number, gives nothing.
    if (!parsed.value || !parsed.value->is_object()) {
        return std::nullopt;
    }
    return std::move(parsed.value);
}

} // namespace vendimo::storage
