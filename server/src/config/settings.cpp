/*
 * Turns environment variables into one checked Settings value. loadSettings starts from the
 * defaults of Settings and asks an Environment function for each variable, so a caller can pass
 * any lookup function instead of processEnvironment. Reader treats an unset or empty variable as
 * absent and keeps the default. A present value is parsed against bounds set for that setting, and
 * the first bad value throws a SettingError naming it. Some steps depend on order: publicUrl is
 * derived from listen, and the idle timeout is compared only after both session durations are
 * read.
 */
#include "config/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <thread>

#include <arpa/inet.h>

namespace vendimo::config {
namespace {

// This is a count of bytes in the string, not of characters.
constexpr std::size_t kMinSecretBytes = 32;
constexpr std::chrono::seconds kMinAccessTokenLifetime{120};

// from_chars must consume the whole text. "", "12abc" and " 5" all throw, and a value beyond int64
// throws through ec. For example, "70000" with max 65535 throws with both bounds in the message.
std::int64_t parseInteger(const std::string &name, const std::string &text, std::int64_t min,
                          std::int64_t max)
{
    std::int64_t value = 0;
    const auto *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < min || value > max) {
        throw SettingError(name + ": expected a whole number between " + std::to_string(min)
                           + " and " + std::to_string(max) + ", got \"" + text + "\"");
    }
    return value;
}

ListenAddress parseListen(const std::string &text)
{
    // rfind takes the last colon. "[::1]:8080" gives host "[::1]", then "::1" once the brackets
    // are stripped, and port 8080. ":8080" is rejected because the host would be empty, and port 0
    // is accepted.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw SettingError("VENDIMO_LISTEN: expected host:port, got \"" + text + "\"");
    }
    ListenAddress address;
    address.host = text.substr(0, colon);
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']') {
        address.host = address.host.substr(1, address.host.size() - 2);
    }
    address.port = static_cast<std::uint16_t>(
        parseInteger("VENDIMO_LISTEN", text.substr(colon + 1), 0, 65535));
    return address;
}

std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // The <= bound lets the text after the last comma be processed as the final item. Only spaces
    // are trimmed, and empty items are dropped. For example, "a, ,b," gives ["a","b"]. An item of
    // only spaces is cleared whole, because erase(0, npos) removes everything.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        auto item = text.substr(start, comma - start);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty()) {
            items.push_back(item);
        }
        start = comma + 1;
    }
    return items;
}

bool isIpAddress(const std::string &text)
{
    // A 16-byte buffer fits an IPv6 address. Host names are rejected, because inet_pton accepts
    // only numeric addresses.
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// Reads optional settings with a common shape: absent or empty keeps the default.
class Reader
{
public:
    // Reader keeps a reference to env, so it must not outlive env. In loadSettings it is a local.
    explicit Reader(const Environment &env)
        : m_env(env)
    {}

    std::optional<std::string> text(const std::string &name) const
    {
        auto value = m_env(name);
        if (!value || value->empty()) {
            return std::nullopt;
        }
        return value;
    }

    // The raw number becomes a count of Duration's own unit. That unit is milliseconds for the
    // *_MS settings and seconds for the *_SECONDS ones.
    template<typename Duration>
    void duration(const std::string &name, Duration &target, std::int64_t min, std::int64_t max) const
    {
        if (auto value = text(name)) {
            target = Duration(parseInteger(name, *value, min, max));
        }
    }

    template<typename Int>
    void integer(const std::string &name, Int &target, std::int64_t min, std::int64_t max) const
    {
        if (auto value = text(name)) {
            target = static_cast<Int>(parseInteger(name, *value, min, max));
        }
    }

private:
    const Environment &m_env;
};

} // namespace

Environment processEnvironment()
{
    // getenv is called each time a name is looked up. A variable set to "" comes back as an empty
    // string, which Reader then treats as unset.
    return [](const std::string &name) -> std::optional<std::string> {
        if (const char *value = std::getenv(name.c_str())) {
            return std::string(value);
        }
        return std::nullopt;
    };
}

Settings loadSettings(const Environment &env, bool needsSecret)
{
    const Reader read(env);
    Settings s;

    auto dbUrl = read.text("VENDIMO_DB_URL");
    if (!dbUrl) {
        throw SettingError("VENDIMO_DB_URL is not set: give the libpq connection string of the database");
    }
    s.dbUrl = *dbUrl;

    // The secret is read even when it is not required. Its length is enforced only when
    // needsSecret is true.
    if (auto secret = read.text("VENDIMO_JWT_SECRET")) {
        s.jwtSecret = *secret;
    }
    if (needsSecret) {
        if (s.jwtSecret.empty()) {
            throw SettingError("VENDIMO_JWT_SECRET is not set: give a secret of at least 32 bytes");
        }
        if (s.jwtSecret.size() < kMinSecretBytes) {
            throw SettingError("VENDIMO_JWT_SECRET is too short: it needs at least 32 bytes");
        }
    }

    if (auto listen = read.text("VENDIMO_LISTEN")) {
        s.listen = parseListen(*listen);
    }
    if (auto url = read.text("VENDIMO_PUBLIC_URL")) {
        if (url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0) {
            throw SettingError("VENDIMO_PUBLIC_URL: expected an http:// or https:// address, got \""
                               + *url + "\"");
        }
        s.publicUrl = *url;
        while (!s.publicUrl.empty() && s.publicUrl.back() == '/') {
            s.publicUrl.pop_back();
        }
    } else {
        const bool v6 = s.listen.host.find(':') != std::string::npos;
        s.publicUrl = "http://" + (v6 ? "[" + s.listen.host + "]" : s.listen.host) + ":"
                      + std::to_string(s.listen.port);
    }
    if (auto dir = read.text("VENDIMO_STORAGE_DIR")) {
        s.storageDir = *dir;
    }
    if (auto tz = read.text("VENDIMO_TIMEZONE")) {
        // Only the characters are checked, not whether such a zone exists.
        for (char c : *tz) {
            const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_'
                            || c == '-' || c == '+';
            if (!ok) {
                throw SettingError("VENDIMO_TIMEZONE: not a time zone name: \"" + *tz + "\"");
            }
        }
        s.timezone = *tz;
    }
    if (auto schemas = read.text("VENDIMO_DB_SCHEMAS")) {
        s.dbSchemas = splitList(*schemas);
        // A value such as "," or " , " splits into nothing and is refused.
        if (s.dbSchemas.empty()) {
            throw SettingError("VENDIMO_DB_SCHEMAS: expected a comma-separated list of schemas");
        }
    }
    if (auto platform = read.text("VENDIMO_PLATFORM")) {
        if (*platform != "hosted" && *platform != "local") {
            throw SettingError("VENDIMO_PLATFORM: expected \"local\" or \"hosted\", got \"" + *platform
                               + "\"");
        }
        s.hostedPlatform = *platform == "hosted";
    }

    // hardware_concurrency may return 0, so at least 1 thread is used. This replaces the header
    // default before VENDIMO_IO_THREADS can override it.
    s.ioThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    read.integer("VENDIMO_IO_THREADS", s.ioThreads, 1, 64);
    read.integer("VENDIMO_DB_POOL_SIZE", s.dbPoolSize, 1, 500);
    read.duration("VENDIMO_DB_POOL_TIMEOUT_MS", s.dbPoolTimeout, 1, 600000);
    read.duration("VENDIMO_STATEMENT_TIMEOUT_MS", s.statementTimeout, 0, 3600000);
    read.integer("VENDIMO_MAX_HEADER_BYTES", s.maxHeaderBytes, 1024, 1024 * 1024);
    read.integer("VENDIMO_MAX_BODY_BYTES", s.maxBodyBytes, 1024, 256 * 1024 * 1024);
    read.integer("VENDIMO_MAX_UPLOAD_BYTES", s.maxUploadBytes, 1024, 1024LL * 1024 * 1024);
    read.duration("VENDIMO_HEADER_TIMEOUT_MS", s.headerTimeout, 100, 600000);
    read.duration("VENDIMO_BODY_TIMEOUT_MS", s.bodyTimeout, 100, 3600000);
    read.duration("VENDIMO_IDLE_TIMEOUT_MS", s.idleTimeout, 100, 3600000);
    read.duration("VENDIMO_WRITE_TIMEOUT_MS", s.writeTimeout, 100, 3600000);

    read.integer("VENDIMO_MAX_EMBED_DEPTH", s.maxEmbedDepth, 1, 64);
    read.integer("VENDIMO_MAX_EMBEDS", s.maxEmbeds, 1, 1000);
    read.integer("VENDIMO_MAX_FILTER_NODES", s.maxFilterNodes, 1, 10000);
    read.integer("VENDIMO_STATEMENT_CACHE_BYTES", s.statementCacheBytes, 0, 1024LL * 1024 * 1024);
    read.integer("VENDIMO_MAX_PREPARED_STATEMENT_BYTES", s.maxPreparedStatementBytes, 0,
                 16 * 1024 * 1024);
    read.integer("VENDIMO_MAX_CONNECTIONS", s.maxConnections, 1, 1000000);
    read.integer("VENDIMO_MAX_BODY_BYTES_IN_FLIGHT", s.maxBodyBytesInFlight, 64 * 1024,
                 64LL * 1024 * 1024 * 1024);

    // The lower bound is kMinAccessTokenLifetime, 120 seconds, and the upper bound is one week.
    read.duration("VENDIMO_ACCESS_TOKEN_SECONDS", s.accessTokenLifetime,
                  kMinAccessTokenLifetime.count(), 7 * 24 * 3600);
    read.duration("VENDIMO_CODE_VALIDITY_SECONDS", s.codeValidity, 1, 7 * 24 * 3600);
    read.duration("VENDIMO_CODE_INTERVAL_SECONDS", s.rateLimits.codeInterval, 0, 24 * 3600);
    read.integer("VENDIMO_AUTH_REQUESTS_PER_MINUTE", s.rateLimits.authRequestsPerMinute, 1, 1000000);
    read.integer("VENDIMO_EMAILS_PER_HOUR", s.rateLimits.emailsPerHour, 1, 1000000);

    auto &auth = s.authLimits;
    read.integer("VENDIMO_CODES_PER_EMAIL_PER_DAY", auth.codesPerEmailPerDay, 1, 1000000);
    read.integer("VENDIMO_CODE_FAILURES_PER_EMAIL_PER_DAY", auth.codeFailuresPerEmailPerDay, 1, 1000000);
    read.integer("VENDIMO_CODE_FAILURES_PER_CLIENT_PER_DAY", auth.codeFailuresPerClientPerDay, 1, 1000000);
    read.integer("VENDIMO_PASSWORD_FAILURES_PER_HOUR", auth.passwordFailuresPerEmailPerHour, 1, 1000000);
    read.duration("VENDIMO_SESSION_LIFETIME_SECONDS", auth.sessionLifetime, 3600, 366LL * 24 * 3600);
    read.duration("VENDIMO_SESSION_IDLE_SECONDS", auth.sessionIdleTimeout, 600, 366LL * 24 * 3600);
    // The check runs after both durations are read, so it also catches an idle timeout set above
    // the default lifetime, or a lifetime set below the default idle timeout.
    if (auth.sessionIdleTimeout > auth.sessionLifetime) {
        throw SettingError("VENDIMO_SESSION_IDLE_SECONDS: must not exceed VENDIMO_SESSION_LIFETIME_SECONDS");
    }
    read.integer("VENDIMO_PASSWORD_THREADS", auth.passwordThreads, 1, 64);
    if (auto proxy = read.text("VENDIMO_TRUSTED_PROXY")) {
        if (!isIpAddress(*proxy)) {
            throw SettingError("VENDIMO_TRUSTED_PROXY: expected an IPv4 or IPv6 address, got \"" + *proxy + "\"");
        }
        auth.trustedProxy = *proxy;
    }

    if (auto smtp = read.text("VENDIMO_SMTP_URL")) {
        if (smtp->rfind("smtp://", 0) != 0 && smtp->rfind("smtps://", 0) != 0) {
            throw SettingError("VENDIMO_SMTP_URL: expected an smtp:// or smtps:// address");
        }
        s.smtpUrl = *smtp;
        // VENDIMO_MAIL_FROM is required only together with an SMTP URL. It is read again below to
        // store it, and without an SMTP URL the default sender stays.
        auto from = read.text("VENDIMO_MAIL_FROM");
        if (!from) {
            throw SettingError("VENDIMO_MAIL_FROM is not set: it is needed with VENDIMO_SMTP_URL");
        }
    }
    if (auto user = read.text("VENDIMO_SMTP_USER")) {
        s.smtpUser = *user;
    }
    if (auto password = read.text("VENDIMO_SMTP_PASSWORD")) {
        s.smtpPassword = *password;
    }
    if (auto from = read.text("VENDIMO_MAIL_FROM")) {
        s.mailFrom = *from;
    }
    if (auto outbox = read.text("VENDIMO_MAIL_OUTBOX")) {
        s.mailOutbox = *outbox;
    }
    if (auto redirects = read.text("VENDIMO_AUTH_REDIRECT_URLS")) {
        for (auto &url : splitList(*redirects)) {
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
                throw SettingError("VENDIMO_AUTH_REDIRECT_URLS: expected http:// or https:// addresses, got \""
                                   + url + "\"");
            }
            s.authRedirectUrls.push_back(std::move(url));
        }
    }
    return s;
}

} // namespace vendimo::config
