#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/database.h"
#include "http/types.h"
#include "jwt/identity.h"
#include "storage/storage_error.h"

namespace vendimo::storage {

// Small pieces every storage handler uses. They are plain functions on purpose: building
// statements and responses outside the coroutines keeps string literals and braced lists out of
// co_await expressions, which GCC 12 miscompiles.

using Results = std::vector<db::QueryResult>;

http::Response ok(unsigned version, std::string body);

// The request body as a JSON object, if it is one (and no deeper than the server reads).
std::optional<nlohmann::json> jsonBody(const http::Request &request);

} // namespace vendimo::storage
