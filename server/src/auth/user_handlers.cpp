// The signed-in user: GET and PUT /user, POST /logout; and the service's own description.
#include "auth/handlers.h"

#include "http/query_string.h"

namespace vendimo::auth::handlers {
namespace asio = boost::asio;

namespace {

// Reads the "scope" query parameter, and a missing one means "global". For example,
// "?scope=others" yields LogoutScope::Others, while "?scope=all" throws a validation failure
// instead of falling back to a default.
LogoutScope scopeOf(const std::string &query)
{
    const auto scope = http::queryParameter(query, "scope").value_or("global");
    if (scope == "global") return LogoutScope::Global;
    if (scope == "local") return LogoutScope::Local;
    if (scope == "others") return LogoutScope::Others;
    throw failures::validation("Unsupported logout scope \"" + scope + "\"");
}

// The e-mail address cannot be changed through /user (the program never does): refusing is
// better than silently keeping the old one.
void refuseEmailChange(const nlohmann::json &body, const Caller &caller)
{
    // A body without an "email" field has nothing to check. The field passes only when its
    // normalized form equals caller.email. An address that does not normalize at all is refused,
    // the same as a different address.
    const auto email = stringField(body, "email");
    if (!email) {
        return;
    }
    const auto normalized = normalizeEmail(*email);
    if (!normalized || *normalized != caller.email) {
        throw Failure(422, "email_change_not_supported", "Changing the e-mail address is not supported");
    }
}

nlohmann::json parsedUser(const db::QueryResult &result)
{
    // The statement selects one json text column. When scalar() holds no value, "{}" is parsed, so
    // the reply is an empty object rather than a parse error.
    return nlohmann::json::parse(result.scalar().value_or("{}"));
}

} // namespace

asio::awaitable<http::Response> getUser(Context &context, Call call)
{
    const auto caller = requireCaller(context, call.request);
    auto results = co_await query(context, db::one(user_sql::userOfSession(caller.userId, caller.sessionId)));
    // No row comes back when the session no longer exists, when it belongs to another user, or
    // when the user is deleted. All three cases are reported as a missing session.
    if (results.front().empty()) {
        throw failures::sessionNotFound();
    }
    co_return jsonReply(call.request.version(), 200, parsedUser(results.front()));
}

asio::awaitable<http::Response> updateUser(Context &context, Call call)
{
    const auto caller = requireCaller(context, call.request);
    const auto body = parseBody(call.request);
    auto password = stringField(body, "password");
    // The password, data and email checks all run before any hashing or database work. A bad field
    // therefore leaves the account untouched and costs no hash.
    if (password && !passwordLongEnough(*password)) {
        throw failures::weakPassword();
    }
    const auto data = dataField(body);
    refuseEmailChange(body, caller);

    // The hash stays empty when no password is given. The update statement then keeps
    // encrypted_password and ends no other sessions.
    std::optional<std::string> hash;
    if (password) {
        hash = co_await context.hasher.hash(std::move(*password));
    }
    auto results = co_await query(context, db::one(user_sql::update(caller.userId, caller.sessionId, hash, data)));
    // An empty result means the session ended, or the user was deleted, after requireCaller. The
    // update's where clause then matched nothing, so nothing changed.
    if (results.front().empty()) {
        throw failures::sessionNotFound();
    }
    co_return jsonReply(call.request.version(), 200, parsedUser(results.front()));
}

asio::awaitable<http::Response> logout(Context &context, Call call)
{
    const auto caller = requireCaller(context, call.request);
    // The scope is parsed before the query, so an unsupported scope fails without ending any
    // session. Success answers 204 with no body.
    const auto scope = scopeOf(call.query);
    co_await query(context, db::one(session_sql::logout(caller.userId, caller.sessionId, scope)));
    co_return http::emptyResponse(call.request.version(), 204);
}

http::Response settings(const Context &, const Call &call)
{
    // The answer is fixed and reads nothing from the context or the request except its HTTP
    // version.
    const nlohmann::json body = {
        {"external", {{"email", true}, {"phone", false}, {"anonymous_users", false}}},
        {"disable_signup", false},
        {"mailer_autoconfirm", false},
        {"phone_autoconfirm", false},
        {"sms_provider", ""},
        {"saml_enabled", false},
    };
    return jsonReply(call.request.version(), 200, body);
}

http::Response health(const Call &call)
{
    return jsonReply(call.request.version(), 200,
                     {{"name", "vendimo-auth"}, {"version", "1"}, {"description", "Vendimo authentication"}});
}

http::Response jwks(const Call &call)
{
    // Access tokens are HS256: there is no public key to publish.
    return jsonReply(call.request.version(), 200, {{"keys", nlohmann::json::array()}});
}

} // namespace vendimo::auth::handlers
