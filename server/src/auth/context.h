#pragma once

#include <utility>

#include <boost/asio/thread_pool.hpp>

#include "runtime/services.h"
#include "auth/passwords.h"
#include "auth/rate_limiter.h"
#include "auth/sessions.h"
#include "mail/delivery.h"

namespace vendimo::auth {

// What the auth endpoints share for the life of the server.
struct Context
{
    explicit Context(runtime::Services &services);

    runtime::Services &services;
    const config::Settings &settings;
    TokenSettings tokens;
    // Per client (see limiterKey): auth requests per minute, code e-mails per hour, wrong codes
    // per day.
    RateLimiter requests;
    RateLimiter emails;
    RateLimiter codeFailures;
    PasswordHasher hasher;
    mail::Mailer mailer;
};

} // namespace vendimo::auth
