// Per-address limits: counted per key in fixed windows.
#include <gtest/gtest.h>

#include "auth/rate_limiter.h"

namespace {

using namespace vendimo::auth;
using namespace std::chrono_literals;

TEST(RateLimiter, allowsTheLimitPerWindowAndKey)
{
    RateLimiter limiter(3, 60s);
    const auto start = RateLimiter::Clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("10.0.0.1", start + 1s));
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 2s));
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 59s)) << "refusals do not extend nor shorten the window";
    EXPECT_TRUE(limiter.allow("10.0.0.2", start + 2s)) << "another address has its own count";
    EXPECT_TRUE(limiter.allow("10.0.0.1", start + 61s)) << "a new window";
}

TEST(RateLimiter, forgetsEndedWindowsWhenFullAndNeverRefusesForLackOfRoom)
{
    RateLimiter limiter(1, 60s, 2);
    const auto start = RateLimiter::Clock::now();
    EXPECT_TRUE(limiter.allow("a", start));
    EXPECT_TRUE(limiter.allow("b", start));
    EXPECT_TRUE(limiter.allow("c", start)) << "untracked, but let through";
    EXPECT_TRUE(limiter.allow("c", start)) << "still untracked";
    EXPECT_FALSE(limiter.allow("a", start));
    // Once a and b ended, c gets tracked like anyone else.
    EXPECT_TRUE(limiter.allow("c", start + 61s));
    EXPECT_FALSE(limiter.allow("c", start + 62s));
}

} // namespace
