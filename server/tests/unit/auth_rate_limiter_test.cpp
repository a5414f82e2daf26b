// Per-client limits: counted per key in fixed windows, keyed by the client a request comes from.
#include <gtest/gtest.h>

#include "auth/client_address.h"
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

TEST(RateLimiter, sharesOneWindowAmongKeysItHasNoRoomFor)
{
    RateLimiter limiter(2, 60s, 2);
    const auto start = RateLimiter::Clock::now();
    EXPECT_TRUE(limiter.allow("a", start));
    EXPECT_TRUE(limiter.allow("b", start));
    // Full of live keys: newcomers draw from one shared budget instead of passing unchecked.
    EXPECT_TRUE(limiter.allow("c", start));
    EXPECT_TRUE(limiter.allow("d", start));
    EXPECT_FALSE(limiter.allow("e", start)) << "a fresh address does not get a fresh budget";
    EXPECT_TRUE(limiter.exhausted("f", start));
    EXPECT_TRUE(limiter.allow("a", start)) << "tracked keys keep their own count";
    EXPECT_FALSE(limiter.exhausted("b", start));
    // Once a and b ended, c gets tracked like anyone else.
    EXPECT_TRUE(limiter.allow("c", start + 61s));
    EXPECT_TRUE(limiter.allow("c", start + 62s));
    EXPECT_FALSE(limiter.allow("c", start + 63s));
    EXPECT_TRUE(limiter.exhausted("c", start + 63s));
}

TEST(ClientKeys, groupIpv6ByItsSlash64AndReadForwardedForOnlyFromTheProxy)
{
    struct KeyCase
    {
        std::string address;
        std::string key;
    };
    for (const auto &c : std::vector<KeyCase>{
             {"203.0.113.5", "203.0.113.5"},
             {"::ffff:203.0.113.5", "203.0.113.5"},
             {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
             {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
             {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
             {"not an address", "not an address"}}) {
        EXPECT_EQ(limiterKey(c.address), c.key) << c.address;
    }

    struct ForwardCase
    {
        std::string socket;
        std::optional<std::string> forwardedFor;
        std::string proxy;
        std::string client;
    };
    for (const auto &c : std::vector<ForwardCase>{
             {"10.0.0.1", "198.51.100.7", "", "10.0.0.1"},                 // no proxy configured
             {"10.0.0.9", "198.51.100.7", "10.0.0.1", "10.0.0.9"},         // not from the proxy
             {"10.0.0.1", std::nullopt, "10.0.0.1", "10.0.0.1"},           // the proxy said nothing
             {"10.0.0.1", "198.51.100.7", "10.0.0.1", "198.51.100.7"},
             {"10.0.0.1", "1.2.3.4, 198.51.100.7", "10.0.0.1", "198.51.100.7"}, // left is the client's
             {"10.0.0.1", "198.51.100.7, 10.0.0.1", "10.0.0.1", "198.51.100.7"}, // the proxy's own hop
             {"10.0.0.1", "1.2.3.4, junk", "10.0.0.1", "10.0.0.1"},        // unreadable: the proxy
             {"::1", "[2001:db8::5]", "0:0::1", "2001:db8::5"},
             {"::ffff:10.0.0.1", " 198.51.100.7 ", "10.0.0.1", "198.51.100.7"}}) {
        EXPECT_EQ(clientAddress(c.socket, c.forwardedFor, c.proxy), c.client)
            << c.socket << " / " << c.forwardedFor.value_or("-") << " / " << c.proxy;
    }
}

} // namespace
