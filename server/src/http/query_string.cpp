/*
 * Decodes and encodes URL query strings. splitQuery cuts the string on '&', then each part on its
 * first '=', and decodes both sides with percentDecode. queryParameter takes the first matching
 * name from that list. percentEncode is the reverse for a single component, escaping every byte
 * outside the unreserved set.
 */
#include "http/query_string.h"

namespace vendimo::http {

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

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
                   && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            // Skips the two hex digits just consumed.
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
        // Without a further '&', this part is the last one.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty segments, as in "a=1&&b=2" or a trailing '&', yield no pair.
        if (part.empty()) {
            continue;
        }
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". A part with no '='
        // gets an empty value, the same as "a=".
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

std::optional<std::string> queryParameter(std::string_view query, std::string_view key)
{
    for (auto &[name, value] : splitQuery(query)) {
        if (name == key) {
            return std::move(value);
        }
    }
    return std::nullopt;
}

std::string percentEncode(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // The unsigned byte keeps both shifts in 0..15 for high bytes: 0xC3 becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                           || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_'
                           || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    return out;
}

} // namespace vendimo::http
