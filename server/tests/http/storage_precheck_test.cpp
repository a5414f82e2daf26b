// A storage request is judged by its header before its body is read: a caller without a key of
// this server gets its refusal at once, never a `100 Continue`, so it cannot make the server hold
// megabytes of body it would refuse anyway.
#include <gtest/gtest.h>

#include "storage_test_support.h"

namespace {

using namespace vendimo::test;
using namespace vendimo::test::storage;

std::uint16_t sharedPort()
{
    const auto &url = TestBackend::get().url;
    return static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
}

std::string foreignKey()
{
    return vendimo::jwt::signHs256({{"iss", "vendimo"}, {"role", "anon"}}, std::string(40, 'f'));
}

TEST(StoragePreCheck, refusesFromTheHeaderAloneWithoutInvitingTheBody)
{
    const auto member = newMember();
    const auto path = "/storage/v1/object/photos/" + orgFolder(member, "pre") + "/big.png";
    const auto &anonKey = TestBackend::get().anonKey;
    struct Case
    {
        const char *label;
        std::string credentials; // header lines
        bool expectContinue;
        std::string status; // the first status line's code
    };
    for (const auto &c : std::vector<Case>{
             {"noKey", "", true, "401"},
             {"keyOfAnotherServer", "apikey: " + foreignKey() + "\r\n", true, "400"},
             {"garbageKey", "apikey: abc\r\n", true, "400"},
             {"forgedSession",
              "apikey: " + anonKey + "\r\nAuthorization: Bearer " + member.token + "x\r\n", true,
              "400"},
             // Without `Expect`, the answer still comes at once instead of after the body.
             {"noKeyNoExpect", "", false, "401"},
             {"member", "apikey: " + anonKey + "\r\nAuthorization: Bearer " + member.token + "\r\n",
              true, "100"}}) {
        const auto head = "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + c.credentials
                          + "Content-Type: image/png\r\nContent-Length: 10000000\r\n"
                          + (c.expectContinue ? "Expect: 100-continue\r\n" : "") + "\r\n";
        const auto line = statusForHeaderOnly(sharedPort(), head);
        EXPECT_EQ(line.substr(0, 12), "HTTP/1.1 " + c.status) << c.label << ": " << line;
    }
    EXPECT_FALSE(objectRow("photos", path));
    EXPECT_EQ(httpRequest("GET", TestBackend::get().url + "/health").status, 200);
}

TEST(StoragePreCheck, answersInTheStorageShapeAndStillServesPublicObjects)
{
    auto response
        = httpRequest("POST", TestBackend::get().url + "/storage/v1/object/photos/a/b.png",
                      {{"Content-Type", "image/png"}}, std::string(2 * 1024 * 1024, 'x'));
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.json()["statusCode"], "401") << response.body;

    const auto owner = newMember();
    const auto name = orgFolder(owner, "pub") + "/a.png";
    ASSERT_EQ(upload(owner, "photos", name, "PNG").status, 200);
    EXPECT_EQ(publicGet("photos", name).body, "PNG");
}

} // namespace
