// Sign-up, code requests and code verification.
#include "auth/handlers.h"

#include <algorithm>
#include <array>

#include "http/query_string.h"
#include "auth/attempts.h"
#include "auth/client_address.h"
#include "auth/links.h"
#include "auth/secrets.h"

namespace vendimo::auth::handlers {
namespace asio = boost::asio;

namespace {

constexpr std::size_t kAuthCodeBytes = 32;

std::string metadataOf(const nlohmann::json &body)
{
    return dataField(body).value_or("{}");
}

std::string trimmed(std::string text)
{
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

// Every type names the same e-mail code; "recovery" and "signup" are kept for the client's sake.
void requireCodeType(const std::optional<std::string> &type)
{
    static constexpr std::array kTypes{std::string_view("email"), std::string_view("signup"),
                                       std::string_view("magiclink"), std::string_view("recovery"),
                                       std::string_view("invite")};
    if (!type || std::find(kTypes.begin(), kTypes.end(), *type) == kTypes.end()) {
        throw failures::validation("Verify requires a verification type");
    }
}

std::string errorLocation(const std::string &redirect, const Failure &failure)
{
    return withFragment(redirect, {{"error", "access_denied"},
                                   {"error_code", failure.code()},
                                   {"error_description", failure.message()}});
}

std::string sessionLocation(const std::string &redirect, const nlohmann::json &session, const std::string &type)
{
    return withFragment(redirect, {{"access_token", session["access_token"].get<std::string>()},
                                   {"expires_at", std::to_string(session["expires_at"].get<long long>())},
                                   {"expires_in", std::to_string(session["expires_in"].get<long long>())},
                                   {"refresh_token", session["refresh_token"].get<std::string>()},
                                   {"token_type", "bearer"},
                                   {"type", type}});
}

std::string authCodeLocation(const std::string &redirect, const std::string &authCode)
{
    return withQueryParameter(redirect, "code", authCode);
}

// `data` goes with the code only when this request created the account: a request for an account
// that exists may come from anyone, and must not name the owner.
CodeRequest codeRequest(const ResolvedUser &resolved, const std::string &email, CodeKind kind,
                        const nlohmann::json &body, std::optional<std::string> redirect, const http::Peer &peer)
{
    return CodeRequest{resolved.user->id, email, kind, challengeField(body), std::move(redirect), peer.address,
                       resolved.created ? dataField(body) : std::nullopt, std::nullopt};
}

// Chosen outside the coroutine: GCC 12 destroys a conditional's temporary twice inside one.
db::Statement signUpAnswer(const ResolvedUser &resolved, const std::string &email, const std::string &metadata)
{
    if (resolved.created) {
        return user_sql::byId(resolved.user->id);
    }
    return user_sql::standIn(email, metadata);
}

std::string otpAmr()
{
    return "otp";
}

// /otp and /recover: a code for an existing account, or (for /otp with create_user) a new one.
asio::awaitable<http::Response> requestCode(Context &context, Call call, CodeKind kind, bool mayCreate)
{
    limitRequests(context, call.peer);
    const auto body = parseBody(call.request);
    const auto email = emailField(body);
    const bool create = mayCreate && boolField(body, "create_user", true);
    challengeField(body); // a malformed challenge is refused before anything is stored
    // `data` describes only an account this request creates: anyone may ask a code.
    const auto resolved = co_await resolveUser(context, email, create, metadataOf(body), std::nullopt);
    if (!resolved.user) {
        throw failures::userNotFound();
    }
    if (resolved.user->banned) {
        throw failures::userBanned();
    }
    co_await sendCode(context, codeRequest(resolved, email, kind, body,
                                           allowedRedirect(context, call.query), call.peer));
    co_return jsonReply(call.request.version(), 200, nlohmann::json::object());
}

} // namespace

asio::awaitable<http::Response> signup(Context &context, Call call)
{
    limitRequests(context, call.peer);
    const auto body = parseBody(call.request);
    const auto email = emailField(body);
    auto password = stringField(body, "password").value_or(std::string());
    if (!passwordLongEnough(password)) {
        throw failures::weakPassword();
    }
    challengeField(body); // a malformed challenge is refused before anything is stored

    const auto existing = co_await resolveUser(context, email, false, metadataOf(body), std::nullopt);
    if (existing.user && existing.user->confirmed) {
        throw failures::userAlreadyExists();
    }
    // Hashed even when it will not be kept, so an address in the middle of signing up answers as
    // slowly as a free one.
    const auto hash = co_await context.hasher.hash(std::move(password));
    const auto resolved = co_await resolveUser(context, email, true, metadataOf(body), hash);
    if (!resolved.user) {
        throw failures::userNotFound();
    }
    if (!resolved.created && resolved.user->confirmed) {
        throw failures::userAlreadyExists();
    }
    // Only the sign-up that created the account sends its password along with its code. A later
    // one for a pending account may be anyone's: its code confirms the address without a password.
    auto request = codeRequest(resolved, email, CodeKind::Signup, body, allowedRedirect(context, call.query),
                               call.peer);
    if (resolved.created) {
        request.passwordHash = hash;
    }
    co_await sendCode(context, std::move(request));
    // Confirmation is by code, so the answer is a bare user: the client then has no session. For
    // an address someone else is signing up with, it is a stand-in built from this request alone.
    auto answer = signUpAnswer(resolved, email, metadataOf(body));
    auto results = co_await query(context, db::one(std::move(answer)));
    const auto user = nlohmann::json::parse(results.front().scalar().value_or("{}"));
    co_return jsonReply(call.request.version(), 200, user);
}

asio::awaitable<http::Response> otp(Context &context, Call call)
{
    co_return co_await requestCode(context, std::move(call), CodeKind::Otp, true);
}

asio::awaitable<http::Response> recover(Context &context, Call call)
{
    co_return co_await requestCode(context, std::move(call), CodeKind::Recovery, false);
}

asio::awaitable<http::Response> verify(Context &context, Call call)
{
    limitRequests(context, call.peer);
    const auto body = parseBody(call.request);
    requireCodeType(stringField(body, "type"));

    ReservedCode reserved;
    if (const auto tokenHash = stringField(body, "token_hash")) {
        // The link token: finding its digest is the comparison.
        auto results = co_await query(context, db::one(code_sql::reserveByLink(digest(*tokenHash))));
        if (results.front().empty()) {
            throw failures::otpExpired();
        }
        reserved = code_sql::readReserved(results.front()).front();
    } else {
        const auto email = emailField(body);
        const auto token = trimmed(stringField(body, "token").value_or(std::string()));
        if (!isSixDigits(token)) {
            throw failures::otpInvalid();
        }
        const auto client = limiterKey(call.peer.address);
        auto counted = co_await query(context, db::one(attempt_sql::recent(email)));
        if (context.codeFailures.exhausted(client)
            || attempt_sql::readCounts(counted.front()).codeFailures
                   >= context.settings.authLimits.codeFailuresPerEmailPerDay) {
            throw failures::wrongCodeLimit();
        }
        auto results = co_await query(context, db::one(code_sql::reserveByEmail(email)));
        if (results.front().empty()) {
            throw failures::otpExpired();
        }
        const auto codes = code_sql::readReserved(results.front());
        const auto match = std::find_if(codes.begin(), codes.end(), [&](const ReservedCode &code) {
            return codeMatches(context.settings.jwtSecret, code, token);
        });
        if (match == codes.end()) {
            std::vector<db::Statement> statements;
            statements.push_back(attempt_sql::record(email, "code_failed"));
            for (const auto &code : codes) {
                if (code.attempts >= kMaxCodeAttempts) {
                    statements.push_back(code_sql::discardSpent(code.id));
                }
            }
            context.codeFailures.allow(client);
            co_await query(context, std::move(statements));
            throw failures::otpInvalid();
        }
        reserved = *match;
    }
    auto session = co_await openSession(context, code_sql::consume(reserved.id, otpAmr()),
                                        userAgent(call.request), call.peer.address);
    if (!session) {
        throw failures::otpExpired();
    }
    co_await query(context, db::one(code_sql::discardAll((*session)["user"]["id"].get<std::string>())));
    co_return jsonReply(call.request.version(), 200, *session);
}

asio::awaitable<http::Response> verifyLink(Context &context, Call call)
{
    limitRequests(context, call.peer);
    const auto version = call.request.version();
    const auto redirect = allowedRedirect(context, call.query).value_or(context.settings.publicUrl);
    const auto token = http::queryParameter(call.query, "token").value_or(std::string());
    const auto type = http::queryParameter(call.query, "type").value_or(std::string());

    if (token.empty()) {
        co_return redirectReply(version, errorLocation(redirect, failures::otpExpired()));
    }
    auto results = co_await query(context, db::one(code_sql::reserveByLink(digest(token))));
    if (results.front().empty()) {
        co_return redirectReply(version, errorLocation(redirect, failures::otpExpired()));
    }
    const auto reserved = code_sql::readReserved(results.front()).front();
    if (reserved.flowStateId) {
        // PKCE: the browser gets only an authorization code; the session needs the verifier,
        // which never left the program that asked for the code.
        const auto authCode = randomToken(kAuthCodeBytes);
        auto given = co_await query(context, db::one(code_sql::consumeForFlow(reserved.id, digest(authCode))));
        if (given.front().scalar().value_or("0") == "0") {
            co_return redirectReply(version, errorLocation(redirect, failures::otpExpired()));
        }
        co_return redirectReply(version, authCodeLocation(redirect, authCode));
    }
    auto session = co_await openSession(context, code_sql::consume(reserved.id, otpAmr()),
                                        userAgent(call.request), call.peer.address);
    if (!session) {
        co_return redirectReply(version, errorLocation(redirect, failures::otpExpired()));
    }
    co_await query(context, db::one(code_sql::discardAll((*session)["user"]["id"].get<std::string>())));
    co_return redirectReply(version, sessionLocation(redirect, *session, type));
}

} // namespace vendimo::auth::handlers
