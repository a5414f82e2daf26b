#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/beast/http/verb.hpp>

#include "storage/storage_error.h"

namespace vendimo::storage {

// What a request under /storage/v1 asks for.
enum class Operation {
    Upload,         // POST   /object/<bucket>/<name>
    Update,         // PUT    /object/<bucket>/<name>
    Download,       // GET    /object/<bucket>/<name>, /object/authenticated/<bucket>/<name>
    DownloadPublic, // GET    /object/public/<bucket>/<name>
    DownloadSigned, // GET    /object/sign/<bucket>/<name>?token=
    Info,           // GET    /object/info/<bucket>/<name>
    Sign,           // POST   /object/sign/<bucket>/<name>
    SignMany,       // POST   /object/sign/<bucket>
    List,           // POST   /object/list/<bucket>
    RemoveOne,      // DELETE /object/<bucket>/<name>
    RemoveMany,     // DELETE /object/<bucket>
};

struct Target
{
    Operation operation = Operation::Download;
    bool head = false; // HEAD: the download's headers without its bytes
    std::string bucket;
    std::string name; // percent-decoded and checked; empty for whole-bucket operations
};

// Parses the method and path (without query) of a request under /storage/v1. Every bucket id and
// object name is decoded and checked here, before anything else sees it.
std::variant<Target, StorageError> parseTarget(boost::beast::http::verb method,
                                               std::string_view path);

// The first value of `key` in a query string, form-decoded ('+' is a space, as URLSearchParams
// writes it); nothing when the key is absent.
std::optional<std::string> queryParameter(std::string_view query, std::string_view key);

} // namespace vendimo::storage
