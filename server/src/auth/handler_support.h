#pragma once

#include <utility>

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "auth/codes.h"
#include "auth/context.h"
#include "auth/failure.h"
#include "auth/pkce.h"
#include "auth/sessions.h"
#include "auth/users.h"
#include "db/types.h"
#include "http/types.h"
#include "mail/message.h"

namespace vendimo::auth {

// One auth request, as the routes hand it to a handler.
struct Call
{
    http::Request request;
    http::Peer peer;
    std::string path;  // below /auth/v1, e.g. "/token"
    std::string query; // without '?'
};

// --- Reading requests (throw Failure) ---

// The body as a JSON object; an empty body is an empty object.
nlohmann::json parseBody(const http::Request &request);
// A string member; absent or null gives nothing, another type is a validation failure.
std::optional<std::string> stringField(const nlohmann::json &body, const char *name);
// A boolean member with a default.
bool boolField(const nlohmann::json &body, const char *name, bool fallback);
// The `data` member as JSON object text; absent or null gives nothing.
std::optional<std::string> dataField(const nlohmann::json &body);
// The e-mail member, normalised; a missing or malformed one is a failure.
std::string emailField(const nlohmann::json &body);
// The PKCE challenge of a code request, if any.
std::optional<PkceChallenge> challengeField(const nlohmann::json &body);

// The request must carry one of this server's keys (anon or service_role) as `apikey`.
void requireApiKey(const Context &context, const http::Request &request);
// Counts the request against its client's per-minute limit.
void limitRequests(Context &context, const http::Peer &peer);

// The signed-in caller of /user and /logout, from the bearer access token.
struct Caller
{
    std::string userId;
    std::string sessionId;
    std::string email;
};
Caller requireCaller(const Context &context, const http::Request &request);

std::string userAgent(const http::Request &request);

// --- Answers ---

http::Response jsonReply(unsigned version, int status, const nlohmann::json &body);
http::Response failureReply(unsigned version, const Failure &failure);
// 303 to `location`.
http::Response redirectReply(unsigned version, const std::string &location);

// --- Work ---

// Runs statements as the server's own user in one transaction. A database error is logged (its
// SQLSTATE only: messages may quote values) and becomes an unexpected failure.
boost::asio::awaitable<std::vector<db::QueryResult>> query(Context &context, std::vector<db::Statement> statements);

// Opens a session from `source`: the session object, or nothing when the source yielded no user.
boost::asio::awaitable<std::optional<nlohmann::json>> openSession(Context &context, SessionSource source,
                                                                  std::string userAgent, std::string address);

// A session object from a row (session id, amr method, user json) and its refresh token.
nlohmann::json sessionFromRow(const Context &context, const db::QueryResult &result,
                              const std::string &refreshToken);

// Looks the e-mail's live user up, first creating it when `create` is set; `created` tells
// whether this request created it (only then does `metadata` apply).
struct ResolvedUser
{
    std::optional<UserRecord> user;
    bool created = false;
};
boost::asio::awaitable<ResolvedUser> resolveUser(Context &context, std::string email, bool create,
                                                 std::string metadata, std::optional<std::string> passwordHash);

// Sends a new code to a user: counts the client's e-mail limit, checks the address's daily budget,
// claims the per-e-mail interval,
// stores the code and delivers the message. When delivery fails, the code is removed before the
// failure is thrown, so no code that nobody received stays valid.
struct CodeRequest
{
    std::string userId;
    std::string email;
    CodeKind kind = CodeKind::Otp;
    std::optional<PkceChallenge> challenge;
    std::optional<std::string> redirect; // already allowed
    std::string address;
    std::optional<std::string> metadata; // the request's `data`, for a first confirmation
    std::optional<std::string> passwordHash; // only from the sign-up that created the account
};
boost::asio::awaitable<void> sendCode(Context &context, CodeRequest request);

// The redirect of a request's `redirect_to`, when it is allowed.
std::optional<std::string> allowedRedirect(const Context &context, const std::string &query);

} // namespace vendimo::auth
