// DELETE /storage/v1/object/<bucket> and POST /storage/v1/object/list/<bucket>.
#include <gtest/gtest.h>

#include <set>

#include "storage_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::storage;

// Read when a test runs, never at start-up: test discovery runs this program before the backend.
fs::path sharedStorageDir()
{
    return TestBackend::get().storageDir;
}

TEST(RemoveObjects, returnsTheDeletedObjectsAndRemovesTheirBytes)
{
    const auto owner = newMember();
    const auto folder = orgFolder(owner, "rm");
    ASSERT_EQ(upload(owner, "photos", folder + "/a.png", "A").status, 200);
    ASSERT_EQ(upload(owner, "photos", folder + "/b.png", "B").status, 200);
    // The rows are read before the delete because the test needs their ids and versions
    // afterwards, when the rows no longer exist.
    const auto a = objectRow("photos", folder + "/a.png");
    const auto b = objectRow("photos", folder + "/b.png");

    // The third name was never uploaded. It is skipped without failing the request, so the answer
    // lists only the two real objects, in the order they were given.
    auto response
        = jsonCall(owner, "DELETE", "/object/photos",
                   {{"prefixes", {folder + "/a.png", folder + "/b.png", folder + "/never.png"}}});
    ASSERT_EQ(response.status, 200) << response.body;
    const auto removed = response.json();
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0]["name"], folder + "/a.png");
    EXPECT_EQ(removed[0]["bucket_id"], "photos");
    EXPECT_EQ(removed[0]["id"], a->id);
    // size is the byte count of the stored body: the one byte "A".
    EXPECT_EQ(removed[0]["metadata"]["size"], 1);
    EXPECT_EQ(removed[0]["metadata"]["mimetype"], "image/png");
    EXPECT_EQ(removed[1]["name"], folder + "/b.png");

    EXPECT_EQ(publicGet("photos", folder + "/a.png").status, 404);
    // The version files are gone from disk, not only the rows, so deletion removes the stored
    // bytes too.
    EXPECT_FALSE(fs::exists(versionFile(sharedStorageDir(), a->version)));
    EXPECT_FALSE(fs::exists(versionFile(sharedStorageDir(), b->version)));
}

TEST(RemoveObjects, ofAnotherOrganizationAreKeptAndNotListed)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "keep") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "MINE").status, 200);
    // The outsiders are a member of another organization, a user without a profile, and the anon
    // key alone with no Authorization header.
    for (const auto &stranger : {newMember(), newUser(), anonymous()}) {
        auto response = jsonCall(stranger, "DELETE", "/object/photos", {{"prefixes", {name}}});
        // The bulk delete does not reveal the refusal: it answers 200 with an empty array, as it
        // does for names that do not exist. The single-object DELETE at the object's own URL
        // answers 400 instead.
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.json(), nlohmann::json::array());
        auto single
            = httpRequest("DELETE", TestBackend::get().url + "/storage/v1/object/photos/" + name,
                          credentials(stranger));
        EXPECT_EQ(single.status, 400);
    }
    // The object survives all six attempts with its original bytes.
    EXPECT_EQ(publicGet("photos", name).body, "MINE");
}

TEST(RemoveObjects, ofTheOrganizationByAnyMemberAndOfProductsOnlyByTheirUploader)
{
    const auto owner = newMember();
    const auto colleague = newMember(owner.orgId);
    const auto picture = orgFolder(owner, "ours") + "/a.png";
    const auto product = "products/" + unique("prod") + ".png";
    ASSERT_EQ(upload(owner, "photos", picture, "A").status, 200);
    ASSERT_EQ(upload(owner, "photos", product, "P").status, 200);

    // One call names two objects. The colleague may delete the organization's picture but not a
    // product image uploaded by someone else, so only the picture is returned and removed, and the
    // product stays.
    auto removed
        = jsonCall(colleague, "DELETE", "/object/photos", {{"prefixes", {picture, product}}});
    ASSERT_EQ(removed.status, 200) << removed.body;
    ASSERT_EQ(removed.json().size(), 1u);
    EXPECT_EQ(removed.json()[0]["name"], picture);
    EXPECT_FALSE(objectRow("photos", picture));
    EXPECT_EQ(publicGet("photos", product).body, "P");

    // The uploader of the product image can delete it.
    auto own = jsonCall(owner, "DELETE", "/object/photos", {{"prefixes", {product}}});
    ASSERT_EQ(own.status, 200) << own.body;
    EXPECT_EQ(own.json().size(), 1u);
    EXPECT_FALSE(objectRow("photos", product));
}

TEST(RemoveObjects, refusesABodyWithoutNames)
{
    const auto owner = newMember();
    // The three bodies are: no prefixes key at all, prefixes given as a string instead of an
    // array, and an empty array. Each gets 400 rather than a 200 with an empty result.
    for (const auto &body : {nlohmann::json::object(), nlohmann::json{{"prefixes", "a.png"}},
                             nlohmann::json{{"prefixes", nlohmann::json::array()}}}) {
        auto response = jsonCall(owner, "DELETE", "/object/photos", body);
        EXPECT_EQ(response.status, 400) << body.dump();
    }
}

TEST(ListObjects, showsOneFolderLevelOfWhatTheCallerMayRead)
{
    const auto owner = newUser();
    const auto bucket = ownerOnlyBucket(false);
    for (const auto *name : {"r/b.png", "r/a.png", "r/sub/c.png", "r/sub/d.png", "top.png"}) {
        ASSERT_EQ(upload(owner, bucket, name, "X").status, 200) << name;
    }
    // Another user's object in the same folder. The owner-only select policy hides it, so
    // "theirs.png" never appears in the owner's listings below.
    ASSERT_EQ(upload(newUser(), bucket, "r/theirs.png", "X").status, 200);

    // The lambda posts a list body and collects the names. A failed status is reported with
    // EXPECT, not ASSERT, so the lambda can still return its vector.
    auto names = [&](const nlohmann::json &body) {
        std::vector<std::string> out;
        auto response = jsonCall(owner, "POST", "/object/list/" + bucket, body);
        EXPECT_EQ(response.status, 200) << response.body;
        for (const auto &item : response.json()) {
            out.push_back(item["name"]);
        }
        return out;
    };
    const nlohmann::json byName = {{"column", "name"}, {"order", "asc"}};
    // The prefix "r" without a trailing slash still lists the inside of folder r. Names are
    // relative to r, and the two objects under r/sub/ collapse into one entry, "sub".
    EXPECT_EQ(names({{"prefix", "r"}, {"limit", 100}, {"offset", 0}, {"sortBy", byName}}),
              (std::vector<std::string>{"a.png", "b.png", "sub"}));
    // An empty prefix lists the bucket's top level: the folder "r" and the object "top.png".
    EXPECT_EQ(names({{"prefix", ""}, {"sortBy", byName}}),
              (std::vector<std::string>{"r", "top.png"}));
    // Sorted by name, r/sub/ holds [c.png, d.png]. Offset 1 skips c.png, and limit 1 keeps only
    // d.png.
    EXPECT_EQ(names({{"prefix", "r/sub/"}, {"limit", 1}, {"offset", 1}, {"sortBy", byName}}),
              (std::vector<std::string>{"d.png"}));
    // The search "B" finds "b.png", so the match ignores case.
    EXPECT_EQ(names({{"prefix", "r"}, {"search", "B"}}), (std::vector<std::string>{"b.png"}));
    // In descending order the folder entry sorts among the names: "sub", then "b.png", then
    // "a.png".
    EXPECT_EQ(names({{"prefix", "r"}, {"sortBy", {{"column", "name"}, {"order", "desc"}}}}),
              (std::vector<std::string>{"sub", "b.png", "a.png"}));

    // The index reads assume the order a.png, b.png, sub. The file at index 0 has an id and its
    // size; the folder entry at index 2 has a null id.
    auto listed = jsonCall(owner, "POST", "/object/list/" + bucket, {{"prefix", "r"}}).json();
    EXPECT_TRUE(listed[0]["id"].is_string());
    EXPECT_EQ(listed[0]["metadata"]["size"], 1);
    EXPECT_TRUE(listed[2]["id"].is_null());
    // Sorting by a column that is not accepted, here "owner", is refused with 400.
    EXPECT_EQ(jsonCall(owner, "POST", "/object/list/" + bucket, {{"sortBy", {{"column", "owner"}}}})
                  .status,
              400);
}

} // namespace
