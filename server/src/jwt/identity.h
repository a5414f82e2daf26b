#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "errors/errors.h"

namespace vendimo::jwt {

// The caller of a request, as its token says.
struct Identity
{
    std::string role;          // anon, authenticated or service_role
    nlohmann::json claims;
    std::string claimsJson;

    std::optional<std::string> userId() const;
};

// Authenticates a request from its `apikey` and `Authorization` headers. The bearer token, when
// present, decides who the caller is; otherwise the key does. The key itself must always be one
// this server signed. A bad or expired token is refused (401), never downgraded to anonymous.
std::variant<Identity, errors::ApiError> authenticate(std::optional<std::string_view> apikey,
                                                      std::optional<std::string_view> authorization,
                                                      std::string_view secret,
                                                      std::chrono::system_clock::time_point now);

// True for the canonical text form of a UUID, in either case (what a token's `sub` and
// `session_id` must be before they go into a uuid parameter).
bool isUuid(std::string_view text);

// The token of an `Authorization: Bearer <token>` header, if it has that form.
std::optional<std::string_view> bearerToken(std::optional<std::string_view> authorization);

} // namespace vendimo::jwt
