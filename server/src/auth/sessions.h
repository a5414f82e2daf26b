#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/types.h"

namespace vendimo::auth {

// A refresh token (256 random bits, base64url) and the digest stored in its place.
struct RefreshToken
{
    std::string token;
    std::string hash;
};
RefreshToken newRefreshToken();

// Where a new session's user comes from: SQL that yields a relation `src` with a `user_id` column
// (a consumed code, a consumed PKCE flow, or a user already checked), its parameters ($1 …), and
// extra assignments to the user row made in the same statement (`users.` is the old row).
struct SessionSource
{
    std::string sql;
    std::vector<db::Value> params;
    std::string extraSet;
    std::string amrMethod;
};

// Confirms the e-mail of the user a code was verified for. Until then nobody proved they own the
// address, so a first confirmation replaces what unproven requests set by what the consumed code
// carries (`src.metadata`, `src.password_hash`: see code_sql::consume), or by nothing.
std::string confirmOnVerify();

enum class LogoutScope { Global, Local, Others };

// How long a session may live since its sign-in, and without a refresh.
struct SessionLimits
{
    std::chrono::seconds lifetime{0};
    std::chrono::seconds idleTimeout{0};
};

namespace session_sql {

// Opens a session for the source's user (unless banned or deleted), with its first refresh token,
// and records the sign-in: one row (session id, amr method, user json) or none.
db::Statement open(const SessionSource &source, const std::string &refreshHash,
                   const std::string &userAgent, const std::string &ip);

// Rotates a live refresh token of a live session: revokes it and issues `newHash` in the same
// session. One row (session id, amr method, user json) or none when the token is unknown or
// already rotated, or its session outlived a limit (then that session ends).
db::Statement rotate(const std::string &oldHash, const std::string &newHash, const SessionLimits &limits);

// Ends the session of a refresh token that was already rotated (reuse means it leaked): the number
// of sessions ended.
db::Statement endReusedSession(const std::string &oldHash);

db::Statement logout(const std::string &userId, const std::string &sessionId, LogoutScope scope);

} // namespace session_sql

// What an access token says and how long it lives.
struct TokenSettings
{
    std::string secret;
    std::string issuer;
    std::chrono::seconds lifetime{3600};
};

// The claims of an access token for `user` (the User object) in session `sessionId`.
nlohmann::json accessClaims(const nlohmann::json &user, const std::string &sessionId,
                            const std::string &amrMethod, std::chrono::system_clock::time_point now,
                            const TokenSettings &settings);

// The session object the client stores: access token, refresh token, expiry and user.
nlohmann::json sessionBody(const nlohmann::json &user, const std::string &sessionId,
                           const std::string &amrMethod, const std::string &refreshToken,
                           std::chrono::system_clock::time_point now, const TokenSettings &settings);

} // namespace vendimo::auth
