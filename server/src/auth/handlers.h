#pragma once

#include <utility>

#include <boost/asio/awaitable.hpp>

#include "auth/context.h"
#include "auth/handler_support.h"
#include "http/types.h"

// The /auth/v1 endpoints. Each throws Failure for what the caller did wrong; the routes turn it
// into the error body.
namespace vendimo::auth::handlers {

// Codes and sign-up (code_handlers.cpp).
boost::asio::awaitable<http::Response> signup(Context &context, Call call);
boost::asio::awaitable<http::Response> otp(Context &context, Call call);
boost::asio::awaitable<http::Response> recover(Context &context, Call call);
boost::asio::awaitable<http::Response> verify(Context &context, Call call);
// GET /verify: the e-mail link, answered with a redirect.
boost::asio::awaitable<http::Response> verifyLink(Context &context, Call call);

// Grants (token_handlers.cpp).
boost::asio::awaitable<http::Response> token(Context &context, Call call);

// The signed-in user (user_handlers.cpp).
boost::asio::awaitable<http::Response> getUser(Context &context, Call call);
boost::asio::awaitable<http::Response> updateUser(Context &context, Call call);
boost::asio::awaitable<http::Response> logout(Context &context, Call call);
http::Response settings(const Context &context, const Call &call);
http::Response health(const Call &call);
http::Response jwks(const Call &call);

} // namespace vendimo::auth::handlers
