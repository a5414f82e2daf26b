#pragma once

#include <utility>

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "app/services.h"
#include "auth/passwords.h"
#include "auth/rate_limiter.h"
#include "auth/sessions.h"
#include "mail/delivery.h"

namespace vendimo::auth {

// What the auth endpoints share for the life of the server.
struct Context
{
    explicit Context(app::Services &services);

    app::Services &services;
    const config::Settings &settings;
    TokenSettings tokens;
    // Auth requests per client address per minute, and code e-mails per address per hour.
    RateLimiter requests;
    RateLimiter emails;
    PasswordHasher hasher;
    mail::Mailer mailer;
    // Deliveries run one at a time on the blocking pool: a slow SMTP server can hold at most one of
    // its threads, never stall password checks.
    boost::asio::strand<boost::asio::thread_pool::executor_type> mailStrand;
};

} // namespace vendimo::auth
