#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vendimo::config {

// A setting that is missing or malformed. `what()` is the one line shown to the operator.
class SettingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ListenAddress
{
    std::string host;
    std::uint16_t port = 0;
};

struct RateLimits
{
    // Code e-mails for one address: at most one per `codeInterval`.
    std::chrono::seconds codeInterval{60};
    // Auth requests from one client address per minute (sign-in, codes, verify, recovery).
    int authRequestsPerMinute = 30;
    // Code and recovery e-mails sent from one client address per hour.
    int emailsPerHour = 30;
};

// How far the authentication service lets anyone guess, and how long a session may live.
struct AuthLimits
{
    // Codes sent to one e-mail address, and wrong codes typed for it, in any 24 hours.
    int codesPerEmailPerDay = 10;
    int codeFailuresPerEmailPerDay = 20;
    // Wrong codes from one client address in any 24 hours (IPv6 clients count by /64).
    int codeFailuresPerClientPerDay = 60;
    // Wrong passwords for one e-mail address per hour.
    int passwordFailuresPerEmailPerHour = 20;
    // A session ends this long after its sign-in, or after this long without a refresh.
    std::chrono::seconds sessionLifetime{30 * 24 * 3600};
    std::chrono::seconds sessionIdleTimeout{7 * 24 * 3600};
    // Threads that hash and check passwords (argon2id, 64 MiB each), apart from file and mail work.
    int passwordThreads = 2;
    // A reverse proxy's address: requests from it are counted by its X-Forwarded-For client.
    std::string trustedProxy;
};

// Every setting of the server, read once from the environment at start.
struct Settings
{
    std::string dbUrl;
    std::string jwtSecret;
    ListenAddress listen{"127.0.0.1", 54321};
    std::string publicUrl;
    std::string storageDir;
    std::string timezone = "America/Sao_Paulo";
    std::vector<std::string> dbSchemas{"public"};
    bool hostedPlatform = false;

    int dbPoolSize = 16;
    int ioThreads = 2;
    std::chrono::milliseconds dbPoolTimeout{10000};
    std::chrono::milliseconds statementTimeout{30000};

    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBodyBytes = 1024 * 1024;
    std::size_t maxUploadBytes = 10 * 1024 * 1024;
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{30000};
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds writeTimeout{30000};

    // Bounds on what one request or one client may cost. PostgreSQL plans a statement in full
    // before it checks privileges, and every open socket holds a descriptor, so an anonymous
    // caller must not be able to ask for unbounded amounts of either.
    std::size_t maxEmbedDepth = 8;
    std::size_t maxEmbeds = 32;
    std::size_t maxFilterNodes = 128;
    // Statement texts kept prepared on one database connection, in bytes; a text longer than
    // maxPreparedStatementBytes always runs unprepared.
    std::size_t statementCacheBytes = 2 * 1024 * 1024;
    std::size_t maxPreparedStatementBytes = 32 * 1024;
    std::size_t maxConnections = 1024;
    std::size_t maxBodyBytesInFlight = 256 * 1024 * 1024;

    std::chrono::seconds accessTokenLifetime{3600};
    std::chrono::seconds codeValidity{600};
    RateLimits rateLimits;
    AuthLimits authLimits;

    std::string smtpUrl;
    std::string smtpUser;
    std::string smtpPassword;
    std::string mailFrom = "Vendimo <nao-responda@vendimo.local>";
    std::string mailOutbox;
    // Where the e-mail link may send the browser besides the public address (prefixes).
    std::vector<std::string> authRedirectUrls;
};

using Environment = std::function<std::optional<std::string>(const std::string &name)>;

// The process environment.
Environment processEnvironment();

// Reads and checks every setting; throws SettingError naming the first bad one.
// `needsSecret` is false for commands that never sign or verify a token (migrate).
Settings loadSettings(const Environment &env, bool needsSecret = true);

} // namespace vendimo::config
