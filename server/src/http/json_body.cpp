/*
 * Examines client JSON text without parsing it, by measuring how deeply it nests and by slicing a
 * top-level array into its element texts. It then parses with nlohmann::json only after the depth
 * check has passed. Both scans share StringSkipper, so brackets and commas inside string literals
 * are ignored. parseClientJson runs the depth scan first and the non-throwing parse second, and
 * reports TooDeep or Invalid through ParsedJson.
 */
#include "http/json_body.h"

namespace vendimo::http {
namespace {

// Tells the characters of JSON string literals (quotes included) apart from the structure around
// them, one character at a time, so brackets and commas inside strings are not counted.
struct StringSkipper
{
    bool inString = false;
    bool escaped = false;

    // Returns true for every character that belongs to a string literal, both quotes included.
    // After a backslash, the next character is consumed as escaped, so the quote in \" does not
    // end the string.
    bool skips(char c)
    {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            return true;
        }
        if (c == '"') {
            inString = true;
            return true;
        }
        return false;
    }
};

} // namespace

std::size_t jsonNestingDepth(std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    StringSkipper strings;
    for (const char c : text) {
        if (strings.skips(c)) {
            continue;
        }
        switch (c) {
        case '[':
        case '{':
            // deepest grows only when depth passes it, and the scan stops at once past the limit.
            // With limit 2, "[[[..." returns 3 at the third '[' without reading the rest.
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
    // If a string is never closed, everything after its opening quote is skipped, so the depth
    // counts only the brackets before it.
    return deepest;
}

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // " [1] \n" gives "[1]". find_last_not_of cannot return npos here, because a non-blank
    // character was already found.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

std::vector<std::string_view> arrayElementTexts(std::string_view text)
{
    std::vector<std::string_view> elements;
    text = trimmed(text);
    // Anything that is not bracketed as an array after trimming gives an empty list.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return elements;
    }
    const auto inner = text.substr(1, text.size() - 2);
    std::size_t depth = 0;
    std::size_t start = 0;
    StringSkipper strings;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (strings.skips(c)) {
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            elements.push_back(trimmed(inner.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The final piece is added unless it is empty and no comma came before it. So "[]" and "[ ]"
    // give no elements, while "[1]" gives one.
    if (const auto last = trimmed(inner.substr(start)); !last.empty() || !elements.empty()) {
        elements.push_back(last);
    }
    return elements;
}

ParsedJson parseClientJson(std::string_view text, std::size_t maxDepth)
{
    ParsedJson result;
    if (jsonNestingDepth(text, maxDepth) > maxDepth) {
        result.refusal = JsonRefusal::TooDeep;
        return result;
    }
    // With the callback null and exceptions off, invalid text yields a discarded value instead of
    // throwing.
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        result.refusal = JsonRefusal::Invalid;
        return result;
    }
    result.value = std::move(parsed);
    return result;
}

} // namespace vendimo::http
