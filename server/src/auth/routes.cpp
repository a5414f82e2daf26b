/*
 * Mounts the /auth/v1 handler and turns each request into a Call: it resolves the client address,
 * strips the prefix, maps method and path to an endpoint, checks the API key and hands off to a
 * handler coroutine. A Failure thrown anywhere becomes its error reply. Any other exception is
 * logged and answered as an unexpected failure. Every reply, error or not, gets the API version
 * header. One Context, created at registration, is shared by all requests through the lambda's
 * shared_ptr.
 */
#include "auth/routes.h"

#include <memory>

#include "auth/client_address.h"
#include "auth/handlers.h"
#include "log/logger.h"

namespace vendimo::auth {
namespace asio = boost::asio;

namespace {

constexpr std::string_view kPrefix = "/auth/v1";
// Auth bodies are small JSON objects; metadata included, 64 KiB is plenty.
constexpr std::size_t kBodyLimit = 64 * 1024;

enum class Endpoint {
    Signup, Token, Otp, Verify, VerifyLink, Recover, GetUser, UpdateUser, Logout, Settings, Health, Jwks, None
};

// Matches the path left after the prefix exactly. An unknown path, or a known path with another
// method, gives None, which dispatch answers with not found. /verify is split by method: POST runs
// the code check and GET runs the e-mail link.
Endpoint endpointOf(boost::beast::http::verb method, std::string_view path)
{
    using boost::beast::http::verb;
    const bool get = method == verb::get;
    const bool post = method == verb::post;
    if (path == "/signup" && post) return Endpoint::Signup;
    if (path == "/token" && post) return Endpoint::Token;
    if (path == "/otp" && post) return Endpoint::Otp;
    if (path == "/verify" && post) return Endpoint::Verify;
    if (path == "/verify" && get) return Endpoint::VerifyLink;
    if (path == "/recover" && post) return Endpoint::Recover;
    if (path == "/user" && get) return Endpoint::GetUser;
    if (path == "/user" && (method == verb::put || method == verb::patch)) return Endpoint::UpdateUser;
    if (path == "/logout" && post) return Endpoint::Logout;
    if (path == "/settings" && get) return Endpoint::Settings;
    if (path == "/health" && get) return Endpoint::Health;
    if (path == "/.well-known/jwks.json" && get) return Endpoint::Jwks;
    return Endpoint::None;
}

Call makeCall(const Context &context, http::Request request, http::Peer peer)
{
    // From here on the peer is the client, also behind the configured proxy: limits and session
    // records name it.
    peer.address = clientAddress(peer.address, http::header(request, "x-forwarded-for"),
                                 context.settings.authLimits.trustedProxy);
    Call call;
    // The target is copied before the request is moved into the Call.
    const std::string target(request.target());
    // This relies on the router passing only targets under the prefix. For example,
    // "/auth/v1/token?grant_type=password" gives the path "/token" and the query
    // "grant_type=password".
    call.path = std::string(http::pathOf(target).substr(kPrefix.size()));
    call.query = std::string(http::queryOf(target));
    call.request = std::move(request);
    call.peer = std::move(peer);
    return call;
}

void logUnexpected(const std::exception &e)
{
    log::error("auth.unexpected_failure", {{"error", e.what()}});
}

void markApiVersion(http::Response &response)
{
    response.set("X-Supabase-Api-Version", "2024-01-01");
}

asio::awaitable<http::Response> dispatch(Context &context, Call call)
{
    const auto endpoint = endpointOf(call.request.method(), call.path);
    // The e-mail link is opened by a browser, which has no key to send.
    if (endpoint != Endpoint::VerifyLink) {
        // Runs before any handler and before the endpoint is known to exist, so even an unknown
        // path goes through the key check first.
        requireApiKey(context, call.request);
    }
    switch (endpoint) {
    case Endpoint::Signup: co_return co_await handlers::signup(context, std::move(call));
    case Endpoint::Token: co_return co_await handlers::token(context, std::move(call));
    case Endpoint::Otp: co_return co_await handlers::otp(context, std::move(call));
    case Endpoint::Verify: co_return co_await handlers::verify(context, std::move(call));
    case Endpoint::VerifyLink: co_return co_await handlers::verifyLink(context, std::move(call));
    case Endpoint::Recover: co_return co_await handlers::recover(context, std::move(call));
    case Endpoint::GetUser: co_return co_await handlers::getUser(context, std::move(call));
    case Endpoint::UpdateUser: co_return co_await handlers::updateUser(context, std::move(call));
    case Endpoint::Logout: co_return co_await handlers::logout(context, std::move(call));
    // These three handlers are synchronous, so their replies are returned without awaiting.
    case Endpoint::Settings: co_return handlers::settings(context, call);
    case Endpoint::Health: co_return handlers::health(call);
    case Endpoint::Jwks: co_return handlers::jwks(call);
    case Endpoint::None: break;
    }
    // Reached only for Endpoint::None.
    throw failures::notFound();
}

asio::awaitable<http::Response> handle(std::shared_ptr<Context> context, http::Request request, http::Peer peer)
{
    // The HTTP version is kept before the request is moved into makeCall, because the failure
    // replies need it.
    const auto version = request.version();
    http::Response response;
    try {
        response = co_await dispatch(*context, makeCall(*context, std::move(request), std::move(peer)));
    } catch (const Failure &failure) {
        response = failureReply(version, failure);
    } catch (const std::exception &e) {
        logUnexpected(e);
        response = failureReply(version, failures::unexpected());
    }
    // Set after the try block, so success and failure replies alike carry the header.
    markApiVersion(response);
    co_return response;
}

} // namespace

void addRoutes(http::Router &router, runtime::Services &services)
{
    // The lambda copies hold this shared_ptr, which keeps the Context alive for as long as the
    // route is registered.
    auto context = std::make_shared<Context>(services);
    router.add(std::string(kPrefix), kBodyLimit, [context](http::Request request, http::Peer peer) {
        return handle(context, std::move(request), std::move(peer));
    });
}

} // namespace vendimo::auth
