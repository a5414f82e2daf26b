/*
 * HTTP handlers for objects in a bucket: download, describe, sign one or many, list, and remove
 * one or many. Caller handlers build statements with the object_sql helpers and run them through
 * Database::runAs with the caller's role, so the database decides which rows the caller sees.
 * downloadPublic and downloadSigned instead run their lookup through db.run, the latter only after
 * a token check. Metadata comes from the database, while bytes live in the FileStore and are read
 * or deleted on the services' blocking executor through co_spawn. Body validators return either a
 * value or a StorageError, and a failure becomes an errorResponse before any later step runs.
 */
#include "storage/object_handlers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <variant>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "storage/file_store.h"
#include "storage/handler_support.h"
#include "storage/object_name.h"
#include "storage/object_response.h"
#include "storage/object_sql.h"
#include "storage/signed_url.h"

namespace vendimo::storage {
namespace asio = boost::asio;

namespace {

using Json = nlohmann::json;

// Caps the paths and prefixes arrays that nameArray accepts; its error message repeats this
// number.
constexpr std::size_t kMaxNamesPerRequest = 1000;
// Larger list limits are clamped rather than refused: a limit of 5000 lists at most 1000.
constexpr std::int64_t kMaxListLimit = 1000;
// Ten years: a longer life only widens the window in which a leaked address works.
constexpr double kMaxExpiresInSeconds = 10.0 * 365 * 24 * 3600;

// The names of a JSON array that are valid object names; invalid ones can name no object.
std::vector<std::string> validNames(const Json &array)
{
    std::vector<std::string> names;
    for (const auto &item : array) {
        // checkObjectName answers nothing for a valid name, hence the negation; non-strings and
        // invalid names are dropped silently and duplicates are kept, so ["a.txt", "/x", 5] gives
        // ["a.txt"].
        if (item.is_string() && !checkObjectName(item.get_ref<const std::string &>())) {
            names.push_back(item.get<std::string>());
        }
    }
    return names;
}

std::string namesJson(const std::vector<std::string> &names)
{
    // The names as a single JSON array text such as ["a","b"], the form that findReadable and
    // removeObjects take.
    return Json(names).dump();
}

std::optional<std::chrono::seconds> expiresIn(const Json &body)
{
    const auto value = body.find("expiresIn");
    // A missing member or any non-number, including a boolean or a string such as "60", gives
    // nothing.
    if (value == body.end() || !value->is_number()) {
        return std::nullopt;
    }
    // Fractions are floored, so 1.9 lasts 1 second, while 0.5 becomes 0 and is refused.
    const double seconds = std::floor(value->get<double>());
    // The test is written as !(seconds >= 1) so that NaN is refused too; the ceiling is 10 * 365 *
    // 24 * 3600 = 315360000 seconds, which keeps the int64 cast in range.
    if (!(seconds >= 1) || seconds > kMaxExpiresInSeconds) {
        return std::nullopt;
    }
    return std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

StorageError badExpiry()
{
    return invalidRequest("expiresIn must be a number of seconds from 1 to 315360000");
}

StorageError badJsonBody()
{
    return invalidRequest("The body must be a JSON object");
}

// The lifetime a sign request's body asks for.
std::variant<std::chrono::seconds, StorageError> signLifetime(const std::optional<Json> &body)
{
    // A missing or non-object body is reported before the lifetime, so each case gets its own
    // message.
    if (!body) {
        return badJsonBody();
    }
    const auto lifetime = expiresIn(*body);
    if (!lifetime) {
        return badExpiry();
    }
    return *lifetime;
}

// The `key` member of a body, which must be an array of 1 to kMaxNamesPerRequest names.
std::variant<const Json *, StorageError> nameArray(const Json &body, const std::string &key)
{
    // The result points into `body`, so it is valid only while that object lives; the elements are
    // not checked here.
    const auto list = body.find(key);
    if (list == body.end() || !list->is_array() || list->empty()
        || list->size() > kMaxNamesPerRequest) {
        return invalidRequest(key + " must be an array of 1 to 1000 object names");
    }
    return &*list;
}

std::string signedUrlBody(const Target &target, std::chrono::seconds lifetime,
                          const runtime::Services &services)
{
    // The token binds bucket, name and lifetime, counted from the current system time.
    const auto token
        = signObjectToken(target.bucket, target.name, lifetime, services.settings.jwtSecret,
                          std::chrono::system_clock::now());
    return Json{{"signedURL", signedPath(target.bucket, target.name, token)}}.dump();
}

std::string signedUrlsBody(const Target &target, const Json &paths, const Results &readable,
                           std::chrono::seconds lifetime, const runtime::Services &services)
{
    std::vector<std::string> found;
    // The first column of each row is a name the caller's query could read; null cells are
    // skipped.
    for (const auto &row : readable.front().rows) {
        if (row.front()) {
            found.push_back(*row.front());
        }
    }
    const auto now = std::chrono::system_clock::now();
    auto out = Json::array();
    // There is one entry per requested path, in request order, including duplicates; invalid names
    // never reach the query and so get the error entry, and a non-string path is reported with an
    // empty path.
    for (const auto &path : paths) {
        const auto name = path.is_string() ? path.get<std::string>() : std::string();
        if (std::find(found.begin(), found.end(), name) == found.end()) {
            out.push_back(
                {{"error", "Either the object does not exist or you do not have access to it"},
                 {"path", name},
                 {"signedURL", nullptr}});
            continue;
        }
        // Every token in one response shares the same `now`.
        const auto token
            = signObjectToken(target.bucket, name, lifetime, services.settings.jwtSecret, now);
        out.push_back({{"error", nullptr},
                       {"path", name},
                       {"signedURL", signedPath(target.bucket, name, token)}});
    }
    return out.dump();
}

// Work for the blocking pool: free coroutines taking their parameters by value.

awaitable<std::optional<std::string>> readOnPool(std::shared_ptr<const FileStore> store,
                                                 std::string version)
{
    // An empty result means the version's file is gone, which serve answers with 404.
    co_return store->read(version);
}

awaitable<void> removeOnPool(std::shared_ptr<const FileStore> store,
                             std::vector<std::string> versions)
{
    // Versions are removed one after another; whatever remove reports is not looked at.
    for (const auto &version : versions) {
        store->remove(version);
    }
    co_return;
}

// ---- Downloads

DownloadOptions downloadOptions(const http::Request &request, const Target &target)
{
    DownloadOptions options;
    options.head = target.head;
    if (const auto tag = http::header(request, "if-none-match")) {
        options.ifNoneMatch = std::string(*tag);
    }
    // The download query parameter and If-None-Match are kept as raw text.
    options.download = queryParameter(
        http::queryOf(std::string_view(request.target().data(), request.target().size())),
        "download");
    options.objectName = target.name;
    return options;
}

// Sends an object's bytes. Between reading its row and opening its file an overwrite or delete
// may have removed that version: then the object is gone as far as this request is concerned.
awaitable<http::Response> serve(StorageContext context, http::Request request, Target target,
                                StoredObject object)
{
    const auto version = request.version();
    const auto options = downloadOptions(request, target);
    std::string bytes;
    // HEAD requests, and requests that notModified matches, send no body, so the file is never
    // opened for them and bytes stays empty.
    if (!options.head && !notModified(object, options)) {
        auto read = co_await asio::co_spawn(context.services->blocking,
                                            readOnPool(context.store, object.version),
                                            asio::use_awaitable);
        if (!read) {
            co_return errorResponse(version, objectNotFound(404));
        }
        bytes = std::move(*read);
    }
    co_return objectResponse(version, object, options, std::move(bytes));
}

// Serves the object a lookup found, or answers that there is none.
awaitable<http::Response> serveFound(StorageContext context, http::Request request, Target target,
                                     Results results)
{
    auto object = storedObject(results.front());
    if (!object) {
        co_return errorResponse(request.version(), objectNotFound(404));
    }
    co_return co_await serve(context, std::move(request), std::move(target), std::move(*object));
}

// Looks the object up as the server itself, for addresses whose access was decided otherwise
// (a public bucket, a signed token), and serves it.
awaitable<http::Response> serveLookedUp(StorageContext context, http::Request request,
                                        Target target, db::Statement lookup)
{
    // This uses db.run rather than runAs, so the lookup is not limited by any caller's role, and
    // its errors arrive as DbError.
    auto statements = db::one(std::move(lookup));
    auto outcome = co_await context.services->db.run(std::move(statements));
    if (const auto *error = std::get_if<errors::DbError>(&outcome)) {
        co_return errorResponse(request.version(), *error);
    }
    co_return co_await serveFound(context, std::move(request), std::move(target),
                                  std::move(std::get<Results>(outcome)));
}

std::optional<std::string> tokenOf(const http::Request &request)
{
    return queryParameter(
        http::queryOf(std::string_view(request.target().data(), request.target().size())), "token");
}

std::optional<StorageError> checkToken(const std::optional<std::string> &token,
                                       const Target &target, const runtime::Services &services)
{
    // A missing or empty token is refused before any signature work is done.
    if (!token || token->empty()) {
        return invalidRequest("The signed address has no token");
    }
    // Each TokenCheck outcome maps to its own error; the return after the switch covers values
    // outside the enumerators.
    switch (checkObjectToken(*token, target.bucket, target.name, services.settings.jwtSecret,
                             std::chrono::system_clock::now())) {
    case TokenCheck::Valid:
        return std::nullopt;
    case TokenCheck::Expired:
        return signatureExpired();
    case TokenCheck::WrongObject:
        return signatureMismatch();
    case TokenCheck::Invalid:
        return invalidSignature();
    }
    return invalidSignature();
}

// ---- Listing and removal

std::variant<ListOptions, StorageError> listOptions(const Json &body)
{
    ListOptions options;
    // A null prefix is treated as absent; any other non-string is refused.
    if (const auto prefix = body.find("prefix"); prefix != body.end() && !prefix->is_null()) {
        if (!prefix->is_string()) {
            return invalidRequest("prefix must be a string");
        }
        // Leading and trailing slashes are stripped and one is added back: "/photos/2024//"
        // becomes "photos/2024/", while "/" gives "".
        std::string folder = prefix->get<std::string>();
        while (!folder.empty() && folder.front() == '/') {
            folder.erase(0, 1);
        }
        while (!folder.empty() && folder.back() == '/') {
            folder.pop_back();
        }
        options.folder = folder.empty() ? folder : folder + "/";
    }
    // A search that is not a string is ignored rather than refused.
    if (const auto search = body.find("search"); search != body.end() && search->is_string()) {
        options.search = search->get<std::string>();
    }
    if (const auto limit = body.find("limit"); limit != body.end() && !limit->is_null()) {
        // Only integers pass: 2.5 and "10" are refused, as are 0 and negative values.
        if (!limit->is_number_integer() || limit->get<std::int64_t>() < 1) {
            return invalidRequest("limit must be a positive integer");
        }
        options.limit = std::min(limit->get<std::int64_t>(), kMaxListLimit);
    }
    if (const auto offset = body.find("offset"); offset != body.end() && !offset->is_null()) {
        if (!offset->is_number_integer() || offset->get<std::int64_t>() < 0) {
            return invalidRequest("offset must be zero or more");
        }
        options.offset = offset->get<std::int64_t>();
    }
    // A non-object sortBy is ignored; inside it, a missing column defaults to name and a missing
    // order to asc.
    if (const auto sortBy = body.find("sortBy"); sortBy != body.end() && sortBy->is_object()) {
        const auto column = sortBy->value("column", std::string("name"));
        const auto order = sortBy->value("order", std::string("asc"));
        if (column == "name") {
            options.column = SortColumn::Name;
        } else if (column == "created_at") {
            options.column = SortColumn::CreatedAt;
        } else if (column == "updated_at") {
            options.column = SortColumn::UpdatedAt;
        } else if (column == "last_accessed_at") {
            options.column = SortColumn::LastAccessedAt;
        } else {
            return invalidRequest(
                "sortBy.column must be name, created_at, updated_at or last_accessed_at");
        }
        if (order != "asc" && order != "desc") {
            return invalidRequest("sortBy.order must be asc or desc");
        }
        options.ascending = order == "asc";
    }
    return options;
}

std::variant<std::vector<std::string>, StorageError> prefixes(const Json &body)
{
    // When every name is invalid this yields an empty list, which still goes on to removeObjects.
    const auto list = nameArray(body, "prefixes");
    if (const auto *error = std::get_if<StorageError>(&list)) {
        return *error;
    }
    return validNames(*std::get<const Json *>(list));
}

std::vector<std::string> removedVersions(const Results &results)
{
    // This relies on the statement returning at least one row; column 1 is a JSON array of file
    // versions, or null when there are none.
    const auto &row = results.front().rows.front();
    return row[1] ? Json::parse(*row[1]).get<std::vector<std::string>>()
                  : std::vector<std::string>{};
}

std::string removedBody(const Results &results)
{
    const auto &row = results.front().rows.front();
    // Column 0 holds the removed objects as JSON text; null reads as an empty array.
    return row[0] ? *row[0] : std::string("[]");
}

std::string listBody(const Results &results)
{
    // A null scalar reads as an empty array.
    return results.front().scalar().value_or("[]");
}

std::string deletedMessage()
{
    return Json{{"message", "Successfully deleted"}}.dump();
}

} // namespace

awaitable<http::Response> download(StorageContext context, http::Request request, Target target,
                                   jwt::Identity caller)
{
    const auto version = request.version();
    // Because the lookup runs as the caller's role, a row the caller may not read is absent from
    // the results and becomes a 404 in serveFound.
    auto statements = db::one(findObject(target.bucket, target.name));
    auto outcome = co_await context.services->db.runAs(runtime::roleOf(caller), std::move(statements));
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        co_return errorResponse(version, *error);
    }
    co_return co_await serveFound(context, std::move(request), std::move(target),
                                  std::move(std::get<Results>(outcome)));
}

awaitable<http::Response> downloadPublic(StorageContext context, http::Request request,
                                         Target target)
{
    // Access rests on the findPublicObject statement, since serveLookedUp runs it without a caller
    // role.
    auto lookup = findPublicObject(target.bucket, target.name);
    co_return co_await serveLookedUp(context, std::move(request), std::move(target),
                                     std::move(lookup));
}

awaitable<http::Response> downloadSigned(StorageContext context, http::Request request,
                                         Target target)
{
    const auto version = request.version();
    // The token is checked against this exact bucket and name before the database is touched.
    if (const auto refusal = checkToken(tokenOf(request), target, *context.services)) {
        co_return errorResponse(version, *refusal);
    }
    auto lookup = findObject(target.bucket, target.name);
    co_return co_await serveLookedUp(context, std::move(request), std::move(target),
                                     std::move(lookup));
}

awaitable<http::Response> describe(StorageContext context, http::Request request, Target target,
                                   jwt::Identity caller)
{
    const auto version = request.version();
    auto statements = db::one(describeObject(target.bucket, target.name));
    auto outcome = co_await context.services->db.runAs(runtime::roleOf(caller), std::move(statements));
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        co_return errorResponse(version, *error);
    }
    const auto description = std::get<Results>(outcome).front().scalar();
    if (!description) {
        co_return errorResponse(version, objectNotFound(404));
    }
    co_return ok(version, *description);
}

awaitable<http::Response> sign(StorageContext context, http::Request request, Target target,
                               jwt::Identity caller)
{
    const auto version = request.version();
    // The body is validated before any query, so a bad expiresIn costs no database work.
    const auto lifetime = signLifetime(jsonBody(request));
    if (const auto *error = std::get_if<StorageError>(&lifetime)) {
        co_return errorResponse(version, *error);
    }
    // Signing needs read access: the address must not open what the caller could not download.
    auto statements = db::one(findObject(target.bucket, target.name));
    auto outcome = co_await context.services->db.runAs(runtime::roleOf(caller), std::move(statements));
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        co_return errorResponse(version, *error);
    }
    // An empty result answers 400, not the 404 that downloads give, for an object that is missing
    // or unreadable.
    if (std::get<Results>(outcome).front().empty()) {
        co_return errorResponse(version, objectNotFound(400));
    }
    co_return ok(version, signedUrlBody(target, std::get<std::chrono::seconds>(lifetime),
                                        *context.services));
}

awaitable<http::Response> signMany(StorageContext context, http::Request request, Target target,
                                   jwt::Identity caller)
{
    const auto version = request.version();
    const auto body = jsonBody(request);
    const auto lifetime = signLifetime(body);
    if (const auto *error = std::get_if<StorageError>(&lifetime)) {
        co_return errorResponse(version, *error);
    }
    // body holds a value here, because signLifetime already refused a missing one.
    const auto paths = nameArray(*body, "paths");
    if (const auto *error = std::get_if<StorageError>(&paths)) {
        co_return errorResponse(version, *error);
    }
    const Json &names = *std::get<const Json *>(paths);
    // Only valid names reach the query, in one statement for the whole batch; the rest still get
    // error entries in signedUrlsBody.
    auto statements = db::one(findReadable(target.bucket, namesJson(validNames(names))));
    auto outcome = co_await context.services->db.runAs(runtime::roleOf(caller), std::move(statements));
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        co_return errorResponse(version, *error);
    }
    co_return ok(version,
                 signedUrlsBody(target, names, std::get<Results>(outcome),
                                std::get<std::chrono::seconds>(lifetime), *context.services));
}

awaitable<http::Response> list(StorageContext context, http::Request request, Target target,
                               jwt::Identity caller)
{
    const auto version = request.version();
    const auto body = jsonBody(request);
    if (!body) {
        co_return errorResponse(version, badJsonBody());
    }
    auto options = listOptions(*body);
    if (const auto *error = std::get_if<StorageError>(&options)) {
        co_return errorResponse(version, *error);
    }
    auto statements = db::one(listFolder(target.bucket, std::get<ListOptions>(options)));
    auto outcome = co_await context.services->db.runAs(runtime::roleOf(caller), std::move(statements));
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        co_return errorResponse(version, *error);
    }
    co_return ok(version, listBody(std::get<Results>(outcome)));
}

awaitable<http::Response> removeMany(StorageContext context, http::Request request, Target target,
                                     jwt::Identity caller)
{
    const auto version = request.version();
    const auto body = jsonBody(request);
    if (!body) {
        co_return errorResponse(version, badJsonBody());
    }
    auto names = prefixes(*body);
    if (const auto *error = std::get_if<StorageError>(&names)) {
        co_return errorResponse(version, *error);
    }
    // The database rows go first; files are deleted only for the versions that statement reports,
    // and only after it succeeded.
    auto statements = db::one(
        removeObjects(target.bucket, namesJson(std::get<std::vector<std::string>>(names))));
    auto outcome = co_await context.services->db.runAs(runtime::roleOf(caller), std::move(statements));
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        co_return errorResponse(version, *error);
    }
    const auto &results = std::get<Results>(outcome);
    // The reply waits until the file deletions have finished.
    co_await asio::co_spawn(context.services->blocking,
                            removeOnPool(context.store, removedVersions(results)),
                            asio::use_awaitable);
    co_return ok(version, removedBody(results));
}

awaitable<http::Response> removeOne(StorageContext context, http::Request request, Target target,
                                    jwt::Identity caller)
{
    const auto version = request.version();
    // A single name goes through the same batch statement that removeMany uses.
    auto statements = db::one(
        removeObjects(target.bucket, namesJson(std::vector<std::string>(1, target.name))));
    auto outcome = co_await context.services->db.runAs(runtime::roleOf(caller), std::move(statements));
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        co_return errorResponse(version, *error);
    }
    const auto &results = std::get<Results>(outcome);
    auto versions = removedVersions(results);
    // An empty removed list means no object was removed under the caller's role; it is answered
    // 400 and no file is touched.
    if (removedBody(results) == "[]") {
        co_return errorResponse(version, objectNotFound(400));
    }
    co_await asio::co_spawn(context.services->blocking,
                            removeOnPool(context.store, std::move(versions)), asio::use_awaitable);
    co_return ok(version, deletedMessage());
}

} // namespace vendimo::storage
