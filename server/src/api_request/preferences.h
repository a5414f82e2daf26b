#pragma once

#include <string_view>
#include <vector>

#include "api_request/types.h"

namespace vendimo::api_request {

// Reads every `Prefer` header value (comma-separated `key=value` items). Unknown items are
// ignored, as PostgREST does without `handling=strict`.
Preferences parsePreferences(const std::vector<std::string_view> &headerValues);

} // namespace vendimo::api_request
