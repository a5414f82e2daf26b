// Signed addresses: a token opens exactly the object it was made for, until it expires.
#include <gtest/gtest.h>

#include "jwt/jwt.h"
#include "storage/signed_url.h"

namespace {

using namespace vendimo;
using namespace vendimo::storage;
using Clock = std::chrono::system_clock;
using std::chrono::seconds;

const std::string kSecret = "a-storage-test-secret-0123456789abcdef";
// A fixed clock keeps the expiry arithmetic deterministic: the token below expires at kNow plus 60
// seconds.
const Clock::time_point kNow = Clock::from_time_t(1'800'000'000);

struct TokenCase
{
    const char *label;
    std::string bucket;
    std::string name;
    Clock::time_point at;
    std::string secret;
    TokenCheck expected;
};

// Makes gtest print the row label on failure instead of a byte dump of the struct.
void PrintTo(const TokenCase &c, std::ostream *os)
{
    *os << c.label;
}

class SignedTokens : public testing::TestWithParam<TokenCase>
{
};

TEST_P(SignedTokens, openOnlyTheirObjectWhileValid)
{
    // Every table row checks this one token, signed for bucket "photos" and name "u1/a b.jpg" and
    // valid for 60 seconds from kNow.
    const auto token = signObjectToken("photos", "u1/a b.jpg", seconds(60), kSecret, kNow);
    const auto &c = GetParam();
    EXPECT_EQ(checkObjectToken(token, c.bucket, c.name, c.secret, c.at), c.expected);
}

// Expiry is exclusive: kNow+59 is Valid but kNow+60 is Expired. The name must match whole, not as
// a prefix. A wrong secret gives Invalid rather than WrongObject.
INSTANTIATE_TEST_SUITE_P(
    Table, SignedTokens,
    testing::Values(
        TokenCase{"same-object", "photos", "u1/a b.jpg", kNow + seconds(59), kSecret,
                  TokenCheck::Valid},
        TokenCase{"at-expiry", "photos", "u1/a b.jpg", kNow + seconds(60), kSecret,
                  TokenCheck::Expired},
        TokenCase{"other-name", "photos", "u1/other.jpg", kNow, kSecret, TokenCheck::WrongObject},
        TokenCase{"name-prefix", "photos", "u1/a b.jpg.exe", kNow, kSecret,
                  TokenCheck::WrongObject},
        TokenCase{"other-bucket", "private", "u1/a b.jpg", kNow, kSecret, TokenCheck::WrongObject},
        // "photos" + "/" + "u1/a b.jpg" must not equal another split of the same text.
        TokenCase{"shifted-split", "photos/u1", "a b.jpg", kNow, kSecret, TokenCheck::WrongObject},
        TokenCase{"other-secret", "photos", "u1/a b.jpg", kNow, "another-secret-0123456789abcdef",
                  TokenCheck::Invalid}));

TEST(SignedTokens, refuseTokensWithoutTheirOwnClaims)
{
    // A user's access token is signed with the same secret but names no object.
    const auto access = jwt::signHs256(
        {{"sub", "u"}, {"role", "authenticated"}, {"exp", 1'900'000'000}}, kSecret);
    // Another JWT signed with the same secret is refused because it lacks the object claims.
    EXPECT_EQ(checkObjectToken(access, "photos", "a.jpg", kSecret, kNow), TokenCheck::Invalid);
    // A token naming the object but without an expiry would never end.
    const auto forever = jwt::signHs256({{"url", "photos/a.jpg"}}, kSecret);
    // The url claim joins bucket and name with a slash. Even so, the missing exp alone makes this
    // token Invalid.
    EXPECT_EQ(checkObjectToken(forever, "photos", "a.jpg", kSecret, kNow), TokenCheck::Invalid);
    // Text that doesn't parse as a signed token is Invalid, not WrongObject.
    EXPECT_EQ(checkObjectToken("not.a.token", "photos", "a.jpg", kSecret, kNow),
              TokenCheck::Invalid);
}

TEST(SignedTokens, tamperedClaimsFailTheSignature)
{
    const auto token = signObjectToken("photos", "a.jpg", seconds(60), kSecret, kNow);
    const auto firstDot = token.find('.');
    const auto secondDot = token.find('.', firstDot + 1);
    // The original header and signature are kept and the payload is swapped for one naming b.jpg.
    // Because the signature no longer covers the payload, the result is Invalid even though bucket
    // and name match.
    const auto forged = token.substr(0, firstDot + 1)
                        + jwt::base64UrlEncode(R"({"url":"photos/b.jpg","exp":1900000000})")
                        + token.substr(secondDot);
    EXPECT_EQ(checkObjectToken(forged, "photos", "b.jpg", kSecret, kNow), TokenCheck::Invalid);
}

TEST(SignedPath, isRelativeToTheStorageUrlAndNotPercentEncoded)
{
    // The space stays raw, and the path starts at /object/sign, without the /storage/v1 prefix.
    EXPECT_EQ(signedPath("photos", "u1/a b.jpg", "t.o.k"),
              "/object/sign/photos/u1/a b.jpg?token=t.o.k");
}

} // namespace
