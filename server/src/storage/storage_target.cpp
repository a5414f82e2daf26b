/*
 * Turns the method and path of a /storage/v1/object request into a Target, which holds the
 * operation, the bucket and the object name, or else into a StorageError ready to send.
 * parseTarget reads the keyword segment after the prefix and picks the operation from that keyword
 * and the method. It then hands the rest of the path to bucketAndName, which percent-decodes and
 * validates the bucket and the name. queryParameter is separate and pulls one form-decoded value
 * out of a query string.
 */
#include "storage/storage_target.h"

#include <optional>

#include "storage/object_name.h"

namespace vendimo::storage {
namespace {

using boost::beast::http::verb;

constexpr std::string_view kPrefix = "/storage/v1/object/";

// The message joins the method and path, e.g. GET and "/x" give "Route GET:/x not found".
StorageError routeNotFound(verb method, std::string_view path)
{
    return StorageError{404, 404, "not_found",
                        "Route " + std::string(boost::beast::http::to_string(method)) + ":"
                            + std::string(path) + " not found"};
}

// Splits "<bucket>[/<name>]" and checks both parts; `needsName` says whether a name must follow.
std::variant<Target, StorageError> bucketAndName(std::string_view rest, Operation operation,
                                                 bool needsName)
{
    // Only the first slash splits: "photos/a/b.png" gives bucket "photos" and raw name "a/b.png",
    // so later slashes stay inside the name.
    const auto slash = rest.find('/');
    const auto rawBucket = rest.substr(0, slash);
    auto bucket = percentDecode(rawBucket);
    if (!bucket || !isValidBucketId(*bucket)) {
        // When decoding fails the raw text is reported; otherwise the decoded text is.
        return invalidBucketName(bucket ? *bucket : std::string(rawBucket));
    }
    Target target;
    target.operation = operation;
    target.bucket = std::move(*bucket);
    if (!needsName) {
        // A bucket-only operation accepts "photos" and "photos/" but refuses "photos/x".
        if (slash != std::string_view::npos && slash + 1 < rest.size()) {
            return invalidRequest("This operation takes a bucket, not an object");
        }
        return target;
    }
    // Without a slash the raw name is empty and still goes through the same decode and check.
    const auto rawName
        = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    auto name = percentDecode(rawName);
    // checkObjectName yields something truthy when it refuses the name.
    if (!name || checkObjectName(*name)) {
        return invalidKey(name ? *name : std::string(rawName));
    }
    target.name = std::move(*name);
    return target;
}

} // namespace

std::variant<Target, StorageError> parseTarget(verb method, std::string_view path)
{
    if (!path.starts_with(kPrefix)) {
        return routeNotFound(method, path);
    }
    auto rest = path.substr(kPrefix.size());
    const bool read = method == verb::get || method == verb::head;
    // "sign/photos/a.png" gives keyword "sign", afterKeyword "photos/a.png" and hasName true;
    // "sign/photos" gives hasName false, so POST selects SignMany.
    const auto keyword = rest.substr(0, rest.find('/'));
    const auto afterKeyword
        = keyword.size() < rest.size() ? rest.substr(keyword.size() + 1) : std::string_view();
    const bool hasName = afterKeyword.find('/') != std::string_view::npos;

    std::optional<std::variant<Target, StorageError>> parsed;
    // Keyword branches come before the generic ones, so GET /object/info/x/y is Info rather than a
    // download from a bucket named "info". POST /object/public/x still falls through to an Upload
    // into bucket "public".
    if (keyword == "public" && read) {
        parsed = bucketAndName(afterKeyword, Operation::DownloadPublic, true);
    } else if (keyword == "authenticated" && read) {
        parsed = bucketAndName(afterKeyword, Operation::Download, true);
    } else if (keyword == "info" && method == verb::get) {
        parsed = bucketAndName(afterKeyword, Operation::Info, true);
    } else if (keyword == "sign" && method == verb::get) {
        parsed = bucketAndName(afterKeyword, Operation::DownloadSigned, true);
    } else if (keyword == "sign" && method == verb::post) {
        parsed
            = bucketAndName(afterKeyword, hasName ? Operation::Sign : Operation::SignMany, hasName);
    } else if (keyword == "list" && method == verb::post) {
        parsed = bucketAndName(afterKeyword, Operation::List, false);
    } else if (method == verb::post) {
        // Generic routes parse the whole rest, so the first segment is the bucket.
        parsed = bucketAndName(rest, Operation::Upload, true);
    } else if (method == verb::put) {
        parsed = bucketAndName(rest, Operation::Update, true);
    } else if (read) {
        parsed = bucketAndName(rest, Operation::Download, true);
    } else if (method == verb::delete_) {
        // With a slash, DELETE removes one named object; with only a bucket, it removes many.
        const bool one = rest.find('/') != std::string_view::npos;
        parsed = bucketAndName(rest, one ? Operation::RemoveOne : Operation::RemoveMany, one);
    } else {
        return routeNotFound(method, path);
    }
    if (auto *target = std::get_if<Target>(&*parsed)) {
        // This is set only on a parsed Target. It is true only for HEAD, which reaches only the
        // read branches.
        target->head = method == verb::head;
    }
    return std::move(*parsed);
}

// Not http::queryParameter: clients reach this with any query, and here the key is
// matched undecoded and a value with a malformed escape comes back whole, not partly decoded.
std::optional<std::string> queryParameter(std::string_view query, std::string_view key)
{
    std::size_t start = 0;
    // Using <= visits a trailing empty pair. For "a=1&b" and key "b", the pair "b" has no '=' and
    // yields an empty string rather than nothing.
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        const auto pair = query.substr(start, end - start);
        const auto eq = pair.find('=');
        // The key is compared undecoded, so "my%20key" never matches "my key".
        if (pair.substr(0, eq) == key) {
            std::string value(eq == std::string_view::npos ? std::string_view()
                                                           : pair.substr(eq + 1));
            // '+' becomes a space before percent-decoding, so an escaped plus survives: "a+b%2Bc"
            // gives "a b+c".
            for (auto &c : value) {
                if (c == '+') {
                    c = ' ';
                }
            }
            auto decoded = percentDecode(value);
            // When decoding fails, the value comes back with only its '+' replaced.
            return decoded ? *decoded : value;
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace vendimo::storage
