#pragma once

#include <string_view>
#include <vector>

#include "api_request/types.h"

namespace vendimo::api_request {

// Parses a `select` parameter: `*`, `alias:column::cast`, `alias:relation!hint!inner(...)`,
// nested. Whitespace outside double quotes is ignored. An empty text selects `*`.
Parsed<std::vector<SelectItem>> parseSelect(std::string_view text);

} // namespace vendimo::api_request
