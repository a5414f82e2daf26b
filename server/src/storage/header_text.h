#pragma once

#include <string>
#include <string_view>

namespace vendimo::storage {

// Whitespace sets for trim: HTTP's optional whitespace, and everything std::isspace accepts in
// the C locale.
inline constexpr std::string_view kSpaceOrTab = " \t";
inline constexpr std::string_view kAnySpace = " \t\n\v\f\r";

// `text` in ASCII lower case.
std::string lower(std::string_view text);

// `text` without leading and trailing characters of `whitespace`.
std::string_view trim(std::string_view text, std::string_view whitespace);

} // namespace vendimo::storage
