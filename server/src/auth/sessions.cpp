/*
 * Builds refresh tokens, the SQL that opens, rotates and ends sessions, and the access-token
 * claims and session body sent to clients. open splices a SessionSource's SQL into one statement
 * and numbers its own parameters after the source's. The refresh grant runs rotate first and
 * endReusedSession only when rotate returns no row. sessionBody signs the claims that accessClaims
 * builds.
 */
#include "auth/sessions.h"

#include "auth/secrets.h"
#include "auth/users.h"
#include "jwt/jwt.h"

namespace vendimo::auth {
namespace {

constexpr std::size_t kRefreshTokenBytes = 32;

// Numbered PostgreSQL parameter: 3 gives "$3".
std::string placeholder(std::size_t index)
{
    return "$" + std::to_string(index);
}

long long unixSeconds(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

} // namespace

RefreshToken newRefreshToken()
{
    RefreshToken token;
    token.token = randomToken(kRefreshTokenBytes);
    // Only the hash is stored. The plain token goes back to the client once.
    token.hash = digest(token.token);
    return token;
}

// Meant as a SessionSource extraSet. coalesce keeps an existing confirmation time. The password
// and metadata are replaced only while email_confirmed_at is still null, so a later verification
// leaves them alone. Null metadata from the code becomes an empty object.
std::string confirmOnVerify()
{
    return "email_confirmed_at = coalesce(users.email_confirmed_at, now()),"
           " encrypted_password = case when users.email_confirmed_at is null"
           " then src.password_hash else users.encrypted_password end,"
           " raw_user_meta_data = case when users.email_confirmed_at is null"
           " then coalesce(src.metadata, '{}'::jsonb) else users.raw_user_meta_data end";
}

namespace session_sql {

db::Statement open(const SessionSource &source, const std::string &refreshHash,
                   const std::string &userAgent, const std::string &ip)
{
    db::Statement statement;
    statement.params = source.params;
    // The numbering continues after the source's parameters: a source with only $1 gives hash $2,
    // agent $3, address $4 and method $5.
    const auto hash = placeholder(statement.params.size() + 1);
    const auto agent = placeholder(statement.params.size() + 2);
    const auto address = placeholder(statement.params.size() + 3);
    const auto method = placeholder(statement.params.size() + 4);
    statement.params.push_back(refreshHash);
    // An empty user agent or address becomes a default db::Value instead of an empty string. For
    // the address this keeps '' away from the ::inet cast.
    statement.params.push_back(userAgent.empty() ? db::Value{} : db::Value{userAgent});
    statement.params.push_back(ip.empty() ? db::Value{} : db::Value{ip});
    statement.params.push_back(source.amrMethod);
    // The source's assignments join the same SET list, after last_sign_in_at.
    const std::string extra = source.extraSet.empty() ? "" : ", " + source.extraSet;
    // The data flows from src to u to s to t. u updates only a user that is not deleted and not
    // banned (a ban that has ended allows sign-in). When u is empty, s and t insert nothing and
    // the final select yields no row. The session and its first refresh token are therefore
    // written together or not at all.
    statement.sql =
        "with src as (" + source.sql + "),"
        " u as (update auth.users set last_sign_in_at = now()" + extra +
        " from src where users.id = src.user_id and users.deleted_at is null"
        " and (users.banned_until is null or users.banned_until <= now())"
        " returning users.*),"
        " s as (insert into auth.sessions (user_id, amr_method, user_agent, ip)"
        " select id, " + method + "::text, " + agent + "::text, " + address + "::inet from u returning id, user_id, amr_method),"
        " t as (insert into auth.refresh_tokens (token_hash, user_id, session_id)"
        " select " + hash + "::text, user_id, id from s)"
        " select s.id::text, s.amr_method, " + userJsonSql("u") + " from s join u on u.id = s.user_id";
    return statement;
}

db::Statement rotate(const std::string &oldHash, const std::string &newHash, const SessionLimits &limits)
{
    // A session is live when three things hold: it is younger than the lifetime ($3), it was
    // refreshed or created within the idle timeout ($4), and any not_after has not passed. The
    // seconds arrive as text and are cast to float8.
    const std::string live = "s.created_at > now() - make_interval(secs => $3::float8)"
                             " and coalesce(s.refreshed_at, s.created_at) > now() - make_interval(secs => $4::float8)"
                             " and (s.not_after is null or s.not_after > now())";
    // The CTEs run on one snapshot. old revokes the token only if it is unrevoked, its user may
    // sign in and its session is live. ended deletes the session only when it is not live, so at
    // most one of the two acts. s stamps the refresh and carries the old token's id as parent_id
    // for the new token. With no row in old, the final select returns nothing.
    return {"with old as ("
            " update auth.refresh_tokens r set revoked = true, updated_at = now()"
            " where r.token_hash = $1 and not r.revoked"
            " and exists (select 1 from auth.users u where u.id = r.user_id and u.deleted_at is null"
            " and (u.banned_until is null or u.banned_until <= now()))"
            " and exists (select 1 from auth.sessions s where s.id = r.session_id and " + live + ")"
            " returning r.id, r.session_id, r.user_id),"
            " ended as (delete from auth.sessions s using auth.refresh_tokens r"
            " where r.token_hash = $1 and s.id = r.session_id and not (" + live + ")),"
            " s as (update auth.sessions set refreshed_at = now(), updated_at = now()"
            " from old where sessions.id = old.session_id returning sessions.id, sessions.user_id,"
            " sessions.amr_method, old.id as parent_id),"
            " t as (insert into auth.refresh_tokens (token_hash, user_id, session_id, parent_id)"
            " select $2::text, user_id, id, parent_id from s)"
            " select s.id::text, s.amr_method, " + userJsonSql("u") +
            " from s join auth.users u on u.id = s.user_id",
            {oldHash, newHash, std::to_string(limits.lifetime.count()), std::to_string(limits.idleTimeout.count())}};
}

db::Statement endReusedSession(const std::string &oldHash)
{
    // Only revoked tokens match, so an unknown token, or a revoked one whose session is already
    // gone, gives a count of 0.
    return {"with ended as (delete from auth.sessions where id in"
            " (select session_id from auth.refresh_tokens where token_hash = $1 and revoked)"
            " returning id)"
            " select count(*) from ended",
            {oldHash}};
}

db::Statement logout(const std::string &userId, const std::string &sessionId, LogoutScope scope)
{
    // Local deletes just the given session. Others deletes every session of the user but that one.
    // Global deletes all of the user's sessions.
    switch (scope) {
    case LogoutScope::Local:
        return {"delete from auth.sessions where id = $2 and user_id = $1", {userId, sessionId}};
    case LogoutScope::Others:
        return {"delete from auth.sessions where user_id = $1 and id <> $2", {userId, sessionId}};
    case LogoutScope::Global:
        break;
    }
    return {"delete from auth.sessions where user_id = $1", {userId}};
}

} // namespace session_sql

// exp is iat plus the lifetime: now at 1000 s with a 3600 s lifetime gives iat 1000 and exp 4600.
// Missing user fields become empty strings or objects. role, aud and aal are fixed, and amr holds
// one entry stamped with iat.
nlohmann::json accessClaims(const nlohmann::json &user, const std::string &sessionId,
                            const std::string &amrMethod, std::chrono::system_clock::time_point now,
                            const TokenSettings &settings)
{
    const auto issuedAt = unixSeconds(now);
    return {{"iss", settings.issuer},
            {"sub", user.value("id", "")},
            {"aud", "authenticated"},
            {"exp", issuedAt + settings.lifetime.count()},
            {"iat", issuedAt},
            {"email", user.value("email", "")},
            {"phone", user.value("phone", "")},
            {"app_metadata", user.value("app_metadata", nlohmann::json::object())},
            {"user_metadata", user.value("user_metadata", nlohmann::json::object())},
            {"role", "authenticated"},
            {"aal", "aal1"},
            {"amr", nlohmann::json::array({{{"method", amrMethod}, {"timestamp", issuedAt}}})},
            {"session_id", sessionId},
            {"is_anonymous", false}};
}

nlohmann::json sessionBody(const nlohmann::json &user, const std::string &sessionId,
                           const std::string &amrMethod, const std::string &refreshToken,
                           std::chrono::system_clock::time_point now, const TokenSettings &settings)
{
    // expires_at is read from the claims, so it equals the signed exp exactly.
    const auto claims = accessClaims(user, sessionId, amrMethod, now, settings);
    return {{"access_token", jwt::signHs256(claims, settings.secret)},
            {"token_type", "bearer"},
            {"expires_in", settings.lifetime.count()},
            {"expires_at", claims["exp"]},
            {"refresh_token", refreshToken},
            {"user", user}};
}

} // namespace vendimo::auth
