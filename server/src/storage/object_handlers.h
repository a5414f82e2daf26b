#pragma once

#include <utility>

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "runtime/services.h"
#include "http/types.h"
#include "jwt/identity.h"
#include "storage/file_store.h"
#include "storage/storage_target.h"

namespace vendimo::storage {

// What every storage handler works with; copied into each coroutine.
struct StorageContext
{
    runtime::Services *services = nullptr;
    std::shared_ptr<const FileStore> store;
};

using boost::asio::awaitable;

// Requests made as a caller (row-level security decides through Database::runAs).
awaitable<http::Response> download(StorageContext context, http::Request request, Target target,
                                   jwt::Identity caller);
awaitable<http::Response> describe(StorageContext context, http::Request request, Target target,
                                   jwt::Identity caller);
awaitable<http::Response> sign(StorageContext context, http::Request request, Target target,
                               jwt::Identity caller);
awaitable<http::Response> signMany(StorageContext context, http::Request request, Target target,
                                   jwt::Identity caller);
awaitable<http::Response> list(StorageContext context, http::Request request, Target target,
                               jwt::Identity caller);
awaitable<http::Response> removeOne(StorageContext context, http::Request request, Target target,
                                    jwt::Identity caller);
awaitable<http::Response> removeMany(StorageContext context, http::Request request, Target target,
                                     jwt::Identity caller);

// Requests without credentials: the server reads the metadata itself, for public buckets only or
// for the one object a signed address names.
awaitable<http::Response> downloadPublic(StorageContext context, http::Request request,
                                         Target target);
awaitable<http::Response> downloadSigned(StorageContext context, http::Request request,
                                         Target target);

} // namespace vendimo::storage
