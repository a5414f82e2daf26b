// Object names that could escape the storage directory or be read two ways are refused.
#include <gtest/gtest.h>

#include "storage_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::storage;

struct HostileName
{
    const char *label;
    std::string urlPath; // as it appears in the URL after /object/photos/
};

// Dots and slashes are percent-encoded where libcurl would otherwise resolve them itself.
std::vector<HostileName> hostileNames(const std::string &marker)
{
    // Each entry has to be refused as it stands. Examples: %2E%2E decodes to ".."; %C0%AE is an
    // overlong encoding of a dot; %2520 decodes once to %20; a 1025-byte segment pushes the name
    // past the 1024-byte limit.
    return {
        {"encoded-parents", "%2E%2E/%2E%2E/%2E%2E/" + marker},
        {"encoded-slash-parents", "a%2F..%2F..%2F..%2F" + marker},
        {"parent-at-end", marker + "/%2E%2E"},
        {"current-directory", "a/%2E/" + marker},
        {"leading-slash", "/" + marker},
        {"encoded-leading-slash", "%2F" + marker},
        {"double-slash", "a//" + marker},
        {"trailing-slash", marker + "/"},
        {"backslash-parents", "..%5C..%5C" + marker},
        {"question-mark", marker + "%3Fx=1"},
        {"hash", marker + "%23top"},
        {"percent", marker + "%25"},
        {"double-encoded-space", marker + "%2520a"},
        {"nul", marker + "%00.png"},
        {"newline", marker + "%0A.png"},
        {"escape-character", marker + "%1B.png"},
        {"delete-character", marker + "%7F.png"},
        {"broken-escape", marker + "%G1"},
        {"overlong-utf8-dots", "%C0%AE%C0%AE/" + marker},
        {"too-long", marker + "/" + std::string(1025, 'a')},
    };
}

TEST(HostileNames, areRefusedAsInvalidKeysAndNothingIsWritten)
{
    const auto owner = newMember();
    const auto marker = unique("escape");
    for (const auto &c : hostileNames(marker)) {
        // x-upsert is set so that an object already stored under a name cannot change which
        // refusal the upload gets.
        auto stored
            = upload(owner, "photos", c.urlPath, "PNG", "image/png", {{"x-upsert", "true"}});
        EXPECT_EQ(stored.status, 400) << c.label << ": " << stored.body;
        // Both upload and public read must fail with 400, and the upload must report InvalidKey
        // for every case.
        EXPECT_EQ(stored.json()["error"], "InvalidKey") << c.label;
        auto read = publicGet("photos", c.urlPath);
        EXPECT_EQ(read.status, 400) << c.label;
    }
    // strpos with a bound parameter matches the marker literally, with no pattern characters
    // involved.
    EXPECT_TRUE(sql("select 1 from storage.objects where strpos(name, $1) > 0", {marker}).empty());

    // Nothing named after the marker anywhere around the storage directory.
    const fs::path storageDir = TestBackend::get().storageDir;
    // Scanning two levels above the storage directory would catch a file that escaped upward
    // through a parent segment.
    for (const auto &file : filesUnder(storageDir.parent_path().parent_path())) {
        EXPECT_EQ(file.string().find(marker), std::string::npos) << file;
    }
}

TEST(HostileNames, lookAlikesThatAreFineAreStoredUnderTheirExactName)
{
    const auto owner = newMember();
    const auto folder = orgFolder(owner, "fine");
    struct Case
    {
        std::string urlPath;
        std::string name;
    };
    // The cases are ".." inside a segment name, percent-encoded UTF-8 decoding to the stored name,
    // and +, & and = kept literally.
    for (const auto &c : std::vector<Case>{
             {folder + "/..png", folder + "/..png"},
             {folder + "/a..b/c", folder + "/a..b/c"},
             {folder + "/S%C3%A3o%20Jo%C3%A3o.png", folder + "/São João.png"},
             {folder + "/a+b&c=d.png", folder + "/a+b&c=d.png"},
             // The longest name there is: exactly the 1024-byte limit.
             {folder + "/" + std::string(1023 - folder.size(), 'n'),
              folder + "/" + std::string(1023 - folder.size(), 'n')}}) {
        auto stored = upload(owner, "photos", c.urlPath, "PNG");
        EXPECT_EQ(stored.status, 200) << c.name << ": " << stored.body;
        // The stored row must carry the decoded name, and a read through the encoded URL must
        // return the same bytes.
        EXPECT_TRUE(objectRow("photos", c.name)) << c.name;
        EXPECT_EQ(publicGet("photos", c.urlPath).body, "PNG") << c.name;
    }
}

} // namespace
