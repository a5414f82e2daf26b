/*
 * Wraps libsodium for random tokens, SHA-256, HMAC-SHA-256 and constant-time comparison, and
 * returns digests as unpadded base64url text. initCrypto must have run before any of the other
 * functions.
 */
#include "auth/secrets.h"

#include <mutex>
#include <stdexcept>

#include <sodium.h>

#include "jwt/jwt.h"

namespace vendimo::auth {
namespace {

std::string_view asText(const unsigned char *bytes, std::size_t size)
{
    return {reinterpret_cast<const char *>(bytes), size};
}

const unsigned char *asBytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

} // namespace

void initCrypto()
{
    static std::once_flag once;
    // If sodium_init fails, the exception leaves call_once without setting the flag, so a later
    // call tries again.
    std::call_once(once, [] {
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not be initialised");
        }
    });
}

std::string randomToken(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    auto token = jwt::base64UrlEncode(raw);
    // Only the raw random bytes are wiped here. The encoded token is returned to the caller.
    sodium_memzero(raw.data(), raw.size());
    return token;
}

std::string digest(std::string_view text)
{
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, asBytes(text), text.size());
    return jwt::base64UrlEncode(asText(out, sizeof out));
}

std::string keyedDigest(std::string_view key, std::string_view message)
{
    crypto_auth_hmacsha256_state state;
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&state, asBytes(key), key.size());
    crypto_auth_hmacsha256_update(&state, asBytes(message), message.size());
    crypto_auth_hmacsha256_final(&state, out);
    // The HMAC state holds material derived from the key, so it is wiped before returning.
    sodium_memzero(&state, sizeof state);
    return jwt::base64UrlEncode(asText(out, sizeof out));
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Two empty texts are equal without calling sodium_memcmp with a zero length.
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace vendimo::auth
