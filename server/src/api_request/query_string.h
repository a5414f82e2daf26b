#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendimo::api_request {

// Decodes one form-encoded component: `%XX` becomes its byte and `+` a space. A `%` that does
// not start a valid escape is kept as it is.
std::string percentDecode(std::string_view text);

// The decoded `key=value` pairs of a query string, in their order; repeated keys are kept.
std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view query);

} // namespace vendimo::api_request
