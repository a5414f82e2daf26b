#pragma once
// Shared set-up of the storage tests: callers with tokens minted from the test secret, members of
// organizations (the photos bucket lets only members write, under their organization's folder),
// buckets of their own with owner-only policies, uploads, stored files.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "http_client.h"
#include "own_server.h"
#include "test_backend.h"

// Not needed by the declarations; the tests that include this header rely on it coming with it.
#include "jwt/jwt.h"

namespace vendimo::test::storage {

namespace fs = std::filesystem;

struct Caller
{
    std::string userId; // empty: the anonymous key alone
    std::string token;
    std::string orgId; // the organization of a member; empty for a user without a profile
};

std::string newId();

// A unique name part, so tests running in parallel never meet.
std::string unique(const std::string &prefix);

Caller userToken(const std::string &userId, std::chrono::seconds life = std::chrono::hours(1));

Caller newUser();

Caller anonymous();

// An active member of `orgId`, or the first member of a new organization when it is empty.
Caller newMember(std::string orgId = {});

// A folder of the member's organization no other test uses: "<org id>/<prefix>-<random>".
std::string orgFolder(const Caller &member, const std::string &prefix);

Headers credentials(const Caller &caller, Headers extra = {});

// `path` is written into the URL as given (already percent-encoded where it needs to be).
HttpResponse upload(const Caller &caller, const std::string &bucket, const std::string &path,
                    const std::string &bytes, const std::string &contentType = "image/png",
                    Headers extra = {}, const std::string &method = "POST",
                    const std::string &base = TestBackend::get().url);

HttpResponse publicGet(const std::string &bucket, const std::string &path, Headers headers = {});

HttpResponse jsonCall(const Caller &caller, const std::string &method, const std::string &path,
                      const nlohmann::json &body);

// A bucket of the test's own whose objects only their owner may read, write and delete.
std::string ownerOnlyBucket(bool isPublic);

// The object's row, as the server's own user sees it: version, owner and metadata->>'mimetype'.
struct Row
{
    std::string id;
    std::string version;
    std::string owner;
    std::string mimetype;
};

std::optional<Row> objectRow(const std::string &bucket, const std::string &name);

fs::path versionFile(const fs::path &storageDir, const std::string &version);

std::vector<fs::path> filesUnder(const fs::path &directory);

// vendimo-server started by a test with settings of its own and a storage directory of its own.
class OwnServer
{
public:
    explicit OwnServer(const ServerSettings &settings = {});

    const std::string &url() const { return m_process.url(); }
    std::uint16_t port() const { return m_process.port(); }
    fs::path storageDir() const { return m_process.dir() / "storage"; }

private:
    ServerProcess m_process;
};

// Sends only a request's header over a raw socket and returns the status line the server
// answers with, without ever sending the declared body.
std::string statusForHeaderOnly(std::uint16_t port, const std::string &head);

} // namespace vendimo::test::storage
