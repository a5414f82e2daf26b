// POST and PUT /storage/v1/object/<bucket>/<name>: storing, conflicts, overwrites, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "storage_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::storage;

// Read when a test runs, never at start-up: test discovery runs this program before the backend.
fs::path sharedStorageDir()
{
    return TestBackend::get().storageDir;
}

TEST(UploadObject, returnsItsIdAndKeyAndServesTheBytes)
{
    const auto owner = newMember();
    const auto folder = orgFolder(owner, "up");
    // The name goes into the URL percent-encoded. The stored name has a real space, and Key in the
    // answer is the bucket plus the decoded name.
    auto response = upload(owner, "photos", folder + "/a%20b.png", "PNG-1", "image/png",
                           {{"x-upsert", "false"}});
    ASSERT_EQ(response.status, 200) << response.body;
    const auto row = objectRow("photos", folder + "/a b.png");
    ASSERT_TRUE(row);
    // The answer body holds exactly two fields, Id and Key.
    EXPECT_EQ(response.json(),
              (nlohmann::json{{"Id", row->id}, {"Key", "photos/" + folder + "/a b.png"}}));
    EXPECT_EQ(row->owner, owner.userId);
    // The bytes are on disk under the version recorded in the object's row.
    EXPECT_TRUE(fs::exists(versionFile(sharedStorageDir(), row->version)));
    // Objects in photos can be read through the public route without credentials.
    EXPECT_EQ(publicGet("photos", folder + "/a%20b.png").body, "PNG-1");
}

TEST(UploadObject, twiceWithoutUpsertIsADuplicateAndKeepsTheFirst)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "dup") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "FIRST").status, 200);
    const auto before = objectRow("photos", name);

    // With x-upsert set to false, a second upload of the same name is a conflict. It comes back as
    // HTTP 400, with "409" carried in the body's statusCode.
    auto second = upload(owner, "photos", name, "SECOND", "image/png", {{"x-upsert", "false"}});
    EXPECT_EQ(second.status, 400);
    EXPECT_EQ(second.json(), (nlohmann::json{{"statusCode", "409"},
                                             {"error", "Duplicate"},
                                             {"message", "The resource already exists"}}));
    // The row keeps its first version, and the public read still returns the first bytes.
    EXPECT_EQ(objectRow("photos", name)->version, before->version);
    EXPECT_EQ(publicGet("photos", name).body, "FIRST");
}

TEST(UploadObject, upsertByTheOwnerReplacesBytesAndAttributes)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "ups") + "/a.png";
    ASSERT_EQ(
        upload(owner, "photos", name, "OLD", "image/png", {{"cache-control", "max-age=60"}}).status,
        200);
    const auto before = objectRow("photos", name);

    // The upsert keeps the row's id but gives it a new version. It deletes the old version's file
    // and replaces both the content type and the cache-control.
    auto replaced = upload(owner, "photos", name, "NEW", "image/webp",
                           {{"x-upsert", "true"}, {"cache-control", "max-age=120"}});
    ASSERT_EQ(replaced.status, 200) << replaced.body;
    EXPECT_EQ(replaced.json()["Id"], before->id);
    const auto after = objectRow("photos", name);
    EXPECT_NE(after->version, before->version);
    EXPECT_FALSE(fs::exists(versionFile(sharedStorageDir(), before->version)));
    auto served = publicGet("photos", name);
    EXPECT_EQ(served.body, "NEW");
    EXPECT_EQ(served.header("content-type"), "image/webp");
    EXPECT_EQ(served.header("cache-control"), "max-age=120");
}

TEST(UploadObject, updateByPutReplacesTheOwnersObject)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "put") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "OLD").status, 200);
    // A PUT without any x-upsert header replaces the bytes of an existing object.
    auto updated = upload(owner, "photos", name, "NEW", "image/png", {}, "PUT");
    ASSERT_EQ(updated.status, 200) << updated.body;
    EXPECT_EQ(updated.json()["Key"], "photos/" + name);
    EXPECT_EQ(publicGet("photos", name).body, "NEW");
}

TEST(UploadObject, noOneOutsideTheOrganizationCanUpsertOrUpdateIt)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "own") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "MINE").status, 200);
    const auto before = objectRow("photos", name);

    // Two intruders each try three writes: a POST with upsert, a plain POST and a PUT. All six
    // must fail with HTTP 400, and none may report statusCode "200" in its body.
    for (const auto &[label, intruder] : std::vector<std::pair<std::string, Caller>>{
             {"member-of-another-organization", newMember()},
             {"user-without-profile", newUser()}}) {
        for (const auto &[method, headers] : std::vector<std::pair<std::string, Headers>>{
                 {"POST", {{"x-upsert", "true"}}}, {"POST", {}}, {"PUT", {}}}) {
            auto attempt = upload(intruder, "photos", name, "THEIRS", "image/png", headers, method);
            EXPECT_EQ(attempt.status, 400) << label << " " << method;
            EXPECT_NE(attempt.json()["statusCode"], "200") << label << " " << method;
        }
    }
    // Version and owner are unchanged, so no refused attempt replaced the object even briefly.
    const auto after = objectRow("photos", name);
    EXPECT_EQ(after->version, before->version);
    EXPECT_EQ(after->owner, owner.userId);
    EXPECT_EQ(publicGet("photos", name).body, "MINE");
}

TEST(UploadObject, aMemberOfTheOrganizationReplacesItsPicturesButOnlyItsOwnProductImages)
{
    const auto owner = newMember();
    const auto colleague = newMember(owner.orgId);
    const auto picture = orgFolder(owner, "shared") + "/a.png";
    const auto product = "products/" + unique("prod") + ".png";
    ASSERT_EQ(upload(owner, "photos", picture, "MINE").status, 200);
    ASSERT_EQ(upload(owner, "photos", product, "MINE").status, 200);

    auto replaced
        = upload(colleague, "photos", picture, "OURS", "image/png", {{"x-upsert", "true"}});
    EXPECT_EQ(replaced.status, 200) << replaced.body;
    EXPECT_EQ(objectRow("photos", picture)->owner, colleague.userId);
    EXPECT_EQ(publicGet("photos", picture).body, "OURS");

    auto refused
        = upload(colleague, "photos", product, "OURS", "image/png", {{"x-upsert", "true"}});
    EXPECT_EQ(refused.status, 400) << refused.body;
    EXPECT_EQ(objectRow("photos", product)->owner, owner.userId);
    EXPECT_EQ(publicGet("photos", product).body, "MINE");
}

TEST(UploadObject, aMemberWritesOnlyUnderItsOrganizationOrProducts)
{
    const auto member = newMember();
    const auto stranger = newMember();
    const auto user = newUser();
    struct Case
    {
        const char *label;
        Caller caller;
        std::string name;
        long status;
    };
    // In photos a member may write under their own organization's folder or under products/. The
    // folder of another organization and a folder that is not an organization id are refused. A
    // user without a profile is refused even under products/.
    for (const auto &c : std::vector<Case>{
             {"own-organization", member, orgFolder(member, "mine") + "/a.png", 200},
             {"products", member, "products/" + unique("p") + ".png", 200},
             {"another-organization", member, orgFolder(stranger, "theirs") + "/a.png", 400},
             {"no-organization-folder", member, unique("loose") + "/a.png", 400},
             {"products-without-profile", user, "products/" + unique("p") + ".png", 400}}) {
        auto response = upload(c.caller, "photos", c.name, "PNG");
        EXPECT_EQ(response.status, c.status) << c.label << ": " << response.body;
        // A row exists exactly when the upload was accepted, so a refused upload leaves nothing
        // behind.
        EXPECT_EQ(objectRow("photos", c.name).has_value(), c.status == 200) << c.label;
    }
}

TEST(UploadObject, asAFormLikeTheJavaScriptClientSendsABlob)
{
    const auto owner = newMember();
    const auto name = orgFolder(owner, "form") + "/a.jpg";
    const std::string boundary = "----formdata-undici-044587201538";
    // The body is a multipart form with a cacheControl field and a file part named "blob". The
    // file's content contains a blank line (CRLF CRLF), so the part can only end at the boundary
    // delimiter, not at the first empty line.
    const std::string body
        = "--" + boundary
          + "\r\n"
            "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
            "--"
          + boundary
          + "\r\n"
            "Content-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
            "Content-Type: image/jpeg\r\n\r\nJPEG\r\n\r\nBYTES\r\n"
            "--"
          + boundary + "--\r\n";
    auto response = upload(owner, "photos", name, body, "multipart/form-data; boundary=" + boundary,
                           {{"x-upsert", "false"}});
    ASSERT_EQ(response.status, 200) << response.body;
    auto served = publicGet("photos", name);
    // The stored bytes are the part's content without the CRLF that comes before the delimiter.
    // The content type is taken from the part rather than from the multipart header, and
    // cacheControl 3600 is served as "max-age=3600".
    EXPECT_EQ(served.body, "JPEG\r\n\r\nBYTES");
    EXPECT_EQ(served.header("content-type"), "image/jpeg");
    EXPECT_EQ(served.header("cache-control"), "max-age=3600");
}

TEST(UploadObject, refusesCallersWithoutValidCredentials)
{
    const auto user = newMember();
    const auto name = orgFolder(user, "cred") + "/a.png";
    // The token is minted with a life of -10 s, so it has already expired when it is sent.
    const auto expired = userToken(user.userId, std::chrono::seconds(-10));
    const auto url = TestBackend::get().url + "/storage/v1/object/photos/" + name;
    const auto anonKey = TestBackend::get().anonKey;
    struct Case
    {
        const char *label;
        Headers headers;
        long status;
        std::string statusCode;
    };
    // Without an apikey the answer is 401, both as the HTTP status and in the body. A forged
    // token, an expired token and the anon key alone all get HTTP 400 with statusCode "403".
    for (const auto &c :
         std::vector<Case>{{"no-apikey", {{"Authorization", "Bearer " + user.token}}, 401, "401"},
                           {"forged-token",
                            {{"apikey", anonKey}, {"Authorization", "Bearer " + user.token + "x"}},
                            400,
                            "403"},
                           {"expired-token",
                            {{"apikey", anonKey}, {"Authorization", "Bearer " + expired.token}},
                            400,
                            "403"},
                           {"anonymous", {{"apikey", anonKey}}, 400, "403"}}) {
        auto headers = c.headers;
        headers.emplace_back("Content-Type", "image/png");
        auto response = httpRequest("POST", url, headers, "PNG");
        EXPECT_EQ(response.status, c.status) << c.label;
        EXPECT_EQ(response.json()["statusCode"], c.statusCode) << c.label;
    }
    EXPECT_FALSE(objectRow("photos", name));
}

TEST(UploadObject, respectsTheBucketsSizeAndTypeLimits)
{
    // The photos bucket takes images up to 5 MiB.
    const auto owner = newMember();
    const auto folder = orgFolder(owner, "lim");
    // One byte over 5 MiB is 5242881 bytes. It gets 413 as the real HTTP status, not 400, while
    // exactly 5242880 bytes is accepted.
    auto big = upload(owner, "photos", folder + "/big.png", std::string(5 * 1024 * 1024 + 1, 'x'));
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.json()["statusCode"], "413");
    auto exact = upload(owner, "photos", folder + "/exact.png", std::string(5 * 1024 * 1024, 'x'));
    EXPECT_EQ(exact.status, 200) << exact.body;
    // A text/plain upload is refused with HTTP 400 and statusCode "415".
    auto text = upload(owner, "photos", folder + "/a.txt", "hello", "text/plain;charset=UTF-8");
    EXPECT_EQ(text.status, 400);
    EXPECT_EQ(text.json()["statusCode"], "415");
    // A bucket name that was never created gives HTTP 400 with statusCode "404".
    auto nowhere = upload(owner, unique("nobucket"), "a.png", "PNG");
    EXPECT_EQ(nowhere.status, 400);
    EXPECT_EQ(nowhere.json()["statusCode"], "404");
    EXPECT_FALSE(objectRow("photos", folder + "/big.png"));
    EXPECT_FALSE(objectRow("photos", folder + "/a.txt"));
}

TEST(UploadLimit, refusesObjectsAboveTheServersLimitBeforeStoringThem)
{
    // A separate server started with a limit of 2048 bytes, so the shared backend keeps its own
    // limit.
    OwnServer server(ServerSettings{{"VENDIMO_MAX_UPLOAD_BYTES", "2048"}});
    const auto owner = newMember();
    const auto folder = orgFolder(owner, "max");

    // 2049 bytes is one over the limit. It is refused before anything is stored: there is no row,
    // and the server's storage directory holds no file.
    auto over = upload(owner, "photos", folder + "/over.png", std::string(2049, 'x'), "image/png",
                       {}, "POST", server.url());
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.json()["statusCode"], "413");
    EXPECT_FALSE(objectRow("photos", folder + "/over.png"));
    EXPECT_TRUE(filesUnder(server.storageDir()).empty());

    // Far beyond the limit, the declared length alone is refused: the body is never sent.
    const auto head = "POST /storage/v1/object/photos/" + folder
                      + "/huge.png HTTP/1.1\r\nHost: x\r\n"
                        "apikey: "
                      + TestBackend::get().anonKey + "\r\nAuthorization: Bearer " + owner.token
                      + "\r\nContent-Type: image/png\r\nContent-Length: 1048576000\r\n\r\n";
    // substr(9, 3) picks the three-digit code that follows "HTTP/1.1 ". The declared 1048576000
    // bytes is 1000 MiB.
    EXPECT_EQ(statusForHeaderOnly(server.port(), head).substr(9, 3), "413");

    // Exactly the limit, 2048 bytes, is accepted.
    auto exact = upload(owner, "photos", folder + "/exact.png", std::string(2048, 'x'), "image/png",
                        {}, "POST", server.url());
    EXPECT_EQ(exact.status, 200) << exact.body;
}

TEST(UploadFiles, aConflictLeavesOnlyTheFirstObjectsFile)
{
    // A server of its own, so its storage directory holds only this test's files.
    OwnServer server;
    const auto owner = newMember();
    const auto name = orgFolder(owner, "orphan") + "/a.png";
    // First upload stores the object.
    ASSERT_EQ(upload(owner, "photos", name, "FIRST", "image/png", {}, "POST", server.url()).status,
              200);
    // The second, a plain POST, is a conflict.
    ASSERT_EQ(upload(owner, "photos", name, "SECOND", "image/png", {}, "POST", server.url()).status,
              400);
    // The third, an upsert by a member of another organization, is refused.
    ASSERT_EQ(upload(newMember(), "photos", name, "THIRD", "image/png", {{"x-upsert", "true"}},
                     "POST", server.url())
                  .status,
              400);
    // Every refused upload leaves no file of its own behind, so only the first version's file
    // remains.
    const auto files = filesUnder(server.storageDir());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front(), versionFile(server.storageDir(), objectRow("photos", name)->version));
}

TEST(UploadFiles, concurrentWritesOfOneNameLeaveOneObjectWithOneFile)
{
    OwnServer server;
    const auto owner = newMember();
    const auto name = orgFolder(owner, "race") + "/a.png";
    // Six threads write the same name at the same time.
    constexpr int kWriters = 6;

    // Each thread writes only its own slot in statuses, so no lock is needed. All threads are
    // joined before the vector is read.
    auto race = [&](const Headers &headers) {
        std::vector<long> statuses(kWriters);
        std::vector<std::thread> writers;
        for (int i = 0; i < kWriters; ++i) {
            writers.emplace_back([&, i] {
                statuses[i] = upload(owner, "photos", name, "BYTES-" + std::to_string(i),
                                     "image/png", headers, "POST", server.url())
                                  .status;
            });
        }
        for (auto &writer : writers) {
            writer.join();
        }
        return statuses;
    };

    // With x-upsert set to false, exactly one writer creates the object. The other five get the
    // duplicate refusal, HTTP 400.
    const auto created = race({{"x-upsert", "false"}});
    EXPECT_EQ(std::count(created.begin(), created.end(), 200), 1);
    EXPECT_EQ(std::count(created.begin(), created.end(), 400), kWriters - 1);
    // Overwrites serialize on the object's row: each removes the version it replaced, so exactly
    // the last one's file remains.
    const auto replaced = race({{"x-upsert", "true"}});
    // With upsert on, all six writers succeed.
    EXPECT_EQ(std::count(replaced.begin(), replaced.end(), 200), kWriters);

    // After both races the storage directory holds a single file, the one named by the row's
    // current version.
    const auto files = filesUnder(server.storageDir());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front(), versionFile(server.storageDir(), objectRow("photos", name)->version));
}

} // namespace
