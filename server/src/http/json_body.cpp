#include "http/json_body.h"

namespace vendimo::http {

std::size_t jsonNestingDepth(std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    return limit + 1;
                }
            }
            break;
        case ']':
        case '}':
            // Unbalanced closers make the text invalid; the parser reports that.
            if (depth > 0) {
                --depth;
            }
            break;
        default:
            break;
        }
    }
    return deepest;
}

ParsedJson parseClientJson(std::string_view text, std::size_t maxDepth)
{
    ParsedJson result;
    if (jsonNestingDepth(text, maxDepth) > maxDepth) {
        result.refusal = JsonRefusal::TooDeep;
        return result;
    }
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        result.refusal = JsonRefusal::Invalid;
        return result;
    }
    result.value = std::move(parsed);
    return result;
}

} // namespace vendimo::http
