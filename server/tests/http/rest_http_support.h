#pragma once

// Helpers of the /rest/v1 HTTP tests: requests with a key or a token, unique object names and
// waiting for the schema cache to see new objects.

#include <chrono>
#include <string>

#include "http_client.h"

// Not needed by the declarations; the tests that include this header rely on them coming with it.
#include "jwt/jwt.h"
#include "test_backend.h"

namespace vendimo::test::rest_http {

// A name no other test process uses: test cases run as separate processes, possibly at once.
std::string uniqueName(const std::string &prefix);

// A token for a signed-in user, signed with the server's secret.
std::string userToken(const std::string &userId,
                      std::chrono::seconds lifetime = std::chrono::seconds(3600),
                      const std::string &role = "authenticated");

struct Caller
{
    std::string apikey;
    std::string bearer; // empty: no Authorization header
};

Caller serviceCaller();
Caller anonCaller();
Caller userCaller(const std::string &userId);

// A /rest/v1 request; `path` holds the query too, already encoded.
HttpResponse rest(const std::string &method, const std::string &path, const std::string &body = {},
                  const Headers &extra = {}, const Caller &caller = serviceCaller());

// Creates the table `<prefix>_ready` after everything a test made, asks the server to reload its
// schema cache and waits until that table can be read. Another process's reload may have seen
// only part of this one's objects; the table created last shows that all of them are visible.
void reloadSchemaUntilReady(const std::string &prefix);

} // namespace vendimo::test::rest_http
