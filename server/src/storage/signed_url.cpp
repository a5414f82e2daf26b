#include "storage/signed_url.h"

#include <variant>

#include <nlohmann/json.hpp>

#include "jwt/jwt.h"

namespace vendimo::storage {
namespace {

std::string objectUrl(std::string_view bucket, std::string_view name)
{
    return std::string(bucket) + "/" + std::string(name);
}

} // namespace

std::string signObjectToken(std::string_view bucket, std::string_view name,
                            std::chrono::seconds expiresIn, std::string_view secret,
                            std::chrono::system_clock::time_point now)
{
    const auto issuedAt
        = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const nlohmann::json claims = {
        {"url", objectUrl(bucket, name)}, {"iat", issuedAt}, {"exp", issuedAt + expiresIn.count()}};
    return jwt::signHs256(claims, secret);
}

TokenCheck checkObjectToken(std::string_view token, std::string_view bucket, std::string_view name,
                            std::string_view secret, std::chrono::system_clock::time_point now)
{
    auto verified = jwt::verifyHs256(token, secret, now);
    if (const auto *error = std::get_if<jwt::VerifyError>(&verified)) {
        return *error == jwt::VerifyError::Expired ? TokenCheck::Expired : TokenCheck::Invalid;
    }
    const auto &claims = std::get<nlohmann::json>(verified);
    const auto url = claims.find("url");
    const auto exp = claims.find("exp");
    // Without an expiry a leaked address would open the object for ever: such a token is not ours.
    if (url == claims.end() || !url->is_string() || exp == claims.end()) {
        return TokenCheck::Invalid;
    }
    // Bucket ids have no '/', so the claim splits at its first one; comparing the parts keeps a
    // bucket "a/b" from matching the object "b/…" of bucket "a".
    const auto &claimed = url->get_ref<const std::string &>();
    const auto slash = claimed.find('/');
    if (slash == std::string::npos) {
        return TokenCheck::Invalid;
    }
    const bool same = std::string_view(claimed).substr(0, slash) == bucket
                      && std::string_view(claimed).substr(slash + 1) == name;
    return same ? TokenCheck::Valid : TokenCheck::WrongObject;
}

std::string signedPath(std::string_view bucket, std::string_view name, std::string_view token)
{
    return "/object/sign/" + objectUrl(bucket, name) + "?token=" + std::string(token);
}

} // namespace vendimo::storage
