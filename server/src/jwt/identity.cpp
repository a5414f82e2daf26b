/*
 * Turns a request's apikey and Authorization headers into an Identity. Each token goes through
 * verifyHs256, and its failures become invalidJwt errors worded by describe. The key is always
 * verified first; a present Authorization header then replaces the key's claims, so both must
 * pass. The winning claims must carry a role from a fixed set.
 */
#include "jwt/identity.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "jwt/jwt.h"

namespace vendimo::jwt {
namespace {

// The only roles authenticate accepts; any other role claim is refused, even in a correctly signed
// token.
constexpr std::array kRoles{std::string_view("anon"), std::string_view("authenticated"),
                            std::string_view("service_role")};

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The unsigned char cast keeps bytes above 127 out of tolower's undefined range; only
        // ASCII letters fold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::variant<nlohmann::json, errors::ApiError> verified(std::string_view token, std::string_view secret,
                                                        std::chrono::system_clock::time_point now)
{
    auto result = verifyHs256(token, secret, now);
    if (auto *error = std::get_if<VerifyError>(&result)) {
        // Collapses each VerifyError into an invalidJwt error carrying describe's wording.
        return errors::invalidJwt(describe(*error));
    }
    return std::get<nlohmann::json>(std::move(result));
}

} // namespace

std::optional<std::string> Identity::userId() const
{
    auto sub = claims.find("sub");
    // A missing sub, or one that is not a string such as a number, gives no user id rather than a
    // converted one.
    if (sub == claims.end() || !sub->is_string()) {
        return std::nullopt;
    }
    return sub->get<std::string>();
}

bool isUuid(std::string_view text)
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dashes sit at 8, 13, 18 and 23, giving the 8-4-4-4-12 groups; every other position must
        // be a hex digit of either case.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> bearerToken(std::optional<std::string_view> authorization)
{
    // The scheme is matched case-insensitively on its first 7 characters, space included, so
    // "bearer x" and "BEARER x" both pass.
    if (!authorization || authorization->size() < 7 || !equalsIgnoringCase(authorization->substr(0, 7), "bearer ")) {
        return std::nullopt;
    }
    auto token = authorization->substr(7);
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    // "Bearer    " trims to nothing and counts as no token.
    if (token.empty()) {
        return std::nullopt;
    }
    return token;
}

std::variant<Identity, errors::ApiError> authenticate(std::optional<std::string_view> apikey,
                                                      std::optional<std::string_view> authorization,
                                                      std::string_view secret,
                                                      std::chrono::system_clock::time_point now)
{
    if (!apikey || apikey->empty()) {
        return errors::missingApiKey();
    }
    // The key is verified even when a bearer token will decide the caller, so a request without a
    // valid key is refused whatever its Authorization says.
    auto key = verified(*apikey, secret, now);
    if (auto *error = std::get_if<errors::ApiError>(&key)) {
        return *error;
    }
    nlohmann::json claims;
    if (authorization) {
        auto token = bearerToken(authorization);
        if (!token) {
            // A present header that is not a bearer token is refused, not ignored in favour of the
            // key.
            return errors::invalidJwt("Authorization header is not a bearer token");
        }
        auto verifiedClaims = verified(*token, secret, now);
        if (auto *error = std::get_if<errors::ApiError>(&verifiedClaims)) {
            return *error;
        }
        claims = std::get<nlohmann::json>(std::move(verifiedClaims));
    } else {
        claims = std::get<nlohmann::json>(std::move(key));
    }

    const auto role = claims.find("role");
    if (role == claims.end() || !role->is_string()) {
        return errors::invalidJwt("JWT has no role claim");
    }
    Identity identity;
    identity.role = role->get<std::string>();
    if (std::find(kRoles.begin(), kRoles.end(), identity.role) == kRoles.end()) {
        return errors::invalidJwt("JWT role is not allowed");
    }
    // Dumped before the move below, after which claims would no longer hold the token's claims.
    identity.claimsJson = claims.dump();
    identity.claims = std::move(claims);
    return identity;
}

} // namespace vendimo::jwt
