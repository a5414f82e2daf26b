/*
 * Checks object names and bucket ids against fixed rules and decodes percent escapes.
 * checkObjectName runs the byte checks first, then strict UTF-8, then the slash-separated
 * segments. It answers with the first problem it meets, or nothing for a valid name.
 */
#include "storage/object_name.h"

#include "http/query_string.h"

namespace vendimo::storage {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text)
{
    // Each lead byte fixes the sequence length and its payload bits; each continuation byte must
    // match 10xxxxxx and adds six bits.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned codePoint = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            codePoint = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            codePoint = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            codePoint = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The smallest code point allowed for each length rejects overlong forms: C0 80 decodes to
        // 0, below 0x80, so it fails; ED A0 80 decodes to 0xD800 and fails as a surrogate.
        constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters: for "%4" (size 2) at i = 0, 0 + 2 >= 2, so it fails;
        // "a%2F" decodes to "a/".
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = http::hexValue(text[i + 1]);
        const int low = http::hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<NameProblem> checkObjectName(std::string_view name)
{
    if (name.empty()) {
        return NameProblem::Empty;
    }
    if (name.size() > kMaxObjectNameBytes) {
        return NameProblem::TooLong;
    }
    if (name.front() == '/') {
        return NameProblem::LeadingSlash;
    }
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return NameProblem::ControlCharacter;
        }
        if (c == '?' || c == '#' || c == '%' || c == '\\') {
            return NameProblem::ForbiddenCharacter;
        }
    }
    if (!isValidUtf8(name)) {
        return NameProblem::InvalidUtf8;
    }
    std::size_t start = 0;
    // The loop runs until start passes size, so a trailing slash leaves an empty last segment:
    // "a/" and "a//b" both give EmptySegment.
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const auto segment = name.substr(start, end - start);
        if (segment.empty()) {
            return NameProblem::EmptySegment;
        }
        if (segment == "." || segment == "..") {
            return NameProblem::DotSegment;
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool isValidBucketId(std::string_view id)
{
    // Bucket ids are 1 to 100 ASCII letters, digits, '.', '_' or '-', and may not be "." or "..".
    if (id.empty() || id.size() > 100 || id == "." || id == "..") {
        return false;
    }
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace vendimo::storage
