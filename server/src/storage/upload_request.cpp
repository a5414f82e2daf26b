/*
 * Turns an upload request into UploadContent, taking one of two paths. A raw body takes its
 * attributes from the Content-Type, Cache-Control and x-metadata headers. A multipart/form-data
 * body gives its first file part and its cacheControl and metadata fields. Both paths end in
 * checked, which refuses a content type or cache control that could not be echoed back as a header
 * value. mimeTypeAllowed matches the resulting type against a bucket's allowed list, and isTrue
 * reads boolean headers such as x-upsert.
 */
#include "storage/upload_request.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "http/json_body.h"
#include "jwt/jwt.h"
#include "storage/header_text.h"
#include "storage/multipart.h"

namespace vendimo::storage {
namespace {

constexpr std::size_t kMaxAttributeBytes = 256;
constexpr std::string_view kDefaultContentType = "application/octet-stream";
constexpr std::string_view kDefaultCacheControl = "no-cache";

// Stored attributes are sent back later as response headers: only printable ASCII may pass, so
// a form field can never smuggle a line break into a header.
bool isHeaderSafe(std::string_view value)
{
    // An empty value passes; a tab is refused because it is below 0x20, as is every byte at or
    // above 0x7F.
    return value.size() <= kMaxAttributeBytes
           && std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The form's cacheControl field holds seconds ("3600"); a header holds the directive itself.
std::string cacheControlFromField(std::string_view field)
{
    // " 3600 " becomes "max-age=3600", "no-store" is kept as written, and an empty field stays
    // empty.
    field = trim(field, kAnySpace);
    if (!field.empty()
        && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return "max-age=" + std::string(field);
    }
    return std::string(field);
}

// x-metadata is standard base64 (with padding) of a JSON object.
std::optional<std::string> decodeBase64(std::string_view text)
{
    // jwt::base64UrlDecode takes the URL-safe alphabet, so '+' and '/' are mapped to '-' and '_'.
    // A literal '-' or '_' is refused because the standard alphabet lacks them. Everything from
    // the first '=' on is dropped, so "e30=" decodes from "e30".
    std::string urlSafe;
    urlSafe.reserve(text.size());
    for (char c : text) {
        if (c == '=') {
            break;
        }
        if (c == '-' || c == '_') {
            return std::nullopt;
        }
        urlSafe += c == '+' ? '-' : c == '/' ? '_' : c;
    }
    std::string decoded;
    if (!jwt::base64UrlDecode(urlSafe, decoded)) {
        return std::nullopt;
    }
    return decoded;
}

// The metadata as compact JSON text, or the refusal named after `field`. The depth is bounded
// before parsing, so the dump below stays shallow whatever a client sends.
std::variant<std::string, StorageError> metadataObject(std::string_view text,
                                                       const std::string &refusal)
{
    auto parsed = http::parseClientJson(text);
    // Too-deep input gets its own refusal. Any other parse failure, and any value that is not an
    // object such as an array, gets the field's own message.
    if (!parsed.value && parsed.refusal == http::JsonRefusal::TooDeep) {
        return tooDeepJson();
    }
    if (!parsed.value || !parsed.value->is_object()) {
        return invalidRequest(refusal);
    }
    // Re-dumping stores compact text whatever spacing the client used.
    return parsed.value->dump();
}

std::variant<UploadContent, StorageError> checked(UploadContent content)
{
    // Both checks run after defaults are applied, so only client-supplied values can fail here.
    if (!isHeaderSafe(content.contentType)) {
        return invalidRequest("Invalid content type");
    }
    if (!isHeaderSafe(content.cacheControl)) {
        return invalidRequest("Invalid cache control");
    }
    return content;
}

std::variant<UploadContent, StorageError> fromForm(std::string_view contentType,
                                                   std::string_view body)
{
    auto parts = parseMultipart(contentType, body);
    if (!parts) {
        return invalidRequest("Malformed multipart/form-data body");
    }
    UploadContent content;
    content.cacheControl = kDefaultCacheControl;
    const FormPart *file = nullptr;
    for (const auto &part : *parts) {
        // The first part with a filename, or with no name at all, is the file and later such parts
        // are ignored. Unknown fields are skipped, and for a repeated cacheControl or metadata
        // field the last one wins.
        if (part.filename || part.name.empty()) {
            if (!file) {
                file = &part;
            }
        } else if (part.name == "cacheControl") {
            content.cacheControl = cacheControlFromField(part.data);
        } else if (part.name == "metadata") {
            auto metadata = metadataObject(part.data, "metadata must be a JSON object");
            if (auto *error = std::get_if<StorageError>(&metadata)) {
                // A bad metadata field fails the whole upload rather than being dropped.
                return std::move(*error);
            }
            content.userMetadataJson = std::get<std::string>(std::move(metadata));
        }
    }
    if (!file) {
        return invalidRequest("The form has no file part");
    }
    content.bytes = file->data;
    content.contentType
        = file->contentType.empty() ? std::string(kDefaultContentType) : file->contentType;
    return checked(std::move(content));
}

} // namespace

std::variant<UploadContent, StorageError> readUpload(const http::Request &request)
{
    const auto contentType = http::header(request, "content-type");
    // Only the media type before ';' is compared, trimmed and lower-cased, so
    // "Multipart/Form-Data; boundary=x" matches. The whole header is passed on so the boundary is
    // still there.
    if (contentType
        && lower(trim(contentType->substr(0, contentType->find(';')), kAnySpace))
               == "multipart/form-data") {
        return fromForm(*contentType, request.body());
    }
    UploadContent content;
    content.bytes = request.body();
    // A missing or blank header falls back to the default; a present one is kept trimmed,
    // parameters included.
    content.contentType = contentType && !trim(*contentType, kAnySpace).empty()
                              ? std::string(trim(*contentType, kAnySpace))
                              : std::string(kDefaultContentType);
    const auto cacheControl = http::header(request, "cache-control");
    content.cacheControl = cacheControl && !trim(*cacheControl, kAnySpace).empty()
                               ? std::string(trim(*cacheControl, kAnySpace))
                               : std::string(kDefaultCacheControl);
    // A present but undecodable x-metadata refuses the upload; an absent one leaves
    // userMetadataJson empty.
    if (const auto metadata = http::header(request, "x-metadata")) {
        const std::string refusal = "x-metadata must be base64 of a JSON object";
        auto decoded = decodeBase64(trim(*metadata, kAnySpace));
        if (!decoded) {
            return invalidRequest(refusal);
        }
        auto object = metadataObject(*decoded, refusal);
        if (auto *error = std::get_if<StorageError>(&object)) {
            return std::move(*error);
        }
        content.userMetadataJson = std::get<std::string>(std::move(object));
    }
    return checked(std::move(content));
}

bool mimeTypeAllowed(std::string_view contentType,
                     const std::optional<std::vector<std::string>> &allowed)
{
    // A missing list and an empty list both allow any type.
    if (!allowed || allowed->empty()) {
        return true;
    }
    // "Image/PNG; q=1" becomes "image/png", with the slash at 5.
    const auto type = lower(trim(contentType.substr(0, contentType.find(';')), kAnySpace));
    const auto slash = type.find('/');
    for (const auto &entry : *allowed) {
        const auto wanted = lower(trim(entry, kAnySpace));
        if (wanted == type) {
            return true;
        }
        if (slash != std::string::npos && wanted.size() == slash + 2
            && wanted.compare(slash, 2, "/*") == 0
            && wanted.compare(0, slash, type, 0, slash) == 0) {
            return true;
        }
    }
    return false;
}

bool isTrue(std::optional<std::string_view> headerValue)
{
    // "True" and " TRUE " pass; an absent header, "1" or "yes" do not.
    return headerValue && lower(trim(*headerValue, kAnySpace)) == "true";
}

} // namespace vendimo::storage
