#pragma once

#include "storage/object_handlers.h"

namespace vendimo::storage {

// POST (and, with `overwrite`, PUT or x-upsert) /object/<bucket>/<name>. The bytes are written to
// a temporary file first, the metadata row is written as the caller (row-level security decides),
// and the file is moved into place just before that transaction commits: a conflict or a refusal
// leaves no file behind, and a committed row always has its bytes.
awaitable<http::Response> upload(StorageContext context, http::Request request, Target target,
                                 jwt::Identity caller, bool overwrite);

} // namespace vendimo::storage
