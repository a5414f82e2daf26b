#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vendimo::auth {

// Initialises libsodium once; every other function here needs it. Throws when it cannot.
void initCrypto();

// `bytes` random bytes as unpadded base64url (32 bytes give 43 characters).
std::string randomToken(std::size_t bytes);

// SHA-256 of `text`, as unpadded base64url: how refresh tokens, link tokens and authorization
// codes are stored (they carry enough entropy that a plain digest cannot be reversed).
std::string digest(std::string_view text);

// HMAC-SHA-256 of `message` under `key`, as unpadded base64url.
std::string keyedDigest(std::string_view key, std::string_view message);

// Equality that takes the same time wherever the texts differ (the length may show).
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace vendimo::auth
