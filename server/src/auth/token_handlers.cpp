// POST /token: the password, refresh_token and pkce grants.
#include "auth/handlers.h"

#include <boost/asio/use_awaitable.hpp>
#include <sodium.h>

#include "http/query_string.h"
#include "auth/attempts.h"
#include "auth/secrets.h"
#include "log/logger.h"

namespace vendimo::auth::handlers {
namespace asio = boost::asio;

namespace {

// Grant types accepted by POST /token. Any other value, or none, is Unknown.
enum class Grant { Password, RefreshToken, Pkce, Unknown };

// grant_type is read from the query string, not the body. When it is absent the empty default maps
// to Unknown.
Grant grantOf(const std::string &query)
{
    const auto grant = http::queryParameter(query, "grant_type").value_or(std::string());
    if (grant == "password") return Grant::Password;
    if (grant == "refresh_token") return Grant::RefreshToken;
    if (grant == "pkce") return Grant::Pkce;
    return Grant::Unknown;
}

// The user was already checked by passwordGrant, so the source only names its id as $1.
SessionSource passwordSource(const std::string &userId)
{
    return SessionSource{"select $1::uuid as user_id", {userId}, {}, "password"};
}

// The flow id is $1 of consumeSource, whose SQL deletes the flow row as it yields the user.
SessionSource pkceSource(const std::string &flowId)
{
    return SessionSource{flow_sql::consumeSource(), {flowId}, {}, "otp"};
}

void logRefreshReuse()
{
    log::warning("auth.refresh_token_reused");
}

void logBcryptUnavailable(const std::string &sqlstate)
{
    log::warning("auth.bcrypt_unavailable", {{"sqlstate", sqlstate}});
}

Failure missingPkceFields()
{
    return failures::validation("invalid request: both auth code and code verifier should be non-empty");
}

Failure unsupportedGrant()
{
    return Failure(400, "validation_failed", "unsupported_grant_type");
}

// bcrypt hashes come from SQL (extensions.crypt), so the database checks them; the result is
// compared here in constant time. Without pgcrypto no such hash can exist: the check fails.
asio::awaitable<bool> verifyBcrypt(Context &context, std::string password, std::string storedHash)
{
    // The password goes to SQL as text, and a PostgreSQL text value cannot carry a NUL byte, so
    // such a password fails the check at once.
    if (password.find('\0') != std::string::npos) {
        co_return false;
    }
    db::Outcome outcome;
    try {
        // An exception from running the query becomes an unexpected failure. A DbError outcome,
        // such as a missing crypt function, is handled below as a mismatch.
        outcome = co_await context.services.db.run(db::one(user_sql::bcrypt(password, storedHash)));
    } catch (const std::exception &) {
        throw failures::unexpected();
    }
    sodium_memzero(password.data(), password.size());
    if (const auto *error = std::get_if<errors::DbError>(&outcome)) {
        logBcryptUnavailable(error->sqlstate);
        co_return false;
    }
    // crypt(password, storedHash) reproduces the stored hash only for the right password. A null
    // result counts as a mismatch.
    const auto computed = std::get<std::vector<db::QueryResult>>(outcome).front().scalar();
    co_return computed && constantTimeEquals(*computed, storedHash);
}

asio::awaitable<http::Response> passwordGrant(Context &context, Call call, nlohmann::json body)
{
    // A missing or unnormalizable e-mail leaves email empty. No lookup runs, but the hashing path
    // below still spends its time.
    const auto emailText = stringField(body, "email");
    const auto email = emailText ? normalizeEmail(*emailText) : std::nullopt;
    auto password = stringField(body, "password").value_or(std::string());

    std::optional<UserRecord> user;
    if (email) {
        std::vector<db::Statement> statements;
        // Both statements go in one query. Their results come back in order, so front() holds the
        // counts and back() the user.
        statements.push_back(attempt_sql::recent(*email));
        statements.push_back(user_sql::findByEmail(*email));
        auto results = co_await query(context, std::move(statements));
        // Counted for unknown addresses too, so the answer does not tell them apart.
        if (attempt_sql::readCounts(results.front()).passwordFailures
            >= context.settings.authLimits.passwordFailuresPerEmailPerHour) {
            throw failures::wrongPasswordLimit();
        }
        if (!results.back().empty()) {
            user = user_sql::readUser(results.back());
        }
    }
    // With no user or no stored password the hash is empty, and its kind falls through to the
    // timing-only branch.
    const auto storedHash = user && user->passwordHash ? *user->passwordHash : std::string();
    const auto kind = hashKind(storedHash);
    bool matches = false;
    if (kind == HashKind::Argon2id) {
        matches = co_await context.hasher.verify(password, storedHash);
    } else if (kind == HashKind::Bcrypt) {
        matches = co_await verifyBcrypt(context, password, storedHash);
    } else {
        // Unknown e-mail or no password: spend the same time, so timing does not tell which.
        co_await context.hasher.verifyNothing(password);
    }
    // Unknown users and wrong passwords get the same error. A failure is recorded only when there
    // is an e-mail to record it under.
    if (!matches) {
        if (email) {
            co_await query(context, db::one(attempt_sql::record(*email, "password_failed")));
        }
        throw failures::invalidCredentials();
    }
    // user is set here, because a match needs a stored hash, and that comes only from a found
    // user.
    if (!user->confirmed) {
        throw failures::emailNotConfirmed();
    }
    if (user->banned) {
        throw failures::userBanned();
    }
    // The upgrade is passed the old hash together with the new one.
    if (kind == HashKind::Bcrypt) {
        // Move the account to this server's own hash while the password is at hand.
        const auto upgraded = co_await context.hasher.hash(password);
        co_await query(context, db::one(user_sql::upgradeHash(user->id, storedHash, upgraded)));
    }
    sodium_memzero(password.data(), password.size());
    // An empty result is answered as invalid credentials, like a wrong password.
    auto session = co_await openSession(context, passwordSource(user->id), userAgent(call.request),
                                        call.peer.address);
    if (!session) {
        throw failures::invalidCredentials();
    }
    co_return jsonReply(call.request.version(), 200, *session);
}

asio::awaitable<http::Response> refreshGrant(Context &context, Call call, nlohmann::json body)
{
    // A missing or empty token fails before any query.
    const auto token = stringField(body, "refresh_token").value_or(std::string());
    if (token.empty()) {
        throw failures::refreshTokenNotFound();
    }
    // Only digests are stored, so the token is looked up by its digest.
    const auto oldHash = digest(token);
    // The new token is made before the rotation is known to succeed, and is dropped when it fails.
    const auto next = newRefreshToken();
    SessionLimits limits;
    limits.lifetime = context.settings.authLimits.sessionLifetime;
    limits.idleTimeout = context.settings.authLimits.sessionIdleTimeout;
    auto rotated = co_await query(context, db::one(session_sql::rotate(oldHash, next.hash, limits)));
    if (!rotated.front().empty()) {
        co_return jsonReply(call.request.version(), 200, sessionFromRow(context, rotated.front(), next.token));
    }
    // Not live: either unknown, or already rotated, which means two parties hold it. Then the
    // whole session ends, the legitimate holder's newer tokens included.
    auto ended = co_await query(context, db::one(session_sql::endReusedSession(oldHash)));
    // The count comes back as text. An unknown token gives "0". So does an unrevoked token whose
    // session had outlived a limit: rotate's ended step deleted that session, and the token was
    // never revoked.
    if (ended.front().scalar().value_or("0") != "0") {
        logRefreshReuse();
        throw failures::refreshTokenAlreadyUsed();
    }
    throw failures::refreshTokenNotFound();
}

asio::awaitable<http::Response> pkceGrant(Context &context, Call call, nlohmann::json body)
{
    const auto authCode = stringField(body, "auth_code").value_or(std::string());
    const auto verifier = stringField(body, "code_verifier").value_or(std::string());
    if (authCode.empty() || verifier.empty()) {
        throw missingPkceFields();
    }
    // Codes are stored as digests, like refresh tokens.
    auto found = co_await query(context, db::one(flow_sql::findByCode(digest(authCode))));
    if (found.front().empty()) {
        throw failures::flowStateNotFound();
    }
    const auto flow = flow_sql::readFlow(found.front());
    // The checks run in order, each with its own failure: an unknown code, then an expired flow,
    // then a wrong verifier.
    if (!flow.fresh) {
        throw failures::flowStateExpired();
    }
    if (!verifierMatches(flow.challenge, verifier)) {
        throw failures::badCodeVerifier();
    }
    // Deleting the flow is what makes the code single-use: of two exchanges, one gets the row.
    auto session = co_await openSession(context, pkceSource(flow.id), userAgent(call.request), call.peer.address);
    // No session means another exchange consumed the flow first, or the user may no longer sign
    // in.
    if (!session) {
        throw failures::flowStateNotFound();
    }
    co_return jsonReply(call.request.version(), 200, *session);
}

} // namespace

asio::awaitable<http::Response> token(Context &context, Call call)
{
    // The request limit applies before the body is parsed, to every grant alike.
    limitRequests(context, call.peer);
    auto body = parseBody(call.request);
    switch (grantOf(call.query)) {
    case Grant::Password:
        co_return co_await passwordGrant(context, std::move(call), std::move(body));
    case Grant::RefreshToken:
        co_return co_await refreshGrant(context, std::move(call), std::move(body));
    case Grant::Pkce:
        co_return co_await pkceGrant(context, std::move(call), std::move(body));
    case Grant::Unknown:
        break;
    }
    // An unknown grant is answered only after the body was parsed, so a malformed body fails
    // first.
    throw unsupportedGrant();
}

} // namespace vendimo::auth::handlers
