#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vendimo::storage {

// A signed address's token: an HS256 JWT with the server's secret whose `url` claim is
// "<bucket>/<name>" and whose `exp` ends it. It carries no role, so it never authenticates an
// API request; it only opens the one object it names.
std::string signObjectToken(std::string_view bucket, std::string_view name,
                            std::chrono::seconds expiresIn, std::string_view secret,
                            std::chrono::system_clock::time_point now);

enum class TokenCheck { Valid, Expired, WrongObject, Invalid };

TokenCheck checkObjectToken(std::string_view token, std::string_view bucket, std::string_view name,
                            std::string_view secret, std::chrono::system_clock::time_point now);

// The address the client appends to its storage URL: "/object/sign/<bucket>/<name>?token=…",
// deliberately not percent-encoded because the client encodes it (encodeURI) itself.
std::string signedPath(std::string_view bucket, std::string_view name, std::string_view token);

} // namespace vendimo::storage
