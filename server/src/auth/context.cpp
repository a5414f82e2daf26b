/*
 * Builds the shared auth Context from the runtime services: token settings, three per-client
 * limiters with one-minute, one-hour and 24-hour windows, a password hasher that queues at most 64
 * jobs, and the mailer.
 */
#include "auth/context.h"

#include "auth/secrets.h"

namespace vendimo::auth {
namespace {

// Password jobs allowed to wait for the pool before requests are turned away.
constexpr int kMaxPendingPasswordJobs = 64;

// The issuer URL is publicUrl with "/auth/v1" appended.
TokenSettings tokenSettings(const config::Settings &settings)
{
    initCrypto();
    return TokenSettings{settings.jwtSecret, settings.publicUrl + "/auth/v1", settings.accessTokenLifetime};
}

} // namespace

// Members are initialised in their declaration order in Context, which this list follows.
Context::Context(runtime::Services &s)
    : services(s)
    , settings(s.settings)
    , tokens(tokenSettings(s.settings))
    , requests(s.settings.rateLimits.authRequestsPerMinute, std::chrono::minutes(1))
    , emails(s.settings.rateLimits.emailsPerHour, std::chrono::hours(1))
    , codeFailures(s.settings.authLimits.codeFailuresPerClientPerDay, std::chrono::hours(24))
    , hasher(s.passwords, kMaxPendingPasswordJobs)
    , mailer(mail::Mailer::configFrom(s.settings))
{}

} // namespace vendimo::auth
