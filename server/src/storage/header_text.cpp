/*
 * Case folding and trimming for header text.
 */
#include "storage/header_text.h"

#include <cctype>

namespace vendimo::storage {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (auto &c : out) {
        // The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
        // values, which would be undefined.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string_view trim(std::string_view text, std::string_view whitespace)
{
    const auto first = text.find_first_not_of(whitespace);
    if (first == std::string_view::npos) {
        // An all-whitespace text gives an empty view positioned at its end.
        return text.substr(text.size());
    }
    return text.substr(first, text.find_last_not_of(whitespace) - first + 1);
}

} // namespace vendimo::storage
