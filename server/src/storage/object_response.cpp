/*
 * Turns a stored object's database row into the HTTP answer to a download. storedObject reads the
 * row that findObject returns, and notModified compares the client's If-None-Match with the stored
 * ETag. objectResponse then builds either a 304 or a 200 from the row and the options. When the
 * request asked for a download, it adds a Content-Disposition from attachmentDisposition.
 */
#include "storage/object_response.h"

#include "http/query_string.h"

namespace vendimo::storage {
namespace {

namespace beast_http = boost::beast::http;

// A null column reads as an empty string, which later steps treat as absent.
std::string text(const db::Value &value)
{
    return value ? *value : std::string();
}

// A quoted-string keeps printable ASCII except the quote and backslash; the rest goes in the
// RFC 5987 filename* form, so names in Portuguese keep their accents.
std::string asciiFallback(std::string_view name)
{
    std::string out;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte outside printable ASCII becomes '_' on its own, so 'Relatório.pdf' gives
        // 'Relat__rio.pdf', because ó takes two UTF-8 bytes.
        out += (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') ? c : '_';
    }
    return out;
}

// If-None-Match may list several tags, or be "*".
bool listsTag(std::string_view header, std::string_view tag)
{
    std::size_t start = 0;
    while (start < header.size()) {
        auto end = header.find(',', start);
        if (end == std::string_view::npos) {
            end = header.size();
        }
        // Items are split at commas and trimmed of spaces only, so a tag matches when its text,
        // quotes included, equals the stored ETag exactly.
        auto item = header.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        while (!item.empty() && item.back() == ' ') {
            item.remove_suffix(1);
        }
        // Dropping the W/ prefix makes the comparison weak: a weak tag matches its strong form.
        if (item.substr(0, 2) == "W/") {
            item.remove_prefix(2);
        }
        if (item == "*" || item == tag) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<StoredObject> storedObject(const db::QueryResult &result)
{
    // A missing or short row, or one whose version column is null, counts as no object.
    if (result.rows.empty() || result.rows.front().size() < 6 || !result.rows.front()[1]) {
        return std::nullopt;
    }
    const auto &row = result.rows.front();
    StoredObject object{text(row[0]), text(row[1]), text(row[2]),
                        text(row[3]), text(row[4]), text(row[5])};
    if (object.contentType.empty()) {
        // Without a stored mimetype, the bytes are served as generic binary.
        object.contentType = "application/octet-stream";
    }
    return object;
}

bool notModified(const StoredObject &object, const DownloadOptions &options)
{
    return !object.eTag.empty() && options.ifNoneMatch
           && listsTag(*options.ifNoneMatch, object.eTag);
}

std::string attachmentDisposition(std::string_view requested, std::string_view objectName)
{
    auto name = requested;
    if (name.empty()) {
        const auto slash = objectName.rfind('/');
        // With ?download= left empty, 'a/b/report.pdf' gives 'report.pdf', and a name without '/'
        // is used whole.
        name = slash == std::string_view::npos ? objectName : objectName.substr(slash + 1);
    }
    return "attachment; filename=\"" + asciiFallback(name) + "\"; filename*=UTF-8''"
           + http::percentEncode(name);
}

http::Response objectResponse(unsigned version, const StoredObject &object,
                              const DownloadOptions &options, std::string bytes)
{
    const bool unchanged = notModified(object, options);
    http::Response response{unchanged ? beast_http::status::not_modified : beast_http::status::ok,
                            version};
    if (!object.eTag.empty()) {
        response.set(beast_http::field::etag, object.eTag);
    }
    if (!object.cacheControl.empty()) {
        response.set(beast_http::field::cache_control, object.cacheControl);
    }
    if (!object.lastModified.empty()) {
        response.set(beast_http::field::last_modified, object.lastModified);
    }
    // A 304 keeps the validators and the cache policy so the client can refresh its copy, but it
    // carries no content headers and no body.
    if (unchanged) {
        return response;
    }
    response.set(beast_http::field::content_type, object.contentType);
    // Stored bytes come from users: never let a browser sniff them into something active.
    response.set("X-Content-Type-Options", "nosniff");
    // A sandbox that allows no sources stops stored HTML from running script or loading anything
    // when it is opened directly.
    response.set("Content-Security-Policy", "default-src 'none'; sandbox");
    if (options.download) {
        response.set(beast_http::field::content_disposition,
                     attachmentDisposition(*options.download, options.objectName));
    }
    // HEAD gets every header of a GET, and its bytes are dropped.
    if (!options.head) {
        response.body() = std::move(bytes);
    }
    return response;
}

} // namespace vendimo::storage
