// An upload to the storage service: the multipart/form-data reader, then the whole reading of an
// upload's bytes and attributes (raw body with headers, or a form), as the upload handler runs it
// before any permission check. Input: a request head (Content-Type, Cache-Control, x-metadata)
// and the body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "raw_message.h"
#include "storage/multipart.h"
#include "storage/upload_request.h"

namespace {

// What a stored attribute must be, since it is sent back later as a response header.
bool headerSafe(std::string_view value)
{
    return value.size() <= 256
           && std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

void checkUpload(const vendimo::http::Request &request)
{
    const auto upload = vendimo::storage::readUpload(request);
    const auto *content = std::get_if<vendimo::storage::UploadContent>(&upload);
    if (!content) {
        return;
    }
    FUZZ_CHECK(vendimo::fuzz::viewsInto(content->bytes, request.body()));
    FUZZ_CHECK(headerSafe(content->contentType));
    FUZZ_CHECK(headerSafe(content->cacheControl));
    if (content->userMetadataJson) {
        FUZZ_CHECK(nlohmann::json::parse(*content->userMetadataJson, nullptr, false).is_object());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vendimo;
    const auto message
        = fuzz::splitMessage(std::string_view(reinterpret_cast<const char *>(data), size));

    http::Request request{http::beast_http::verb::post, "/storage/v1/object/photos/a.jpg", 11};
    for (const auto &[name, value] : message.headers) {
        if (!name.empty()) {
            // Beast 1.74's case-blind compare reads one byte past a name that differs from the
            // previous field only in case. The parser's names always have bytes after them; a
            // name cut from the end of the fuzzer's buffer does not, so give it a terminator.
            const std::string ownName(name);
            request.insert(boost::beast::string_view(ownName.data(), ownName.size()),
                           boost::beast::string_view(value.data(), value.size()));
        }
    }
    request.body() = std::string(message.body);
    const std::string_view body = request.body();

    const auto contentType = http::header(request, "content-type").value_or("");
    if (const auto parts = storage::parseMultipart(contentType, body)) {
        for (const auto &part : *parts) {
            FUZZ_CHECK(fuzz::viewsInto(part.data, body));
        }
    }

    fuzz::asHandler([&] { checkUpload(request); });
    return 0;
}
