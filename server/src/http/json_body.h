#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vendimo::http {

// Deepest nesting of arrays and objects accepted in any JSON the server reads from a client.
// The client's deepest body (a sale with its lines) is four levels; the cap leaves room for
// metadata while keeping every later walk over the value (copy, dump, comparison) shallow,
// since those recurse once per level.
inline constexpr std::size_t maxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text`, counting only brackets outside strings,
// and stopping as soon as it passes `limit` (so a hostile body costs one partial scan).
// Returns limit + 1 when the limit is passed. Does not check that the text is valid JSON.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit);

// Why a client's JSON was refused.
enum class JsonRefusal { Invalid, TooDeep };

struct ParsedJson
{
    std::optional<nlohmann::json> value;
    JsonRefusal refusal = JsonRefusal::Invalid; // meaningful only when value is empty
};

// The text of each element of a JSON array, exactly as sent (surrounding blanks trimmed), so
// that rows can be regrouped without copying or re-serialising parsed values. `text` must be a
// valid JSON array (parse it first); anything else gives an empty list.
std::vector<std::string_view> arrayElementTexts(std::string_view text);

// Parses client JSON, refusing text nested deeper than `maxDepth` before building anything.
ParsedJson parseClientJson(std::string_view text, std::size_t maxDepth = maxJsonDepth);

} // namespace vendimo::http
