#pragma once

// Helpers of the /rest/v1 HTTP tests: requests with a key or a token, unique object names and
// waiting for the schema cache to see new objects.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "http_client.h"
#include "jwt/jwt.h"
#include "test_backend.h"

namespace vendimo::test::rest_http {

// A name no other test process uses: test cases run as separate processes, possibly at once.
inline std::string uniqueName(const std::string &prefix)
{
    static std::atomic<int> counter{0};
    return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// A token for a signed-in user, signed with the server's secret.
inline std::string userToken(const std::string &userId,
                             std::chrono::seconds lifetime = std::chrono::seconds(3600),
                             const std::string &role = "authenticated")
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    nlohmann::json claims{
        {"sub", userId}, {"role", role}, {"aud", "authenticated"}, {"exp", now + lifetime.count()}};
    return jwt::signHs256(claims, TestBackend::get().jwtSecret);
}

struct Caller
{
    std::string apikey;
    std::string bearer; // empty: no Authorization header
};

inline Caller serviceCaller()
{
    return {TestBackend::get().serviceKey, TestBackend::get().serviceKey};
}

inline Caller anonCaller()
{
    return {TestBackend::get().anonKey, ""};
}

inline Caller userCaller(const std::string &userId)
{
    return {TestBackend::get().anonKey, userToken(userId)};
}

// A /rest/v1 request; `path` holds the query too, already encoded.
inline HttpResponse rest(const std::string &method, const std::string &path,
                         const std::string &body = {}, const Headers &extra = {},
                         const Caller &caller = serviceCaller())
{
    Headers headers{{"Content-Type", "application/json"}};
    if (!caller.apikey.empty())
        headers.emplace_back("apikey", caller.apikey);
    if (!caller.bearer.empty())
        headers.emplace_back("Authorization", "Bearer " + caller.bearer);
    for (const auto &header : extra)
        headers.push_back(header);
    return httpRequest(method, TestBackend::get().url + "/rest/v1/" + path, headers, body);
}

// Creates the table `<prefix>_ready` after everything a test made, asks the server to reload its
// schema cache and waits until that table can be read. Another process's reload may have seen
// only part of this one's objects; the table created last shows that all of them are visible.
inline void reloadSchemaUntilReady(const std::string &prefix)
{
    sql("create table " + prefix + "_ready ()");
    sql("notify pgrst, 'reload schema'");
    for (int i = 0; i < 200; ++i) {
        if (rest("GET", prefix + "_ready?limit=0").status == 200)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the schema cache never showed " + prefix + "_ready");
}

} // namespace vendimo::test::rest_http
