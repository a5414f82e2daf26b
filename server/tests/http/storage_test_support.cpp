/*
 * Builds the callers, buckets, objects and requests that the storage tests share. A caller is a
 * fresh random user id with an HS256 token signed by the backend's JWT secret; newMember then
 * inserts an organization and a profile through sql, so the server sees that caller as a member.
 * Every request helper goes through credentials, which adds the backend's anon key in every case
 * and a bearer token only when the caller has one. objectRow, versionFile and filesUnder read the
 * database and the storage directory directly, so tests can check what was stored beside what the
 * server answers. statusForHeaderOnly talks to a server over a raw socket instead of the HTTP
 * client.
 */
#include "storage_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "jwt/jwt.h"
#include "storage/file_store.h"

namespace vendimo::test::storage {

namespace {

ServerSettings withDefaults(const ServerSettings &settings)
{
    // One I/O thread and a pool of two connections are the defaults. The loop assigns over the map
    // entry, so a setting of the same name given by the test replaces its default.
    ServerSettings all = {{"VENDIMO_IO_THREADS", "1"}, {"VENDIMO_DB_POOL_SIZE", "2"}};
    for (const auto &[name, value] : settings) {
        all[name] = value;
    }
    return all;
}

} // namespace

std::string newId()
{
    return vendimo::storage::randomUuid();
}

std::string unique(const std::string &prefix)
{
    // The first eight characters of a random UUID come after the prefix and a dash, so
    // `unique("rm")` gives "rm-" followed by eight characters.
    return prefix + "-" + newId().substr(0, 8);
}

Caller userToken(const std::string &userId, std::chrono::seconds life)
{
    // iat and exp are whole seconds since the epoch. A negative `life` gives a token whose exp is
    // already past; the upload tests use this with -10 s to get an expired token.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const nlohmann::json claims = {{"sub", userId},
                                   {"role", "authenticated"},
                                   {"aud", "authenticated"},
                                   {"iat", now},
                                   {"exp", now + life.count()}};
    // orgId is left empty, so the caller is a user without a profile until newMember fills it in.
    return Caller{userId, jwt::signHs256(claims, TestBackend::get().jwtSecret), {}};
}

Caller newUser()
{
    return userToken(newId());
}

Caller anonymous()
{
    return Caller{};
}

Caller newMember(std::string orgId)
{
    auto caller = newUser();
    // An existing id adds a colleague to that organization. An empty id creates an organization
    // with a unique name and uses the id that the insert returns; value_or("") turns a null id
    // into an empty string.
    if (orgId.empty()) {
        orgId = sql("insert into public.organizations (name) values ($1) returning id::text",
                    {unique("Loja")})
                    .front()[0]
                    .value_or("");
    }
    // The profile ties the user's id to the organization. The email is built from the user id, so
    // it differs for every caller.
    sql("insert into public.profiles (organization_id, auth_user_id, name, email)"
        " values ($1::uuid, $2::uuid, 'Membro', $3)",
        {orgId, caller.userId, caller.userId + "@storage.test"});
    caller.orgId = orgId;
    return caller;
}

std::string orgFolder(const Caller &member, const std::string &prefix)
{
    return member.orgId + "/" + unique(prefix);
}

Headers credentials(const Caller &caller, Headers extra)
{
    Headers headers{{"apikey", TestBackend::get().anonKey}};
    // The anonymous caller has an empty token, so only the apikey header is sent.
    if (!caller.token.empty()) {
        headers.emplace_back("Authorization", "Bearer " + caller.token);
    }
    // Extra headers come after the credentials, so the order is apikey, then Authorization, then
    // the extras.
    for (auto &header : extra) {
        headers.push_back(std::move(header));
    }
    return headers;
}

HttpResponse upload(const Caller &caller, const std::string &bucket, const std::string &path,
                    const std::string &bytes, const std::string &contentType, Headers extra,
                    const std::string &method, const std::string &base)
{
    extra.emplace_back("Content-Type", contentType);
    // `base` lets a test send the upload to an OwnServer instead of the shared backend. `path` is
    // put into the URL without any encoding.
    return httpRequest(method, base + "/storage/v1/object/" + bucket + "/" + path,
                       credentials(caller, extra), bytes);
}

HttpResponse publicGet(const std::string &bucket, const std::string &path, Headers headers)
{
    return httpRequest("GET",
                       TestBackend::get().url + "/storage/v1/object/public/" + bucket + "/" + path,
                       headers);
}

HttpResponse jsonCall(const Caller &caller, const std::string &method, const std::string &path,
                      const nlohmann::json &body)
{
    // `path` is relative to /storage/v1, for example "/object/list/<bucket>". The body is always
    // sent as serialized JSON.
    return httpRequest(method, TestBackend::get().url + "/storage/v1" + path,
                       credentials(caller, {{"Content-Type", "application/json"}}), body.dump());
}

std::string ownerOnlyBucket(bool isPublic)
{
    const auto id = unique(isPublic ? "pub" : "priv");
    // The public flag is passed as the text "true" or "false" for the database to read.
    sql("insert into storage.buckets (id, name, public) values ($1, $1, $2)",
        {id, isPublic ? "true" : "false"});
    // Test-generated ids are [a-z0-9-] only, so they can stand in the policy text.
    const std::string rule = "bucket_id = '" + id + "' and owner = (select auth.uid())";
    // Four policies are created, one for each command. Each is limited to this bucket and to rows
    // owned by the caller. The update policy checks both the old row (using) and the new row (with
    // check), so an update cannot move the row to a different owner.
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

std::optional<Row> objectRow(const std::string &bucket, const std::string &name)
{
    // The row is read through sql, not through the server, so the bucket's policies do not hide
    // it.
    auto rows
        = sql("select id::text, version, owner::text, metadata->>'mimetype' from storage.objects"
              " where bucket_id = $1 and name = $2",
              {bucket, name});
    if (rows.empty()) {
        return std::nullopt;
    }
    const auto &r = rows.front();
    // Null columns become empty strings.
    return Row{r[0].value_or(""), r[1].value_or(""), r[2].value_or(""), r[3].value_or("")};
}

fs::path versionFile(const fs::path &storageDir, const std::string &version)
{
    // Files are kept under a directory named after the first two characters of the version. A
    // version starting "ab" is at <storageDir>/objects/ab/<version>.
    return storageDir / "objects" / version.substr(0, 2) / version;
}

std::vector<fs::path> filesUnder(const fs::path &directory)
{
    std::vector<fs::path> files;
    // The error_code form means a missing or unreadable directory gives an empty or partial list
    // instead of throwing. Iteration stops at the first error.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    return files;
}

// The storage directory is the relative "storage" inside the process's own directory, which is
// what storageDir() returns.
OwnServer::OwnServer(const ServerSettings &settings)
    : m_process("vendimo-storage", {{"VENDIMO_STORAGE_DIR", "storage"}}, withDefaults(settings))
{
}

std::string statusForHeaderOnly(std::uint16_t port, const std::string &head)
{
    const int fd = connectLocal(port);
    // A 5-second receive timeout bounds the wait when the server holds the connection open without
    // answering. recv then fails and the loop ends.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    std::string received;
    char buffer[1024];
    // Reading stops at the first CRLF, which ends the status line. The body declared in `head` is
    // never sent.
    while (received.find("\r\n") == std::string::npos) {
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // If no CRLF ever arrived because the connection closed or timed out, find returns npos and
    // the whole received text comes back, possibly empty.
    return received.substr(0, received.find("\r\n"));
}

} // namespace vendimo::test::storage
