#include "storage/upload_handler.h"

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "log/logger.h"
#include "storage/handler_support.h"
#include "storage/object_sql.h"
#include "storage/upload_request.h"

namespace vendimo::storage {
namespace asio = boost::asio;

namespace {

using Json = nlohmann::json;

// The code a failed publish reports through the commit check, so the transaction rolls back.
constexpr std::string_view kPublishFailed = "storage-publish-failed";

void logPublishFailure()
{
    log::error("storage.publish_failed", {});
}

std::optional<StorageError> checkBucket(const db::Outcome &outcome, const UploadContent &content)
{
    if (const auto *error = std::get_if<errors::DbError>(&outcome)) {
        return fromApiError(errors::fromDbError(*error, false));
    }
    const auto &result = std::get<Results>(outcome).front();
    if (result.rows.empty()) {
        return bucketNotFound();
    }
    const auto &row = result.rows.front();
    if (row[2] && content.bytes.size() > std::stoull(*row[2])) {
        return payloadTooLarge();
    }
    std::optional<std::vector<std::string>> allowed;
    if (row[3]) {
        allowed = Json::parse(*row[3], nullptr, false).get<std::vector<std::string>>();
    }
    if (!mimeTypeAllowed(content.contentType, allowed)) {
        return unsupportedMimeType(content.contentType);
    }
    return std::nullopt;
}

std::string metadataJson(const UploadContent &content, const FileStore::Prepared &prepared)
{
    const auto size = static_cast<std::int64_t>(content.bytes.size());
    return Json{{"eTag", "\"" + prepared.md5Hex + "\""},
                {"size", size},
                {"mimetype", content.contentType},
                {"cacheControl", content.cacheControl},
                {"contentLength", size},
                {"httpStatusCode", 200}}
        .dump();
}

NewObject newObject(const Target &target, const jwt::Identity &caller, const UploadContent &content,
                    const FileStore::Prepared &prepared)
{
    NewObject object;
    object.id = randomUuid();
    object.bucket = target.bucket;
    object.name = target.name;
    object.ownerId = caller.userId();
    if (object.ownerId && jwt::isUuid(*object.ownerId)) {
        object.owner = object.ownerId;
    }
    object.version = prepared.version;
    object.metadataJson = metadataJson(content, prepared);
    object.userMetadataJson = content.userMetadataJson;
    return object;
}

// With overwrite the current version is locked first: it is the one to delete once the new one
// has committed, and a concurrent overwrite waits instead of reading the same old version.
std::vector<db::Statement> uploadStatements(const NewObject &object, bool overwrite)
{
    std::vector<db::Statement> statements;
    if (overwrite) {
        statements.push_back(lockObject(object.bucket, object.name));
    }
    statements.push_back(insertObject(object, overwrite));
    return statements;
}

// The bytes become readable between the metadata write and its commit: a failed rename rolls
// the row back, and a committed row always has its file.
db::CommitCheck publishOnCommit(std::shared_ptr<const FileStore> store,
                                FileStore::Prepared prepared)
{
    return [store = std::move(store),
            prepared = std::move(prepared)](const Results &) -> std::optional<errors::ApiError> {
        if (store->publish(prepared)) {
            return std::nullopt;
        }
        logPublishFailure();
        return errors::ApiError{500, std::string(kPublishFailed), "Could not store the object",
                                std::nullopt, std::nullopt};
    };
}

StorageError uploadFailure(const errors::ApiError &error)
{
    if (error.code == kPublishFailed) {
        return internalError("Could not store the object");
    }
    return fromApiError(error);
}

std::optional<std::string> replacedVersion(const Results &results, bool overwrite)
{
    if (!overwrite || results.front().rows.empty()) {
        return std::nullopt;
    }
    return results.front().rows.front()[1];
}

std::string uploadBody(const Results &results, const NewObject &object, bool overwrite)
{
    auto id = object.id;
    if (overwrite && results.back().scalar()) {
        id = *results.back().scalar();
    }
    return Json{{"Id", id}, {"Key", object.bucket + "/" + object.name}}.dump();
}

StorageError writeFailed()
{
    return internalError("Could not store the object");
}

// Work for the blocking pool: free coroutines with parameters by value (the string_view points
// into the request, which the awaiting handler keeps alive).

awaitable<std::optional<FileStore::Prepared>> prepareOnPool(std::shared_ptr<const FileStore> store,
                                                            std::string_view bytes)
{
    co_return store->prepare(bytes);
}

awaitable<void> abandonOnPool(std::shared_ptr<const FileStore> store, FileStore::Prepared prepared)
{
    // The rename may have happened before the commit failed: remove both places.
    store->discard(prepared);
    store->remove(prepared.version);
    co_return;
}

awaitable<void> settleOnPool(std::shared_ptr<const FileStore> store, std::string version,
                             std::optional<std::string> replaced)
{
    store->syncPublished(version);
    if (replaced && *replaced != version) {
        store->remove(*replaced);
    }
    co_return;
}

} // namespace

awaitable<http::Response> upload(StorageContext context, http::Request request, Target target,
                                 jwt::Identity caller, bool overwrite)
{
    auto &services = *context.services;
    const auto version = request.version();
    auto parsed = readUpload(request);
    if (const auto *error = std::get_if<StorageError>(&parsed)) {
        co_return errorResponse(version, *error);
    }
    const auto content = std::get<UploadContent>(std::move(parsed));
    if (content.bytes.size() > services.settings.maxUploadBytes) {
        co_return errorResponse(version, payloadTooLarge());
    }
    // Bucket settings are the server's to read: a caller may write objects without being able to
    // read the bucket's row.
    auto lookup = db::one(findBucket(target.bucket));
    const auto bucket = co_await services.db.run(std::move(lookup));
    if (const auto refusal = checkBucket(bucket, content)) {
        co_return errorResponse(version, *refusal);
    }

    auto prepared = co_await asio::co_spawn(
        services.blocking, prepareOnPool(context.store, content.bytes), asio::use_awaitable);
    if (!prepared) {
        co_return errorResponse(version, writeFailed());
    }
    const auto object = newObject(target, caller, content, *prepared);
    auto statements = uploadStatements(object, overwrite);
    auto check = publishOnCommit(context.store, *prepared);
    // Whatever ends the transaction, prepared bytes without a committed row are removed; the
    // catch only records the failure because a handler may not suspend.
    db::RequestOutcome outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await services.db.runAs(runtime::roleOf(caller), std::move(statements),
                                             std::move(check));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await asio::co_spawn(services.blocking, abandonOnPool(context.store, *prepared),
                                asio::use_awaitable);
        std::rethrow_exception(failure);
    }
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        const auto refusal = uploadFailure(*error);
        co_await asio::co_spawn(services.blocking, abandonOnPool(context.store, *prepared),
                                asio::use_awaitable);
        co_return errorResponse(version, refusal);
    }
    const auto &results = std::get<Results>(outcome);
    co_await asio::co_spawn(
        services.blocking,
        settleOnPool(context.store, prepared->version, replacedVersion(results, overwrite)),
        asio::use_awaitable);
    co_return ok(version, uploadBody(results, object, overwrite));
}

} // namespace vendimo::storage
