// Upload bodies: raw bytes with headers, or a form as the JavaScript client sends a Blob.
#include <gtest/gtest.h>

#include "jwt/jwt.h"
#include "storage/multipart.h"
#include "storage/upload_request.h"

namespace {

using namespace vendimo;
using namespace vendimo::storage;

const std::string kBoundary = "----formdata-undici-0123456789";

// Builds the two-part form the JavaScript client sends. It has a cacheControl text field and a
// file part with an empty name, filename "blob" and the given content type, closed by the
// terminating boundary.
std::string formBody(const std::string &cacheControl, const std::string &fileBytes,
                     const std::string &fileContentType = "image/png")
{
    return "--" + kBoundary
           + "\r\n"
             "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n"
           + cacheControl
           + "\r\n"
             "--"
           + kBoundary
           + "\r\n"
             "Content-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
             "Content-Type: "
           + fileContentType + "\r\n\r\n" + fileBytes
           + "\r\n"
             "--"
           + kBoundary + "--\r\n";
}

// Every request targets the same upload path. The headers are set before the body is moved in.
http::Request request(std::string body, std::vector<std::pair<std::string, std::string>> headers)
{
    http::Request r{boost::beast::http::verb::post, "/storage/v1/object/photos/a.png", 11};
    for (auto &[name, value] : headers) {
        r.set(name, value);
    }
    r.body() = std::move(body);
    return r;
}

TEST(Multipart, readsTheFilePartWithItsBytesUntouched)
{
    // Bytes that look like framing must survive: only CRLF + "--" + boundary ends a part.
    const std::string bytes("\x89PNG\r\n--not-the-boundary\r\n\0end", 30);
    auto parts
        = parseMultipart("multipart/form-data; boundary=" + kBoundary, formBody("3600", bytes));
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "cacheControl");
    EXPECT_EQ((*parts)[0].data, "3600");
    EXPECT_EQ((*parts)[1].name, "");
    EXPECT_EQ((*parts)[1].filename, "blob");
    EXPECT_EQ((*parts)[1].contentType, "image/png");
    // The file part comes back byte for byte, including the fake framing and the NUL.
    EXPECT_EQ((*parts)[1].data, bytes);
}

TEST(Multipart, refusesMalformedBodies)
{
    const std::string type = "multipart/form-data; boundary=" + kBoundary;
    const auto good = formBody("3600", "abc");
    // The boundary parameter is required and must match the body. Cutting the last 30 bytes
    // removes the closing boundary. A part without Content-Disposition is refused, and so is an
    // empty body.
    for (const auto &[label, contentType, body] :
         std::vector<std::tuple<const char *, std::string, std::string>>{
             {"no-boundary-parameter", "multipart/form-data", good},
             {"other-boundary", "multipart/form-data; boundary=xyz", good},
             {"unterminated", type, good.substr(0, good.size() - 30)},
             {"no-disposition", type,
              "--" + kBoundary + "\r\nContent-Type: text/plain\r\n\r\nx\r\n--" + kBoundary + "--"},
             {"empty", type, ""}}) {
        EXPECT_FALSE(parseMultipart(contentType, body)) << label;
    }
}

TEST(ReadUpload, takesRawBytesAndTheirHeaders)
{
    // The helper produces url-safe base64, but the header expects the standard alphabet with
    // padding.
    const auto metadata = jwt::base64UrlEncode(R"({"origem":"câmera"})");
    // x-metadata is standard base64: turn the url-safe alphabet back and pad it.
    std::string standard = metadata;
    for (auto &c : standard) {
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    // Pads to a multiple of four, e.g. 22 characters become 24 with two '='.
    while (standard.size() % 4) {
        standard += '=';
    }
    auto r = request("RAW", {{"content-type", "image/jpeg"},
                             {"cache-control", "max-age=3600"},
                             {"x-metadata", standard}});
    auto parsed = readUpload(r);
    ASSERT_TRUE(std::holds_alternative<UploadContent>(parsed));
    const auto &content = std::get<UploadContent>(parsed);
    EXPECT_EQ(content.bytes, "RAW");
    EXPECT_EQ(content.contentType, "image/jpeg");
    EXPECT_EQ(content.cacheControl, "max-age=3600");
    // userMetadataJson holds the decoded JSON text of x-metadata.
    EXPECT_EQ(content.userMetadataJson, R"({"origem":"câmera"})");
}

TEST(ReadUpload, takesAFormsFileAndTurnsSecondsIntoMaxAge)
{
    // The form's cacheControl field holds plain seconds: "3600" becomes "max-age=3600". The
    // content type comes from the file part, not from the multipart request header.
    auto r = request(formBody("3600", "PNG"),
                     {{"content-type", "multipart/form-data; boundary=" + kBoundary}});
    auto parsed = readUpload(r);
    ASSERT_TRUE(std::holds_alternative<UploadContent>(parsed));
    const auto &content = std::get<UploadContent>(parsed);
    EXPECT_EQ(content.bytes, "PNG");
    EXPECT_EQ(content.contentType, "image/png");
    EXPECT_EQ(content.cacheControl, "max-age=3600");
}

TEST(ReadUpload, refusesAttributesThatCouldNotBeSentBackAsHeaders)
{
    const auto type = "multipart/form-data; boundary=" + kBoundary;
    // A CRLF inside cacheControl would smuggle a header into the response, so the upload is
    // refused.
    auto injected = request(formBody("3600\r\nSet-Cookie: a=b", "PNG"), {{"content-type", type}});
    EXPECT_TRUE(std::holds_alternative<StorageError>(readUpload(injected)));
    // A control byte in the part's content type is refused for the same reason.
    auto badType = request(formBody("3600", "PNG", "image/png\x01"), {{"content-type", type}});
    EXPECT_TRUE(std::holds_alternative<StorageError>(readUpload(badType)));
    // x-metadata that decodes but isn't JSON is refused.
    auto badMetadata = request("RAW", {{"x-metadata", "bm90IGpzb24="}}); // "not json"
    EXPECT_TRUE(std::holds_alternative<StorageError>(readUpload(badMetadata)));
}

// The comparison ignores case and anything after ';'. A wildcard needs the exact type before the
// slash, so "imagex" fails. nullopt allows every type.
TEST(MimeTypes, matchExactlyOrByWildcardIgnoringParameters)
{
    const std::optional<std::vector<std::string>> images{{"image/jpeg", "image/png"}};
    const std::optional<std::vector<std::string>> anyImage{{"image/*"}};
    EXPECT_TRUE(mimeTypeAllowed("image/png", images));
    EXPECT_TRUE(mimeTypeAllowed("IMAGE/JPEG; q=1", images));
    EXPECT_FALSE(mimeTypeAllowed("image/webp", images));
    EXPECT_FALSE(mimeTypeAllowed("text/plain;charset=UTF-8", images));
    EXPECT_TRUE(mimeTypeAllowed("image/heic", anyImage));
    EXPECT_FALSE(mimeTypeAllowed("imagex/heic", anyImage));
    EXPECT_FALSE(mimeTypeAllowed("text/html", anyImage));
    EXPECT_TRUE(mimeTypeAllowed("text/html", std::nullopt));
}

} // namespace
