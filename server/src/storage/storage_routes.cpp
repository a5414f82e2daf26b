/*
 * Mounts the storage API under /storage/v1 and routes each request to its handler. refuseEarly
 * runs on the header before the body is read and rejects bad targets and unauthenticated callers.
 * handle then parses the target again on the full request and answers public and signed downloads
 * without a caller. For every other operation it authenticates the caller, checks JSON depth and
 * dispatches. addRoutes builds the FileStore once, and StorageContext shares it with every
 * request.
 */
#include "storage/storage_routes.h"

#include <chrono>

#include <boost/asio/use_awaitable.hpp>

#include "http/json_body.h"
#include "jwt/identity.h"
#include "log/logger.h"
#include "storage/object_handlers.h"
#include "storage/upload_handler.h"
#include "storage/upload_request.h"

namespace vendimo::storage {
namespace {

// Multipart framing around an upload's bytes (boundaries, part headers, the cacheControl and
// metadata fields) may take the body beyond the object size limit; the handler checks the
// object's own size against the limit.
constexpr std::size_t kFormAllowance = 64 * 1024;
// Temporary files older than this belong to no running upload.
constexpr std::chrono::hours kStaleTemporary{1};

void logNotConfigured()
{
    log::warning("storage.not_configured", {{"setting", "VENDIMO_STORAGE_DIR"}});
}

std::variant<jwt::Identity, StorageError> authenticateCaller(const http::RequestHeader &request,
                                                             const config::Settings &settings)
{
    const auto apikey = http::header(request, "apikey");
    // A missing or empty apikey header is refused before any token is looked at.
    if (!apikey || apikey->empty()) {
        return missingApiKey();
    }
    // The authorization header goes along with the key. Any failure from jwt::authenticate becomes
    // a 400 that carries 403 and its message.
    auto result = jwt::authenticate(apikey, http::header(request, "authorization"),
                                    settings.jwtSecret, std::chrono::system_clock::now());
    if (const auto *error = std::get_if<errors::ApiError>(&result)) {
        return unauthorized(error->message);
    }
    return std::get<jwt::Identity>(std::move(result));
}

bool needsCaller(Operation operation)
{
    // Public downloads rely on the bucket's public flag and signed ones on their token, so only
    // these two skip caller authentication.
    return operation != Operation::DownloadPublic && operation != Operation::DownloadSigned;
}

// Runs on the header alone: an upload body may be many megabytes, and a caller without a key of
// this server must not get the server to hold one (nor a `100 Continue` inviting it).
std::optional<http::Response> refuseEarly(const http::RequestHeader &header,
                                          const config::Settings &settings)
{
    const std::string_view target(header.target().data(), header.target().size());
    auto parsed = parseTarget(header.method(), http::pathOf(target));
    // A malformed address is answered here, so its body is never received.
    if (const auto *error = std::get_if<StorageError>(&parsed)) {
        return errorResponse(header.version(), *error);
    }
    if (!needsCaller(std::get<Target>(parsed).operation)) {
        return std::nullopt;
    }
    // The identity is discarded because this check only decides whether to refuse; handle
    // authenticates again on the full request.
    auto identity = authenticateCaller(header, settings);
    if (const auto *error = std::get_if<StorageError>(&identity)) {
        return errorResponse(header.version(), *error);
    }
    return std::nullopt;
}

StorageError notConfigured()
{
    return internalError("Storage is not configured on this server");
}

StorageError unhandled()
{
    return internalError("Unhandled storage operation");
}

boost::asio::awaitable<http::Response> handle(StorageContext context, http::Request request)
{
    const auto version = request.version();
    const std::string_view target(request.target().data(), request.target().size());
    auto parsed = parseTarget(request.method(), http::pathOf(target));
    if (const auto *error = std::get_if<StorageError>(&parsed)) {
        co_return errorResponse(version, *error);
    }
    auto destination = std::get<Target>(std::move(parsed));
    // This check comes before dispatch, so an unconfigured store answers 500 for every operation,
    // public and signed downloads included.
    if (!context.store->configured()) {
        co_return errorResponse(version, notConfigured());
    }
    switch (destination.operation) {
    case Operation::DownloadPublic:
        co_return co_await downloadPublic(context, std::move(request), std::move(destination));
    case Operation::DownloadSigned:
        co_return co_await downloadSigned(context, std::move(request), std::move(destination));
    default:
        break;
    }

    auto identity = authenticateCaller(request, context.services->settings);
    if (const auto *error = std::get_if<StorageError>(&identity)) {
        co_return errorResponse(version, *error);
    }
    auto caller = std::get<jwt::Identity>(std::move(identity));
    // Bodies of the other operations are JSON; a too-deep one deserves its own answer rather
    // than "not an object".
    if (destination.operation != Operation::Upload && destination.operation != Operation::Update
        && http::jsonNestingDepth(request.body(), http::maxJsonDepth) > http::maxJsonDepth) {
        co_return errorResponse(version, tooDeepJson());
    }
    switch (destination.operation) {
    case Operation::Upload: {
        // Upload overwrites only when x-upsert says so, while Update always passes true and so
        // replaces an existing object in place.
        const bool upsert = isTrue(http::header(request, "x-upsert"));
        co_return co_await upload(context, std::move(request), std::move(destination),
                                  std::move(caller), upsert);
    }
    case Operation::Update:
        co_return co_await upload(context, std::move(request), std::move(destination),
                                  std::move(caller), true);
    case Operation::Download:
        co_return co_await download(context, std::move(request), std::move(destination),
                                    std::move(caller));
    case Operation::Info:
        co_return co_await describe(context, std::move(request), std::move(destination),
                                    std::move(caller));
    case Operation::Sign:
        co_return co_await sign(context, std::move(request), std::move(destination),
                                std::move(caller));
    case Operation::SignMany:
        co_return co_await signMany(context, std::move(request), std::move(destination),
                                    std::move(caller));
    case Operation::List:
        co_return co_await list(context, std::move(request), std::move(destination),
                                std::move(caller));
    case Operation::RemoveOne:
        co_return co_await removeOne(context, std::move(request), std::move(destination),
                                     std::move(caller));
    case Operation::RemoveMany:
        co_return co_await removeMany(context, std::move(request), std::move(destination),
                                      std::move(caller));
    // The first switch has already answered both downloads; they are listed here so that the
    // switch names every operation.
    case Operation::DownloadPublic:
    case Operation::DownloadSigned:
        break;
    }
    co_return errorResponse(version, unhandled());
}

} // namespace

void addRoutes(http::Router &router, runtime::Services &services)
{
    // One read-only store serves all requests, and when it is configured its stale temporaries are
    // swept once at start-up, not per request.
    auto store = std::make_shared<const FileStore>(services.settings.storageDir);
    if (store->configured()) {
        store->sweepTemporary(kStaleTemporary);
    } else {
        logNotConfigured();
    }
    const StorageContext context{&services, std::move(store)};
    // Only a pointer to the settings is captured, so the services must outlive the router.
    const config::Settings *settings = &services.settings;
    // The body limit adds kFormAllowance to the upload limit, so with a 50 MiB maximum the router
    // accepts bodies up to 50 MiB plus 64 KiB.
    router.add(
        "/storage/v1", services.settings.maxUploadBytes + kFormAllowance,
        [context](http::Request request, http::Peer) { return handle(context, std::move(request)); },
        [settings](const http::RequestHeader &header) { return refuseEarly(header, *settings); });
}

} // namespace vendimo::storage
