/*
 * Builds /rest/v1 requests for the HTTP tests. A caller pairs an apikey with an optional bearer
 * token, and userToken signs HS256 claims with the shared JWT secret. uniqueName keeps object
 * names apart across processes and calls. reloadSchemaUntilReady lets a suite use objects it has
 * just created.
 */
#include "rest_http_support.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "jwt/jwt.h"

namespace vendimo::test::rest_http {

std::string uniqueName(const std::string &prefix)
{
    // The process id separates concurrent test processes, and the atomic counter separates calls
    // within one: "inj" gives inj_<pid>_0, then inj_<pid>_1.
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

std::string userToken(const std::string &userId, std::chrono::seconds lifetime, const std::string &role)
{
    // The exp claim is now plus the lifetime in seconds; a negative lifetime yields a token that
    // has already expired.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    nlohmann::json claims{
        {"sub", userId}, {"role", role}, {"aud", "authenticated"}, {"exp", now + lifetime.count()}};
    return jwt::signHs256(claims, TestBackend::get().jwtSecret);
}

Caller serviceCaller()
{
    return {TestBackend::get().serviceKey, TestBackend::get().serviceKey};
}

Caller anonCaller()
{
    return {TestBackend::get().anonKey, ""};
}

Caller userCaller(const std::string &userId)
{
    return {TestBackend::get().anonKey, userToken(userId)};
}

HttpResponse rest(const std::string &method, const std::string &path, const std::string &body,
                  const Headers &extra, const Caller &caller)
{
    Headers headers{{"Content-Type", "application/json"}};
    // An empty apikey or bearer leaves its header out entirely, which the tests use to send
    // requests without one.
    if (!caller.apikey.empty())
        headers.emplace_back("apikey", caller.apikey);
    if (!caller.bearer.empty())
        headers.emplace_back("Authorization", "Bearer " + caller.bearer);
    for (const auto &header : extra)
        headers.push_back(header);
    return httpRequest(method, TestBackend::get().url + "/rest/v1/" + path, headers, body);
}

void reloadSchemaUntilReady(const std::string &prefix)
{
    sql("create table " + prefix + "_ready ()");
    sql("notify pgrst, 'reload schema'");
    // Tries up to 200 times, 50 ms apart, which is roughly ten seconds before giving up.
    for (int i = 0; i < 200; ++i) {
        if (rest("GET", prefix + "_ready?limit=0").status == 200)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the schema cache never showed " + prefix + "_ready");
}

} // namespace vendimo::test::rest_http
