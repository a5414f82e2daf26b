// GET and HEAD of objects: public addresses without credentials, authenticated downloads under
// row-level security.
#include <gtest/gtest.h>

#include "storage_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::storage;

// Private buckets, missing objects and missing buckets must all return this exact body, so a 404
// never tells them apart.
const nlohmann::json kNotFound
    = {{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}};

TEST(PublicDownload, servesTheBytesWithTheirStoredAttributes)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "pub") + "/logo.png";
    ASSERT_EQ(upload(owner, "photos", name, "\x89PNG-bytes", "image/png",
                     {{"cache-control", "max-age=3600"}})
                  .status,
              200);

    // The stored content-type and cache-control come back unchanged, along with nosniff and an
    // ETag used by the steps below.
    auto served = publicGet("photos", name);
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "\x89PNG-bytes");
    EXPECT_EQ(served.header("content-type"), "image/png");
    EXPECT_EQ(served.header("cache-control"), "max-age=3600");
    EXPECT_EQ(served.header("x-content-type-options"), "nosniff");
    const auto etag = served.header("etag");
    ASSERT_FALSE(etag.empty());

    // Sending the ETag back in If-None-Match must give 304 with an empty body.
    auto revalidated = publicGet("photos", name, {{"If-None-Match", etag}});
    EXPECT_EQ(revalidated.status, 304);
    EXPECT_TRUE(revalidated.body.empty());

    // HEAD carries the same content-type and ETag as the GET.
    auto head
        = httpRequest("HEAD", TestBackend::get().url + "/storage/v1/object/public/photos/" + name);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-type"), "image/png");
    EXPECT_EQ(head.header("etag"), etag);

    // An empty download parameter asks for an attachment, named after the last path segment in
    // both the plain and the UTF-8 filename forms.
    auto attachment = publicGet("photos", name + "?download=");
    EXPECT_EQ(attachment.header("content-disposition"),
              "attachment; filename=\"logo.png\"; filename*=UTF-8''logo.png");
}

TEST(PublicDownload, isNotFoundForPrivateBucketsAndMissingObjects)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    ASSERT_EQ(upload(owner, bucket, "secret.png", "SECRET").status, 200);

    // The three cases cover a private bucket holding the object, a missing object in a public
    // bucket, and a bucket that does not exist.
    for (const auto &[bucketId, name] :
         std::vector<std::pair<std::string, std::string>>{{bucket, "secret.png"},
                                                          {"photos", unique("missing") + ".png"},
                                                          {unique("nobucket"), "a.png"}}) {
        auto response = publicGet(bucketId, name);
        EXPECT_EQ(response.status, 404) << bucketId;
        EXPECT_EQ(response.json(), kNotFound) << bucketId;
    }
}

TEST(AuthenticatedDownload, followsRowLevelSecurity)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    ASSERT_EQ(upload(owner, bucket, "u/secret.jpg", "SECRET", "image/jpeg").status, 200);
    const auto base = TestBackend::get().url + "/storage/v1/object/";

    // The plain address and the authenticated/ address must apply the same row-level security.
    for (const auto &path :
         {bucket + "/u/secret.jpg", "authenticated/" + bucket + "/u/secret.jpg"}) {
        auto mine = httpRequest("GET", base + path, credentials(owner));
        EXPECT_EQ(mine.status, 200) << path;
        EXPECT_EQ(mine.body, "SECRET");
        EXPECT_EQ(mine.header("content-type"), "image/jpeg");

        // Another user and an anonymous caller both get 404 rather than 403, so they cannot learn
        // the object exists.
        for (const auto &stranger : {newUser(), anonymous()}) {
            auto theirs = httpRequest("GET", base + path, credentials(stranger));
            EXPECT_EQ(theirs.status, 404) << path;
            EXPECT_EQ(theirs.json(), kNotFound);
        }
        // With no apikey at all the request is refused with 401, before any lookup.
        EXPECT_EQ(httpRequest("GET", base + path).status, 401) << "without an apikey";
    }
    // exists() in the client is a HEAD of the same address.
    EXPECT_EQ(httpRequest("HEAD", base + bucket + "/u/secret.jpg", credentials(owner)).status, 200);
    EXPECT_EQ(httpRequest("HEAD", base + bucket + "/u/secret.jpg", credentials(newUser())).status,
              404);
}

TEST(ObjectInfo, describesAReadableObject)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    ASSERT_EQ(
        upload(owner, bucket, "a.png", "12345", "image/png", {{"cache-control", "max-age=10"}})
            .status,
        200);
    auto info = httpRequest("GET",
                            TestBackend::get().url + "/storage/v1/object/info/" + bucket + "/a.png",
                            credentials(owner));
    ASSERT_EQ(info.status, 200) << info.body;
    // size counts stored bytes: "12345" is 5.
    EXPECT_EQ(info.json()["size"], 5);
    EXPECT_EQ(info.json()["content_type"], "image/png");
    EXPECT_EQ(info.json()["cache_control"], "max-age=10");
    // A user who cannot read the object gets 404 from info as well.
    EXPECT_EQ(httpRequest("GET",
                          TestBackend::get().url + "/storage/v1/object/info/" + bucket + "/a.png",
                          credentials(newUser()))
                  .status,
              404);
}

} // namespace
