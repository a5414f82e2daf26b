#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vendimo::storage {

// Longest object name accepted, in bytes.
inline constexpr std::size_t kMaxObjectNameBytes = 1024;

// Decodes %XX escapes exactly once ('+' stays a plus: this is a path, not a form). Nothing when
// a '%' is not followed by two hexadecimal digits.
std::optional<std::string> percentDecode(std::string_view text);

// Why a decoded object name is refused, if it is.
enum class NameProblem {
    Empty,
    TooLong,
    LeadingSlash,
    EmptySegment,
    DotSegment,
    ForbiddenCharacter, // ? # % or backslash
    ControlCharacter,
    InvalidUtf8,
};

// Checks a decoded object name. Names are addresses in URLs and keys in the database, never
// file-system paths, but they are still kept to one canonical form: no empty, "." or ".."
// segment, nothing a URL would cut or re-decode, valid UTF-8, at most kMaxObjectNameBytes.
std::optional<NameProblem> checkObjectName(std::string_view name);

// Bucket ids: 1 to 100 of [A-Za-z0-9._-], and not "." or "..".
bool isValidBucketId(std::string_view id);

} // namespace vendimo::storage
