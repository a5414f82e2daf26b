#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/types.h"
#include "http/types.h"

namespace vendimo::storage {

// An object's row as findObject returns it.
struct StoredObject
{
    std::string id;
    std::string version;
    std::string contentType;
    std::string cacheControl;
    std::string eTag;
    std::string lastModified; // an HTTP date
};

// The first row of a findObject result, if there is one with bytes behind it.
std::optional<StoredObject> storedObject(const db::QueryResult &result);

// How a download is answered beyond its bytes.
struct DownloadOptions
{
    bool head = false;
    std::optional<std::string> ifNoneMatch;
    std::optional<std::string> download; // ?download= given: "" for the object's own file name
    std::string objectName;
};

// Whether the client's cached copy is current (If-None-Match), so 304 answers it without bytes.
bool notModified(const StoredObject &object, const DownloadOptions &options);

// The response carrying an object: its stored content type and cache policy, ETag and
// Last-Modified, and the bytes unless the request was HEAD or answered with 304.
http::Response objectResponse(unsigned version, const StoredObject &object,
                              const DownloadOptions &options, std::string bytes);

// Content-Disposition for ?download: the given file name, or the object name's last segment.
std::string attachmentDisposition(std::string_view requested, std::string_view objectName);

} // namespace vendimo::storage
