// How a stored object is answered: its attributes as headers, revalidation, HEAD, attachments.
#include <gtest/gtest.h>

#include "storage/object_response.h"

namespace {

using namespace vendimo::storage;

// The fields are positional. The assertions below show that the third to sixth come back as
// Content-Type, Cache-Control, ETag and Last-Modified.
const StoredObject kObject{"id",           "version", "image/png",
                           "max-age=3600", "\"abc\"", "Tue, 15 Dec 2026 04:05:56 GMT"};

// An absent header returns an empty string, so an absent header and an empty one look the same to
// callers.
std::string header(const vendimo::http::Response &response, const char *name)
{
    const auto it = response.find(name);
    return it == response.end() ? std::string() : std::string(it->value());
}

// Only objectName is set and no download is asked for, so the response must carry no
// Content-Disposition. The header helper reads that absence as an empty string.
TEST(ObjectResponse, servesStoredAttributesAsHeaders)
{
    DownloadOptions options;
    options.objectName = "u1/a.png";
    const auto response = objectResponse(11, kObject, options, "PNG");
    EXPECT_EQ(response.result_int(), 200);
    EXPECT_EQ(response.body(), "PNG");
    EXPECT_EQ(header(response, "Content-Type"), "image/png");
    EXPECT_EQ(header(response, "Cache-Control"), "max-age=3600");
    EXPECT_EQ(header(response, "ETag"), "\"abc\"");
    EXPECT_EQ(header(response, "Last-Modified"), "Tue, 15 Dec 2026 04:05:56 GMT");
    EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(header(response, "Content-Disposition"), "");
}

TEST(ObjectResponse, answersACurrentCachedCopyWithNotModified)
{
    // Four forms of If-None-Match all count as a match: the exact strong tag, its weak W/ form, a
    // list that contains it, and the wildcard.
    for (const std::string tag : {"\"abc\"", "W/\"abc\"", "\"x\", \"abc\"", "*"}) {
        DownloadOptions options;
        options.ifNoneMatch = tag;
        const auto response = objectResponse(11, kObject, options, "");
        EXPECT_EQ(response.result_int(), 304) << tag;
        // A 304 carries no body even when bytes are passed in.
        EXPECT_TRUE(response.body().empty());
    }
    DownloadOptions stale;
    stale.ifNoneMatch = "\"old\"";
    // A tag that doesn't match falls through to a full 200 with the bytes.
    EXPECT_EQ(objectResponse(11, kObject, stale, "PNG").result_int(), 200);
}

TEST(ObjectResponse, headKeepsTheHeadersAndDropsTheBytes)
{
    DownloadOptions options;
    options.head = true;
    // HEAD is passed in as an option rather than as a method. The status and headers match GET,
    // and only the body is dropped.
    const auto response = objectResponse(11, kObject, options, "PNG");
    EXPECT_EQ(response.result_int(), 200);
    EXPECT_TRUE(response.body().empty());
    EXPECT_EQ(header(response, "Content-Type"), "image/png");
}

TEST(AttachmentDisposition, namesTheFileSafely)
{
    // An empty first argument takes the filename from the last path segment of the object name.
    EXPECT_EQ(attachmentDisposition("", "org/brand/logo.png"),
              "attachment; filename=\"logo.png\"; filename*=UTF-8''logo.png");
    // In the quoted filename, double quotes become underscores while spaces stay. In filename*,
    // both are percent-encoded as UTF-8.
    EXPECT_EQ(attachmentDisposition("recibo \"1\".pdf", "x"),
              "attachment; filename=\"recibo _1_.pdf\"; filename*=UTF-8''recibo%20%221%22.pdf");
    // Each non-ASCII UTF-8 byte and each CR or LF becomes its own underscore. So ç and ã give four
    // underscores and CRLF gives two, while filename* keeps every byte as a percent escape.
    EXPECT_EQ(attachmentDisposition("ação\r\n.png", "x"),
              "attachment; filename=\"a____o__.png\"; filename*=UTF-8''a%C3%A7%C3%A3o%0D%0A.png");
}

} // namespace
