#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendimo::http {

// The value of one hexadecimal digit, or -1 when `c` is not one.
int hexValue(char c);

// Decodes one form-encoded component: `%XX` becomes its byte and `+` a space. A `%` that does
// not start a valid escape is kept as it is.
std::string percentDecode(std::string_view text);

// The decoded `key=value` pairs of a query string, in their order; repeated keys are kept.
std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view query);

// The decoded value of the first `key` among splitQuery's pairs; nothing when it is absent.
std::optional<std::string> queryParameter(std::string_view query, std::string_view key);

// Percent-encodes every byte but the RFC 3986 unreserved characters (ASCII letters and digits,
// '-', '.', '_', '~'), with upper-case hexadecimal digits.
std::string percentEncode(std::string_view text);

} // namespace vendimo::http
