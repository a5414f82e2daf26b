// POST /storage/v1/object/sign/…: signed addresses that open one object, without credentials,
// until they expire.
#include <gtest/gtest.h>

#include "storage_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::storage;

// What the JavaScript client does with signedURL before fetching it (encodeURI): spaces become %20.
std::string asClientFetches(std::string signedUrl)
{
    // Only spaces are encoded. Every other character passes through unchanged, including '%', '?'
    // and '=', so the "?token=..." query stays intact.
    std::string out;
    for (char c : signedUrl) {
        if (c == ' ') {
            out += "%20";
        } else {
            out += c;
        }
    }
    // signedURL is relative to /storage/v1, so the backend's URL and that prefix are put in front
    // of it.
    return TestBackend::get().url + "/storage/v1" + out;
}

HttpResponse signUrl(const Caller &caller, const std::string &bucket, const std::string &urlPath,
                     const nlohmann::json &body)
{
    return jsonCall(caller, "POST", "/object/sign/" + bucket + "/" + urlPath, body);
}

TEST(SignedUrl, opensTheObjectWithoutCredentials)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    // The name is uploaded percent-encoded, so the stored name is "u1/a b.jpg" with a real space.
    ASSERT_EQ(upload(owner, bucket, "u1/a%20b.jpg", "JPEG", "image/jpeg",
                     {{"cache-control", "max-age=3600"}})
                  .status,
              200);

    // 604800 seconds is seven days.
    auto signedResponse = signUrl(owner, bucket, "u1/a%20b.jpg", {{"expiresIn", 604800}});
    ASSERT_EQ(signedResponse.status, 200) << signedResponse.body;
    const std::string signedUrl = signedResponse.json()["signedURL"];
    // The signed URL carries the decoded name with a literal space. That is why asClientFetches
    // turns the space back into %20 before fetching.
    const std::string expectedStart = "/object/sign/" + bucket + "/u1/a b.jpg?token=";
    ASSERT_EQ(signedUrl.substr(0, expectedStart.size()), expectedStart);

    auto served = httpRequest("GET", asClientFetches(signedUrl));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "JPEG");
    EXPECT_EQ(served.header("content-type"), "image/jpeg");
    // The content type and cache-control given at upload are served through the signed URL as
    // well.
    EXPECT_EQ(served.header("cache-control"), "max-age=3600");
}

TEST(SignedUrl, doesNotOpenAnotherObjectOrATamperedToken)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    ASSERT_EQ(upload(owner, bucket, "a.png", "A").status, 200);
    ASSERT_EQ(upload(owner, bucket, "b.png", "B").status, 200);
    const std::string signedUrl
        = signUrl(owner, bucket, "a.png", {{"expiresIn", 60}}).json()["signedURL"];
    // The token is everything after "token=", which is six characters long.
    const auto token = signedUrl.substr(signedUrl.find("token=") + 6);
    const auto base = TestBackend::get().url + "/storage/v1/object/sign/";

    struct Case
    {
        const char *label;
        std::string url;
    };
    // The token is bound to one bucket and one name, so it fails for b.png and for a.png in
    // photos. Changing its last two characters breaks it. The owner's own access token is not
    // accepted in its place, and a request with no token is refused too.
    for (const auto &c :
         std::vector<Case>{{"other-object", base + bucket + "/b.png?token=" + token},
                           {"other-bucket", base + "photos/a.png?token=" + token},
                           {"tampered", base + bucket + "/a.png?token="
                                            + token.substr(0, token.size() - 2) + "xx"},
                           {"user-access-token", base + bucket + "/a.png?token=" + owner.token},
                           {"no-token", base + bucket + "/a.png"}}) {
        auto response = httpRequest("GET", c.url);
        EXPECT_EQ(response.status, 400) << c.label;
        // Each refusal comes in the storage error shape, with a statusCode field.
        EXPECT_TRUE(response.json().contains("statusCode")) << c.label;
    }
}

TEST(SignedUrl, stopsWorkingWhenItExpires)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "exp") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "A").status, 200);
    const std::string signedUrl
        = signUrl(owner, "photos", name, {{"expiresIn", 1}}).json()["signedURL"];
    // The wait of 2.1 seconds is more than a second past the 1-second expiry, so the expiry has
    // surely passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    auto response = httpRequest("GET", asClientFetches(signedUrl));
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.json()["message"], "jwt expired");
}

TEST(SignedUrl, needsReadAccessToTheObject)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    ASSERT_EQ(upload(owner, bucket, "a.png", "A").status, 200);
    // A caller who may not read the object and a name that does not exist get the same answer:
    // HTTP 400 with statusCode "404". A hidden object therefore looks the same as a missing one.
    for (const auto &[label, caller, path] :
         std::vector<std::tuple<const char *, Caller, std::string>>{
             {"stranger", newUser(), "a.png"},
             {"anonymous", anonymous(), "a.png"},
             {"missing", owner, "zz.png"}}) {
        auto response = signUrl(caller, bucket, path, {{"expiresIn", 60}});
        EXPECT_EQ(response.status, 400) << label;
        EXPECT_EQ(response.json()["statusCode"], "404") << label;
    }
}

TEST(SignedUrl, refusesAnExpiryThatIsNotAPositiveNumber)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "bad") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "A").status, 200);
    // The refused expiries are zero, a negative number, a number given as a string, and no
    // expiresIn at all.
    for (const auto &body : {nlohmann::json{{"expiresIn", 0}}, nlohmann::json{{"expiresIn", -60}},
                             nlohmann::json{{"expiresIn", "60"}}, nlohmann::json::object()}) {
        auto response = signUrl(owner, "photos", name, body);
        EXPECT_EQ(response.status, 400) << body.dump();
        EXPECT_EQ(response.json()["statusCode"], "400") << body.dump();
    }
}

TEST(SignedUrls, signEachReadableObjectAndReportTheRest)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    ASSERT_EQ(upload(owner, bucket, "a.png", "A").status, 200);
    // The bulk form posts a paths array to /object/sign/<bucket> and gets back one item for each
    // path, in the order given.
    auto response = jsonCall(owner, "POST", "/object/sign/" + bucket,
                             {{"expiresIn", 60}, {"paths", {"a.png", "missing.png", "../x"}}});
    ASSERT_EQ(response.status, 200) << response.body;
    const auto items = response.json();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]["error"].is_null());
    EXPECT_EQ(httpRequest("GET", asClientFetches(items[0]["signedURL"])).body, "A");
    EXPECT_TRUE(items[1]["signedURL"].is_null());
    // The missing name and "../x", which points outside the bucket, each get an item with a null
    // signedURL. The call as a whole still answers 200.
    EXPECT_TRUE(items[2]["signedURL"].is_null());
}

TEST(SignedUrl, ofARemovedObjectNoLongerOpens)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "gone") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "A").status, 200);
    const std::string signedUrl
        = signUrl(owner, "photos", name, {{"expiresIn", 60}}).json()["signedURL"];
    ASSERT_EQ(jsonCall(owner, "DELETE", "/object/photos", {{"prefixes", {name}}}).status, 200);
    // The token has not expired, but the object is gone, so the answer is 404 rather than the 400
    // given for a refused token.
    EXPECT_EQ(httpRequest("GET", asClientFetches(signedUrl)).status, 404);
}

} // namespace
