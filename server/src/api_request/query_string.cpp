/*
 * Decodes form-encoded query strings into ordered key and value pairs. splitQuery cuts the text at
 * each '&', skips empty segments, splits each segment at its first '=' and passes both halves
 * through percentDecode. Decoding comes after splitting, so an encoded "%26" or "%3D" inside a
 * value never splits it.
 */
#include "api_request/query_string.h"

namespace vendimo::api_request {
namespace {

// Gives the digit's value, or -1 so that percentDecode can refuse an escape that is not two hex
// digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // '+' becomes a space even in keys, while "%2B" gives a literal '+'.
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
                   && hexValue(text[i + 2]) >= 0) {
            // Example: "%4a" gives 4 * 16 + 10 = 74. A short "%4" at the end fails the length test
            // and is copied as typed.
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> params;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto part = query.substr(0, amp);
        // On the last segment find returns npos, so query becomes empty and the loop ends.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) {
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". A key with no '=' gets
        // an empty value.
        const auto eq = part.find('=');
        if (eq == std::string_view::npos) {
            params.emplace_back(percentDecode(part), std::string());
        } else {
            params.emplace_back(percentDecode(part.substr(0, eq)),
                                percentDecode(part.substr(eq + 1)));
        }
    }
    return params;
}

} // namespace vendimo::api_request
