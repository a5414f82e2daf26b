#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "http/types.h"
#include "storage/storage_error.h"

namespace vendimo::storage {

// The bytes and attributes of an upload, from a raw body with headers or from a form.
struct UploadContent
{
    std::string_view bytes; // a view into the request body
    std::string contentType;
    std::string cacheControl;
    std::optional<std::string> userMetadataJson; // a JSON object, when the client sent one
};

// Reads an upload: a raw body (Content-Type, Cache-Control and x-metadata headers) or
// multipart/form-data (a file part, the cacheControl and metadata fields). The result views
// `request`'s body, which must outlive it.
std::variant<UploadContent, StorageError> readUpload(const http::Request &request);

// Whether `contentType` (parameters ignored) is one of `allowed`; an entry "image/*" allows every
// image type, and no list at all allows everything.
bool mimeTypeAllowed(std::string_view contentType,
                     const std::optional<std::vector<std::string>> &allowed);

// True for the header values "true" (any case), as the client sends x-upsert.
bool isTrue(std::optional<std::string_view> headerValue);

} // namespace vendimo::storage
