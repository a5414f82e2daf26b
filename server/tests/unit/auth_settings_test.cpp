// Settings of the authentication service: redirect addresses and the limits' defaults.
#include <gtest/gtest.h>

#include "config/settings.h"

namespace {

using namespace vendimo::config;

Settings load(std::map<std::string, std::string> values)
{
    values.emplace("VENDIMO_DB_URL", "x");
    values.emplace("VENDIMO_JWT_SECRET", std::string(32, 's'));
    return loadSettings([values](const std::string &name) -> std::optional<std::string> {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    });
}

TEST(AuthSettings, defaultsKeepCodesAndLimitsStrict)
{
    const auto s = load({});
    EXPECT_EQ(s.codeValidity.count(), 600);
    EXPECT_EQ(s.rateLimits.codeInterval.count(), 60);
    EXPECT_EQ(s.accessTokenLifetime.count(), 3600);
    EXPECT_TRUE(s.authRedirectUrls.empty());
}

TEST(AuthSettings, readsRedirectAddressesAndRefusesOtherSchemes)
{
    const auto s = load({{"VENDIMO_AUTH_REDIRECT_URLS", "https://app.loja.example/auth, http://10.0.0.5:8080"}});
    EXPECT_EQ(s.authRedirectUrls, (std::vector<std::string>{"https://app.loja.example/auth", "http://10.0.0.5:8080"}));
    try {
        load({{"VENDIMO_AUTH_REDIRECT_URLS", "https://ok.example, javascript:alert(1)"}});
        FAIL() << "accepted";
    } catch (const SettingError &e) {
        EXPECT_NE(std::string(e.what()).find("VENDIMO_AUTH_REDIRECT_URLS"), std::string::npos);
    }
}

TEST(AuthSettings, refusesAccessTokensShorterThanTheClientsRefreshMargin)
{
    EXPECT_THROW(load({{"VENDIMO_ACCESS_TOKEN_SECONDS", "119"}}), SettingError);
    EXPECT_EQ(load({{"VENDIMO_ACCESS_TOKEN_SECONDS", "120"}}).accessTokenLifetime.count(), 120);
    EXPECT_THROW(load({{"VENDIMO_CODE_VALIDITY_SECONDS", "0"}}), SettingError);
    EXPECT_THROW(load({{"VENDIMO_EMAILS_PER_HOUR", "0"}}), SettingError);
}

TEST(AuthSettings, boundGuessingAndSessionsByDefaultAndRefuseNonsense)
{
    const auto s = load({});
    EXPECT_EQ(s.authLimits.codesPerEmailPerDay, 10);
    EXPECT_EQ(s.authLimits.codeFailuresPerEmailPerDay, 20);
    EXPECT_EQ(s.authLimits.sessionLifetime.count(), 30 * 24 * 3600);
    EXPECT_EQ(s.authLimits.sessionIdleTimeout.count(), 7 * 24 * 3600);
    EXPECT_TRUE(s.authLimits.trustedProxy.empty());
    EXPECT_EQ(load({{"VENDIMO_TRUSTED_PROXY", "::1"}}).authLimits.trustedProxy, "::1");
    for (const auto &[name, value] : std::vector<std::pair<std::string, std::string>>{
             {"VENDIMO_CODES_PER_EMAIL_PER_DAY", "0"},
             {"VENDIMO_CODE_FAILURES_PER_EMAIL_PER_DAY", "-1"},
             {"VENDIMO_CODE_FAILURES_PER_CLIENT_PER_DAY", "0"},
             {"VENDIMO_PASSWORD_FAILURES_PER_HOUR", "x"},
             {"VENDIMO_SESSION_LIFETIME_SECONDS", "60"},
             {"VENDIMO_SESSION_IDLE_SECONDS", "3000000"}, // longer than the lifetime
             {"VENDIMO_PASSWORD_THREADS", "0"},
             {"VENDIMO_TRUSTED_PROXY", "proxy.local"},
             {"VENDIMO_TRUSTED_PROXY", "10.0.0.1/8"}}) {
        try {
            load({{name, value}});
            ADD_FAILURE() << name << "=" << value << " accepted";
        } catch (const SettingError &e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

} // namespace
