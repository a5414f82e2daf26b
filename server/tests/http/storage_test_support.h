#pragma once
// Shared set-up of the storage tests: callers with tokens minted from the test secret, members of
// organizations (the photos bucket lets only members write, under their organization's folder),
// buckets of their own with owner-only policies, uploads, stored files.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "http_client.h"
#include "jwt/jwt.h"
#include "own_server.h"
#include "storage/file_store.h"
#include "test_backend.h"

namespace vendimo::test::storage {

namespace fs = std::filesystem;

struct Caller
{
    std::string userId; // empty: the anonymous key alone
    std::string token;
    std::string orgId; // the organization of a member; empty for a user without a profile
};

inline std::string newId()
{
    return vendimo::storage::randomUuid();
}

// A unique name part, so tests running in parallel never meet.
inline std::string unique(const std::string &prefix)
{
    return prefix + "-" + newId().substr(0, 8);
}

inline Caller userToken(const std::string &userId,
                        std::chrono::seconds life = std::chrono::hours(1))
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const nlohmann::json claims = {{"sub", userId},
                                   {"role", "authenticated"},
                                   {"aud", "authenticated"},
                                   {"iat", now},
                                   {"exp", now + life.count()}};
    return Caller{userId, jwt::signHs256(claims, TestBackend::get().jwtSecret), {}};
}

inline Caller newUser()
{
    return userToken(newId());
}

inline Caller anonymous()
{
    return Caller{};
}

// An active member of `orgId`, or the first member of a new organization when it is empty.
inline Caller newMember(std::string orgId = {})
{
    auto caller = newUser();
    if (orgId.empty()) {
        orgId = sql("insert into public.organizations (name) values ($1) returning id::text",
                    {unique("Loja")})
                    .front()[0]
                    .value_or("");
    }
    sql("insert into public.profiles (organization_id, auth_user_id, name, email)"
        " values ($1::uuid, $2::uuid, 'Membro', $3)",
        {orgId, caller.userId, caller.userId + "@storage.test"});
    caller.orgId = orgId;
    return caller;
}

// A folder of the member's organization no other test uses: "<org id>/<prefix>-<random>".
inline std::string orgFolder(const Caller &member, const std::string &prefix)
{
    return member.orgId + "/" + unique(prefix);
}

inline Headers credentials(const Caller &caller, Headers extra = {})
{
    Headers headers{{"apikey", TestBackend::get().anonKey}};
    if (!caller.token.empty()) {
        headers.emplace_back("Authorization", "Bearer " + caller.token);
    }
    for (auto &header : extra) {
        headers.push_back(std::move(header));
    }
    return headers;
}

// `path` is written into the URL as given (already percent-encoded where it needs to be).
inline HttpResponse upload(const Caller &caller, const std::string &bucket, const std::string &path,
                           const std::string &bytes, const std::string &contentType = "image/png",
                           Headers extra = {}, const std::string &method = "POST",
                           const std::string &base = TestBackend::get().url)
{
    extra.emplace_back("Content-Type", contentType);
    return httpRequest(method, base + "/storage/v1/object/" + bucket + "/" + path,
                       credentials(caller, extra), bytes);
}

inline HttpResponse publicGet(const std::string &bucket, const std::string &path,
                              Headers headers = {})
{
    return httpRequest("GET",
                       TestBackend::get().url + "/storage/v1/object/public/" + bucket + "/" + path,
                       headers);
}

inline HttpResponse jsonCall(const Caller &caller, const std::string &method,
                             const std::string &path, const nlohmann::json &body)
{
    return httpRequest(method, TestBackend::get().url + "/storage/v1" + path,
                       credentials(caller, {{"Content-Type", "application/json"}}), body.dump());
}

// A bucket of the test's own whose objects only their owner may read, write and delete.
inline std::string ownerOnlyBucket(bool isPublic)
{
    const auto id = unique(isPublic ? "pub" : "priv");
    sql("insert into storage.buckets (id, name, public) values ($1, $1, $2)",
        {id, isPublic ? "true" : "false"});
    // Test-generated ids are [a-z0-9-] only, so they can stand in the policy text.
    const std::string rule = "bucket_id = '" + id + "' and owner = (select auth.uid())";
    sql("create policy \"" + id + "_select\" on storage.objects for select to authenticated using ("
        + rule + ")");
    sql("create policy \"" + id
        + "_insert\" on storage.objects for insert to authenticated with check (" + rule + ")");
    sql("create policy \"" + id + "_update\" on storage.objects for update to authenticated using ("
        + rule + ") with check (" + rule + ")");
    sql("create policy \"" + id + "_delete\" on storage.objects for delete to authenticated using ("
        + rule + ")");
    return id;
}

// The object's row, as the server's own user sees it: version, owner and metadata->>'mimetype'.
struct Row
{
    std::string id;
    std::string version;
    std::string owner;
    std::string mimetype;
};

inline std::optional<Row> objectRow(const std::string &bucket, const std::string &name)
{
    auto rows
        = sql("select id::text, version, owner::text, metadata->>'mimetype' from storage.objects"
              " where bucket_id = $1 and name = $2",
              {bucket, name});
    if (rows.empty()) {
        return std::nullopt;
    }
    const auto &r = rows.front();
    return Row{r[0].value_or(""), r[1].value_or(""), r[2].value_or(""), r[3].value_or("")};
}

inline fs::path versionFile(const fs::path &storageDir, const std::string &version)
{
    return storageDir / "objects" / version.substr(0, 2) / version;
}

inline std::vector<fs::path> filesUnder(const fs::path &directory)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    return files;
}

// vendimo-server started by a test with settings of its own and a storage directory of its own.
class OwnServer
{
public:
    explicit OwnServer(const ServerSettings &settings = {})
        : m_process("vendimo-storage", {{"VENDIMO_STORAGE_DIR", "storage"}}, withDefaults(settings))
    {
    }

    const std::string &url() const { return m_process.url(); }
    std::uint16_t port() const { return m_process.port(); }
    fs::path storageDir() const { return m_process.dir() / "storage"; }

private:
    static ServerSettings withDefaults(const ServerSettings &settings)
    {
        ServerSettings all = {{"VENDIMO_IO_THREADS", "1"}, {"VENDIMO_DB_POOL_SIZE", "2"}};
        for (const auto &[name, value] : settings) {
            all[name] = value;
        }
        return all;
    }

    ServerProcess m_process;
};

// Sends only a request's header over a raw socket and returns the status line the server
// answers with, without ever sending the declared body.
inline std::string statusForHeaderOnly(std::uint16_t port, const std::string &head)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect");
    }
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    std::string received;
    char buffer[1024];
    while (received.find("\r\n") == std::string::npos) {
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return received.substr(0, received.find("\r\n"));
}

} // namespace vendimo::test::storage
