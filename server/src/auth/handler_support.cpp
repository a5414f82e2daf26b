/*
 * Shared steps for the auth endpoint handlers: reading and type-checking JSON bodies, checking the
 * apikey and bearer tokens against the JWT secret, rate limiting, building JSON, error and
 * redirect replies, and running database work. The reading and checking helpers report a problem
 * by throwing a Failure rather than returning it. All database work goes through query, so an
 * unreachable database or an SQL error is logged and turned into a failure in one place.
 * openSession, resolveUser and sendCode each build statements, pass them to query and read the
 * results it returns. sendCode runs its checks in a fixed order: the in-memory e-mail limit, the
 * daily count in the database, storing the code, then mail delivery.
 */
#include "auth/handler_support.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "http/query_string.h"
#include "auth/attempts.h"
#include "auth/client_address.h"
#include "http/json_body.h"
#include "auth/links.h"
#include "jwt/identity.h"
#include "jwt/jwt.h"
#include "log/logger.h"
#include "mail/code_message.h"

namespace vendimo::auth {
namespace asio = boost::asio;

namespace {

// Cap on the bytes kept from the User-Agent header; userAgent stops copying once the kept text
// reaches this size.
constexpr std::size_t kMaxUserAgent = 512;

// Logging stays out of the coroutines: GCC 12 miscompiles brace-initialised lists inside them.
void logDbFailure(const errors::DbError &error)
{
    log::error("auth.db_failed", {{"sqlstate", error.sqlstate}});
}

void logDbUnavailable(const std::exception &e)
{
    log::error("auth.db_unavailable", {{"error", e.what()}});
}

void logMailFailure(const std::string &reason)
{
    log::error("auth.mail_failed", {{"reason", reason}});
}

void logDailyCodeLimit()
{
    log::warning("auth.daily_code_limit");
}

void logCodeSent(CodeKind kind)
{
    log::info("auth.code_sent", {{"kind", std::string(kindName(kind))}});
}

// Otp, and any kind not listed in the switch, falls through to the sign-in purpose.
mail::CodePurpose mailPurpose(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Signup: return mail::CodePurpose::SignUp;
    case CodeKind::Recovery: return mail::CodePurpose::Recovery;
    case CodeKind::Otp: break;
    }
    return mail::CodePurpose::SignIn;
}

// Takes the message by value so it lives in the coroutine frame while sendCode runs delivery on
// the context.services.mail executor; the result is a failure reason, or nothing when delivery
// worked.
asio::awaitable<std::optional<std::string>> deliverJob(const mail::Mailer *mailer, mail::Message message)
{
    co_return mailer->deliver(message);
}

// Gives an empty string when the claim is absent or is not a string, so callers can compare or
// validate without a separate presence check.
std::string claimText(const nlohmann::json &claims, const char *name)
{
    const auto it = claims.find(name);
    return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// An empty body is an empty object, so endpoints whose fields are all optional accept no body; a
// body that does not parse, or parses to a non-object such as "[1]", is badJson.
nlohmann::json parseBody(const http::Request &request)
{
    if (request.body().empty()) {
        return nlohmann::json::object();
    }
    auto body = http::parseClientJson(request.body()).value;
    if (!body || !body->is_object()) {
        throw failures::badJson();
    }
    return std::move(*body);
}

// A null member is treated like an absent one, so {"email": null} and {} read the same.
std::optional<std::string> stringField(const nlohmann::json &body, const char *name)
{
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw failures::validation(std::string(name) + " must be a string");
    }
    return it->get<std::string>();
}

// No coercion: {"x": "true"} is a validation failure, not true.
bool boolField(const nlohmann::json &body, const char *name, bool fallback)
{
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) {
        return fallback;
    }
    if (!it->is_boolean()) {
        throw failures::validation(std::string(name) + " must be a boolean");
    }
    return it->get<bool>();
}

// Returns the object re-serialised with dump(), so the stored text is compact JSON rather than the
// client's own spacing.
std::optional<std::string> dataField(const nlohmann::json &body)
{
    const auto it = body.find("data");
    if (it == body.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_object()) {
        throw failures::validation("data must be an object");
    }
    return it->dump();
}

// Absent, null or rejected by normalizeEmail all give invalidEmail; a non-string email fails
// earlier, inside stringField, as a validation failure.
std::string emailField(const nlohmann::json &body)
{
    const auto text = stringField(body, "email");
    auto email = text ? normalizeEmail(*text) : std::nullopt;
    if (!email) {
        throw failures::invalidEmail();
    }
    return *email;
}

std::optional<PkceChallenge> challengeField(const nlohmann::json &body)
{
    // parseChallenge yields either the optional challenge or an error message; the message becomes
    // a validation failure.
    auto parsed = parseChallenge(stringField(body, "code_challenge"), stringField(body, "code_challenge_method"));
    if (auto *message = std::get_if<std::string>(&parsed)) {
        throw failures::validation(*message);
    }
    return std::get<std::optional<PkceChallenge>>(std::move(parsed));
}

void requireApiKey(const Context &context, const http::Request &request)
{
    const auto key = http::header(request, "apikey");
    if (!key || key->empty()) {
        throw failures::noApiKey();
    }
    // The apikey is itself a JWT, checked with the same HS256 secret and the current time as
    // access tokens.
    const auto result = jwt::verifyHs256(*key, context.settings.jwtSecret, std::chrono::system_clock::now());
    const auto *claims = std::get_if<nlohmann::json>(&result);
    if (!claims) {
        throw failures::badApiKey();
    }
    const auto role = claimText(*claims, "role");
    // A well-signed token with any other role, or no role claim, is still refused as a bad key.
    if (role != "anon" && role != "service_role") {
        throw failures::badApiKey();
    }
}

void limitRequests(Context &context, const http::Peer &peer)
{
    // The limit is keyed by limiterKey of the peer address; the decision rests with
    // context.requests.allow.
    if (!context.requests.allow(limiterKey(peer.address))) {
        throw failures::requestRateLimit();
    }
}

Caller requireCaller(const Context &context, const http::Request &request)
{
    const auto token = jwt::bearerToken(http::header(request, "authorization"));
    if (!token) {
        throw failures::noAuthorization();
    }
    const auto result = jwt::verifyHs256(*token, context.settings.jwtSecret, std::chrono::system_clock::now());
    if (const auto *error = std::get_if<jwt::VerifyError>(&result)) {
        // Only an expired token gets its own message; every other verify error shares the generic
        // one.
        throw failures::badJwt(*error == jwt::VerifyError::Expired ? "token is expired"
                                                                    : "unable to parse or verify signature");
    }
    const auto &claims = std::get<nlohmann::json>(result);
    Caller caller;
    caller.userId = claimText(claims, "sub");
    caller.sessionId = claimText(claims, "session_id");
    caller.email = claimText(claims, "email");
    // sub and session_id must both be UUIDs; email is not checked and may be empty.
    if (!jwt::isUuid(caller.userId)) {
        throw Failure(403, "bad_jwt", "invalid claim: missing sub claim");
    }
    if (!jwt::isUuid(caller.sessionId)) {
        throw failures::sessionNotFound();
    }
    return caller;
}

std::string userAgent(const http::Request &request)
{
    std::string agent;
    if (const auto value = http::header(request, "user-agent")) {
        for (char c : *value) {
            // Only kept characters count toward the cap, so dropped control characters do not
            // shorten the result.
            if (agent.size() >= kMaxUserAgent) break;
            // Printable ASCII only: the column is text and must stay valid UTF-8.
            if (c >= 0x20 && c < 0x7F) agent += c;
        }
    }
    return agent;
}

http::Response jsonReply(unsigned version, int status, const nlohmann::json &body)
{
    // The replace error handler turns invalid UTF-8 inside strings into replacement characters
    // instead of letting dump throw.
    return http::jsonResponse(version, status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

http::Response failureReply(unsigned version, const Failure &failure)
{
    return http::jsonResponse(version, failure.status(),
                              errors::authBody(failure.status(), failure.code(), failure.message()));
}

http::Response redirectReply(unsigned version, const std::string &location)
{
    // 303 makes the browser follow with a GET; no-store keeps it from caching the redirect.
    auto response = http::emptyResponse(version, 303);
    response.set(boost::beast::http::field::location, location);
    response.set(boost::beast::http::field::cache_control, "no-store");
    return response;
}

// Two failure routes: an exception from db.run is logged with its text, while a DbError outcome is
// logged by SQLSTATE only. For example, a DbError with "22P02" becomes a validation failure, while
// "23505" becomes unexpected.
asio::awaitable<std::vector<db::QueryResult>> query(Context &context, std::vector<db::Statement> statements)
{
    db::Outcome outcome;
    try {
        outcome = co_await context.services.db.run(std::move(statements));
    } catch (const std::exception &e) {
        logDbUnavailable(e);
        throw failures::unexpected();
    }
    if (const auto *error = std::get_if<errors::DbError>(&outcome)) {
        logDbFailure(*error);
        // Class 22 is bad data from the request (a NUL in a text, say), not a server fault.
        if (error->sqlstate.rfind("22", 0) == 0) {
            throw failures::validation("Invalid input");
        }
        throw failures::unexpected();
    }
    co_return std::get<std::vector<db::QueryResult>>(std::move(outcome));
}

// Reads only the first row, so the caller must make sure one exists. Column 0 is the session id,
// column 1 the amr method (defaulting to "password"), column 2 the user JSON (defaulting to "{}");
// parse throws if that text is not JSON.
nlohmann::json sessionFromRow(const Context &context, const db::QueryResult &result,
                              const std::string &refreshToken)
{
    const auto &row = result.rows.front();
    const auto user = nlohmann::json::parse(row.at(2).value_or("{}"));
    return sessionBody(user, row.at(0).value_or(""), row.at(1).value_or("password"), refreshToken,
                       std::chrono::system_clock::now(), context.tokens);
}

asio::awaitable<std::optional<nlohmann::json>> openSession(Context &context, SessionSource source,
                                                           std::string agent, std::string address)
{
    // Only the hash goes to the database; the plain token goes only into the returned session
    // body.
    const auto refresh = newRefreshToken();
    auto results = co_await query(context, one(session_sql::open(source, refresh.hash, agent, address)));
    // An empty first result means the source matched no user, which the caller receives as
    // nothing.
    if (results.front().empty()) {
        co_return std::nullopt;
    }
    co_return sessionFromRow(context, results.front(), refresh.token);
}

asio::awaitable<ResolvedUser> resolveUser(Context &context, std::string email, bool create,
                                          std::string metadata, std::optional<std::string> passwordHash)
{
    std::vector<db::Statement> statements;
    // createIfAbsent runs before the lookup in the same batch, so findByEmail sees a row it just
    // inserted.
    if (create) {
        statements.push_back(user_sql::createIfAbsent(email, passwordHash, metadata, false));
    }
    statements.push_back(user_sql::findByEmail(email));
    auto results = co_await query(context, std::move(statements));
    ResolvedUser resolved;
    // created is true only when the insert returned a row; the lookup is always results.back(),
    // with or without create.
    resolved.created = create && !results.front().empty();
    if (!results.back().empty()) {
        resolved.user = user_sql::readUser(results.back());
    }
    co_return resolved;
}

asio::awaitable<void> sendCode(Context &context, CodeRequest request)
{
    // The cheap in-memory check comes first, so a client over its limit never reaches the
    // database.
    if (!context.emails.allow(limiterKey(request.address))) {
        throw failures::emailRateLimit();
    }
    auto counted = co_await query(context, one(attempt_sql::recent(request.email)));
    // With a daily budget of 10, an address that has already been sent 10 codes is refused.
    if (attempt_sql::readCounts(counted.front()).codesSent >= context.settings.authLimits.codesPerEmailPerDay) {
        logDailyCodeLimit();
        throw failures::dailyCodeLimit();
    }
    CodeIssue issue;
    issue.userId = request.userId;
    issue.email = request.email;
    issue.kind = request.kind;
    issue.code = newCode(context.settings.jwtSecret);
    issue.validity = context.settings.codeValidity;
    issue.interval = context.settings.rateLimits.codeInterval;
    issue.challenge = request.challenge;
    issue.metadata = request.metadata;
    issue.passwordHash = request.passwordHash;
    auto results = co_await query(context, one(code_sql::issue(issue)));
    const auto codeId = results.front().scalar();
    // No id back from the issue statement is read as the per-e-mail interval not having passed
    // yet; the failure carries that interval in its count unit.
    if (!codeId) {
        throw failures::codeIntervalLimit(issue.interval.count());
    }
    const auto &code = issue.code;
    std::optional<std::string> link;
    // The link is added only when a redirect was given; the mail always carries the digits.
    if (request.redirect) {
        link = verifyLink(context.settings.publicUrl, code.linkToken, linkType(request.kind), *request.redirect);
    }
    auto message = mail::codeMessage(context.settings.mailFrom, request.email, code.digits,
                                     mailPurpose(request.kind), context.settings.codeValidity, link);
    const auto failure = co_await asio::co_spawn(context.services.mail, deliverJob(&context.mailer, std::move(message)),
                                                 asio::use_awaitable);
    if (failure) {
        logMailFailure(*failure);
        // The cancel matches both the code id and the e-mail.
        co_await query(context, one(code_sql::cancel(*codeId, request.email)));
        throw failures::mailFailed();
    }
    logCodeSent(request.kind);
}

std::optional<std::string> allowedRedirect(const Context &context, const std::string &query)
{
    // A missing or disallowed redirect_to gives nothing rather than a failure.
    auto requested = http::queryParameter(query, "redirect_to");
    if (!requested || !isAllowedRedirect(*requested, context.settings.publicUrl, context.settings.authRedirectUrls)) {
        return std::nullopt;
    }
    return requested;
}

} // namespace vendimo::auth
