/*
 * Implements unpadded base64url, HS256 signing and HS256 verification of compact JSON Web Tokens.
 * signHs256 and verifyHs256 both compute the HMAC with hmacSha256 over the text "header.payload",
 * so a token from signHs256 verifies under the same secret until its exp passes. verifyHs256
 * checks shape, algorithm and signature before it reads the claims, and describe turns its errors
 * into messages.
 */
#include "jwt/jwt.h"

#include <array>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "http/json_body.h"

namespace vendimo::jwt {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Inverse of kAlphabet: the index of c there, or -1 for anything else, including '=' padding and
// the '+' and '/' of standard base64.
int decodeChar(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

std::string hmacSha256(std::string_view key, std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // For SHA-256 HMAC sets length to 32; the raw digest bytes are returned, not hex.
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char *>(data.data()), data.size(), digest.data(), &length);
    return std::string(reinterpret_cast<const char *>(digest.data()), length);
}

} // namespace

std::string base64UrlEncode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives 8 bits, written as 2 characters; two leftover bytes give 16 bits,
    // written as 3. No '=' is added.
    if (i + 1 == bytes.size()) {
        const unsigned v = byte(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

bool base64UrlDecode(std::string_view text, std::string &out)
{
    out.clear();
    // A length of 4n+1 leaves a last character with only 6 bits, too few for a byte.
    if (text.size() % 4 == 1) {
        return false;
    }
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int v = decodeChar(c);
        if (v < 0) {
            return false;
        }
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Every 8 gathered bits emit a byte and leftover bits stay behind: 3 characters carry 18
        // bits, giving two bytes with 2 bits dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return true;
}

std::string signHs256(const nlohmann::json &claims, std::string_view secret)
{
    // The header never changes, so it is encoded once, on first use.
    static const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string signingInput = header + "." + base64UrlEncode(claims.dump());
    // The 32-byte digest encodes to 43 characters: ten full groups of 3 bytes give 40, the last 2
    // bytes give 3.
    return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

std::string describe(VerifyError error)
{
    switch (error) {
    case VerifyError::Malformed: return "JWSError (CompactDecodeError Invalid number of parts)";
    case VerifyError::UnsupportedAlgorithm: return "Wrong or unsupported encoding algorithm";
    case VerifyError::BadSignature: return "JWSError JWSInvalidSignature";
    case VerifyError::Expired: return "JWT expired";
    }
    return "Invalid JWT";
}

std::variant<nlohmann::json, VerifyError> verifyHs256(std::string_view token, std::string_view secret,
                                                     std::chrono::system_clock::time_point now)
{
    const auto firstDot = token.find('.');
    const auto secondDot = firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
    // Exactly two dots are required: none, one, or three or more are all Malformed.
    if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos) {
        return VerifyError::Malformed;
    }
    std::string headerText, payloadText, signature;
    if (!base64UrlDecode(token.substr(0, firstDot), headerText)
        || !base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1), payloadText)
        || !base64UrlDecode(token.substr(secondDot + 1), signature)) {
        return VerifyError::Malformed;
    }
    // The header is read before the signature is checked, so it is client JSON like any other.
    const auto parsedHeader = http::parseClientJson(headerText);
    if (!parsedHeader.value || !parsedHeader.value->is_object()) {
        return VerifyError::Malformed;
    }
    const auto &header = *parsedHeader.value;
    const auto alg = header.find("alg");
    if (alg == header.end() || !alg->is_string() || alg->get<std::string>() != "HS256") {
        return VerifyError::UnsupportedAlgorithm;
    }
    // The MAC covers header and payload as they appear in the token, still encoded.
    const auto expected = hmacSha256(secret, token.substr(0, secondDot));
    // Lengths are compared first because CRYPTO_memcmp needs equal sizes; its running time does
    // not depend on where the bytes differ.
    if (signature.size() != expected.size()
        || CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0) {
        return VerifyError::BadSignature;
    }
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so counts
    // as Malformed.
    auto claims = nlohmann::json::parse(payloadText, nullptr, false);
    if (!claims.is_object()) {
        return VerifyError::Malformed;
    }
    if (const auto exp = claims.find("exp"); exp != claims.end()) {
        if (!exp->is_number()) {
            return VerifyError::Malformed;
        }
        const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                    now.time_since_epoch()).count();
        // An exp equal to the current second already counts as expired; a fractional exp is
        // compared as it is.
        if (exp->get<double>() <= static_cast<double>(nowSeconds)) {
            return VerifyError::Expired;
        }
    }
    return claims;
}

} // namespace vendimo::jwt
