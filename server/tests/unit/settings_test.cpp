// Settings: what the server refuses to start with, and the defaults it takes.
#include <gtest/gtest.h>

#include "config/settings.h"

namespace {

using namespace vendimo::config;

// Turns a map into an Environment lookup. The lambda keeps its own copy of the map, and a name not
// in it reads as unset (nullopt).
Environment envOf(std::map<std::string, std::string> values)
{
    return [values](const std::string &name) -> std::optional<std::string> {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    };
}

// 32 bytes is accepted while short_secret's 31 is refused, so this is the shortest secret the
// cases allow.
const std::string kSecret(32, 's');

TEST(Settings, takesDefaultsForEverythingOptional)
{
    // Only the database URL and the secret are given; every other value checked below must come
    // from its default.
    auto s = loadSettings(envOf({{"VENDIMO_DB_URL", "host=/tmp"}, {"VENDIMO_JWT_SECRET", kSecret}}));
    EXPECT_EQ(s.listen.host, "127.0.0.1");
    EXPECT_EQ(s.listen.port, 54321);
    EXPECT_EQ(s.publicUrl, "http://127.0.0.1:54321");
    EXPECT_EQ(s.timezone, "America/Sao_Paulo");
    EXPECT_EQ(s.accessTokenLifetime.count(), 3600);
    EXPECT_EQ(s.codeValidity.count(), 600);
    // 10 MiB, that is 10485760 bytes.
    EXPECT_EQ(s.maxUploadBytes, 10u * 1024 * 1024);
}

TEST(Settings, derivesThePublicUrlFromTheListenAddress)
{
    auto s = loadSettings(envOf({{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                 {"VENDIMO_LISTEN", "0.0.0.0:8080"}}));
    EXPECT_EQ(s.publicUrl, "http://0.0.0.0:8080");
    // An explicit public URL is taken as given, with its trailing slash dropped.
    s = loadSettings(envOf({{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                            {"VENDIMO_PUBLIC_URL", "https://loja.example.com/"}}));
    EXPECT_EQ(s.publicUrl, "https://loja.example.com");
}

// One environment that loadSettings must refuse, and the text its error must contain.
struct Refusal
{
    const char *name;
    std::map<std::string, std::string> env;
    const char *mentions;
};

void PrintTo(const Refusal &r, std::ostream *os)
{
    *os << r.name;
}

class SettingsRefused : public testing::TestWithParam<Refusal> {};

TEST_P(SettingsRefused, namesTheSetting)
{
    // If loadSettings returns, FAIL() ends the test. An exception of any type other than
    // SettingError escapes the catch, and gtest reports it as a failure.
    try {
        loadSettings(envOf(GetParam().env));
        FAIL() << "accepted";
    } catch (const SettingError &e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
        // The message must name the setting and stay on a single line.
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
    }
}

// Cases cover missing required values, a 31-byte secret, a listen address without a port or with
// port 70000 (above 65535), a public URL without a scheme, a time zone holding a quote, a
// 60-second lifetime, values that are not numbers, a depth of 0 and a negative byte count. An SMTP
// URL without a sender names VENDIMO_MAIL_FROM, the setting that is missing, not the one given.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRefused,
    testing::Values(
        Refusal{"no_database", {{"VENDIMO_JWT_SECRET", kSecret}}, "VENDIMO_DB_URL"},
        Refusal{"no_secret", {{"VENDIMO_DB_URL", "x"}}, "VENDIMO_JWT_SECRET"},
        Refusal{"short_secret", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", std::string(31, 's')}},
                "VENDIMO_JWT_SECRET"},
        Refusal{"listen_without_port", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                        {"VENDIMO_LISTEN", "localhost"}}, "VENDIMO_LISTEN"},
        Refusal{"listen_port_out_of_range", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                             {"VENDIMO_LISTEN", "127.0.0.1:70000"}}, "VENDIMO_LISTEN"},
        Refusal{"public_url_without_scheme", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                              {"VENDIMO_PUBLIC_URL", "loja.example.com"}}, "VENDIMO_PUBLIC_URL"},
        Refusal{"time_zone_with_quote", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                         {"VENDIMO_TIMEZONE", "UTC'; drop"}}, "VENDIMO_TIMEZONE"},
        Refusal{"token_lifetime_below_minimum", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                                 {"VENDIMO_ACCESS_TOKEN_SECONDS", "60"}},
                "VENDIMO_ACCESS_TOKEN_SECONDS"},
        Refusal{"pool_size_not_a_number", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                           {"VENDIMO_DB_POOL_SIZE", "many"}}, "VENDIMO_DB_POOL_SIZE"},
        Refusal{"embed_depth_zero", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                     {"VENDIMO_MAX_EMBED_DEPTH", "0"}}, "VENDIMO_MAX_EMBED_DEPTH"},
        Refusal{"connections_not_a_number", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                             {"VENDIMO_MAX_CONNECTIONS", "lots"}}, "VENDIMO_MAX_CONNECTIONS"},
        Refusal{"statement_cache_negative", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                             {"VENDIMO_STATEMENT_CACHE_BYTES", "-1"}},
                "VENDIMO_STATEMENT_CACHE_BYTES"},
        Refusal{"smtp_without_sender", {{"VENDIMO_DB_URL", "x"}, {"VENDIMO_JWT_SECRET", kSecret},
                                        {"VENDIMO_SMTP_URL", "smtp://mail:25"}}, "VENDIMO_MAIL_FROM"}),
    [](const testing::TestParamInfo<Refusal> &param) { return std::string(param.param.name); });

} // namespace
