#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace vendimo::jwt {

std::string base64UrlEncode(std::string_view bytes);
// Returns false when `text` is not unpadded base64url.
bool base64UrlDecode(std::string_view text, std::string &out);

// Signs `claims` as an HS256 JSON Web Token.
std::string signHs256(const nlohmann::json &claims, std::string_view secret);

enum class VerifyError { Malformed, UnsupportedAlgorithm, BadSignature, Expired };

// Why a token was refused, in the words PostgREST uses for it.
std::string describe(VerifyError error);

// Verifies an HS256 token: the header must name HS256 (never "none" or another algorithm), the
// signature must match in constant time, and `exp`, when present, must lie in the future.
std::variant<nlohmann::json, VerifyError> verifyHs256(std::string_view token, std::string_view secret,
                                                     std::chrono::system_clock::time_point now);

} // namespace vendimo::jwt
