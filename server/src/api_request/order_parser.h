#pragma once

#include <string_view>
#include <vector>

#include "api_request/types.h"

namespace vendimo::api_request {

// Parses an `order` parameter: `column[.asc|.desc][.nullsfirst|.nullslast]`, comma-separated.
Parsed<std::vector<OrderTerm>> parseOrder(std::string_view text);

} // namespace vendimo::api_request
