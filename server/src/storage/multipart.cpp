/*
 * Splits a multipart/form-data body into FormPart records without copying part bytes.
 * parseMultipart reads the boundary from the Content-Type through parameter and skips any
 * preamble. For each part it reads the header block and requires a form-data Content-Disposition
 * with a name. The part's data runs up to the next CRLF-plus-delimiter and is a view into body, so
 * body must outlive the parts. Any malformed piece makes the whole parse return nothing.
 */
#include "storage/multipart.h"

#include "storage/header_text.h"

namespace vendimo::storage {
namespace {

constexpr std::string_view kCrlf = "\r\n";

// Reads `key=value` parameters after the first ';' of a header value; values may be quoted.
// Returns the value of `wanted`, if present.
std::optional<std::string> parameter(std::string_view value, std::string_view wanted)
{
    // Scanning starts after the first ';', so the media type itself is never read as a parameter;
    // each pass reads one key=value pair.
    std::size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
            ++i;
        }
        const auto eq = value.find('=', i);
        if (eq == std::string_view::npos) {
            return std::nullopt;
        }
        // Keys are compared in lower case, so `wanted` must be given in lower case; whole keys are
        // compared, so 'filename' never matches a lookup for 'name'.
        const auto key = lower(trim(value.substr(i, eq - i), kSpaceOrTab));
        std::string parsed;
        std::size_t next = eq + 1;
        if (next < value.size() && value[next] == '"') {
            ++next;
            while (next < value.size() && value[next] != '"') {
                // A backslash makes the next character literal, so name="a\"b" yields a"b.
                if (value[next] == '\\' && next + 1 < value.size()) {
                    ++next;
                }
                parsed += value[next++];
            }
            if (next >= value.size()) {
                return std::nullopt; // unterminated quote
            }
            ++next;
            // Anything between the closing quote and the next ';' is skipped.
            i = value.find(';', next);
        } else {
            i = value.find(';', next);
            const auto raw = value.substr(next, i == std::string_view::npos ? i : i - next);
            parsed = std::string(trim(raw, kSpaceOrTab));
        }
        // The first matching key wins, so a later duplicate is ignored.
        if (key == wanted) {
            return parsed;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<FormPart>> parseMultipart(std::string_view contentType,
                                                    std::string_view body)
{
    auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) {
        return std::nullopt;
    }
    const std::string delimiter = "--" + *boundary;
    // Every delimiter after the first is preceded by CRLF, so separator is what ends a part's
    // data.
    const std::string separator = std::string(kCrlf) + delimiter;

    // The first delimiter opens the body or follows a preamble line.
    std::size_t at = 0;
    // Without a leading delimiter, the text up to the first CRLF-plus-delimiter is a preamble and
    // is skipped.
    if (body.substr(0, delimiter.size()) != delimiter) {
        at = body.find(separator);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        at += kCrlf.size();
    }
    at += delimiter.size();

    std::vector<FormPart> parts;
    for (;;) {
        // Two dashes right after a delimiter close the body; a body holding only the closing
        // delimiter gives an empty list.
        if (body.substr(at, 2) == "--") {
            return parts; // the closing delimiter; an epilogue may follow and is ignored
        }
        // Spaces and tabs are allowed between a delimiter and its line break.
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) {
            ++at;
        }
        if (body.substr(at, 2) != kCrlf) {
            return std::nullopt;
        }
        at += 2;
        // A part without headers starts with the blank line at once.
        std::string_view headers;
        // Such a part is still refused below, because it has no Content-Disposition.
        if (body.substr(at, 2) == kCrlf) {
            at += 2;
        } else {
            const auto headersEnd = body.find("\r\n\r\n", at);
            if (headersEnd == std::string_view::npos) {
                return std::nullopt;
            }
            headers = body.substr(at, headersEnd - at);
            at = headersEnd + 4;
        }
        FormPart part;
        bool disposition = false;
        std::size_t line = 0;
        while (line < headers.size()) {
            auto end = headers.find(kCrlf, line);
            if (end == std::string_view::npos) {
                end = headers.size();
            }
            const auto text = headers.substr(line, end - line);
            line = end + 2;
            const auto colon = text.find(':');
            if (colon == std::string_view::npos) {
                return std::nullopt;
            }
            const auto name = lower(trim(text.substr(0, colon), kSpaceOrTab));
            const auto value = trim(text.substr(colon + 1), kSpaceOrTab);
            if (name == "content-disposition") {
                // The disposition type before the first ';' must be form-data, in any letter case.
                if (lower(trim(value.substr(0, value.find(';')), kSpaceOrTab)) != "form-data") {
                    return std::nullopt;
                }
                auto fieldName = parameter(value, "name");
                if (!fieldName) {
                    return std::nullopt;
                }
                part.name = std::move(*fieldName);
                part.filename = parameter(value, "filename");
                disposition = true;
            } else if (name == "content-type") {
                part.contentType = std::string(value);
            }
        }
        // Every part needs a Content-Disposition; a repeated one overwrites the earlier name and
        // filename.
        if (!disposition) {
            return std::nullopt;
        }
        const auto end = body.find(separator, at);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        // For a body of --b CRLF Content-Disposition: form-data; name=f CRLF CRLF hi CRLF --b--
        // the data is "hi", because the CRLF before the next delimiter belongs to the separator.
        part.data = body.substr(at, end - at);
        parts.push_back(std::move(part));
        at = end + separator.size();
    }
}

} // namespace vendimo::storage
