#pragma once

#include <string_view>
#include <vector>

#include "api_request/types.h"

namespace vendimo::api_request {

// Parses a `select` parameter: `*`, `alias:column::cast`, `alias:relation!hint!inner(...)`,
// nested. Whitespace outside double quotes is ignored. An empty text selects `*`. Embeddings
// nested deeper than `limits.maxEmbedDepth`, or more than `limits.maxEmbeds` of them, are refused.
Parsed<std::vector<SelectItem>> parseSelect(std::string_view text, const RequestLimits &limits = {});

} // namespace vendimo::api_request
