// E-mail codes: how they are drawn, stored and compared.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "auth/codes.h"
#include "auth/secrets.h"

namespace {

using namespace vendimo::auth;

const std::string kSecret = "a-test-secret-that-is-long-enough-0123456789";

TEST(CodeDigits, areSixDigitsWithEveryDigitInEveryPosition)
{
    // A code drawn as 100000 + n, or without zero padding, would miss 0 in the first position.
    std::array<std::set<char>, 6> seen;
    for (int i = 0; i < 5000; ++i) {
        const auto digits = randomDigits();
        ASSERT_TRUE(isSixDigits(digits)) << digits;
        for (std::size_t p = 0; p < 6; ++p) seen[p].insert(digits[p]);
    }
    for (std::size_t p = 0; p < 6; ++p) {
        EXPECT_EQ(seen[p].size(), 10u) << "position " << p;
    }
}

TEST(CodeDigits, formatIsExactlySixAsciiDigits)
{
    struct Case
    {
        std::string text;
        bool valid;
    };
    for (const auto &c : std::vector<Case>{{"012345", true}, {"12345", false}, {"1234567", false},
                                           {"12345a", false}, {" 12345", false}, {"１２３４５６", false}}) {
        EXPECT_EQ(isSixDigits(c.text), c.valid) << c.text;
    }
}

TEST(CodeStorage, keepsNeitherTheDigitsNorTheLinkTokenInClear)
{
    const auto code = newCode(kSecret);
    EXPECT_EQ(code.digitsHash.find(code.digits), std::string::npos);
    EXPECT_EQ(code.linkToken.size(), 43u) << "256 bits";
    EXPECT_EQ(code.linkHash, digest(code.linkToken));
    EXPECT_NE(code.linkHash, code.linkToken);
    // Without the secret the six digits cannot be found from the stored digest by trying all.
    EXPECT_NE(code.digitsHash, codeDigest("another-secret-that-is-long-enough-000", code.salt, code.digits));
}

TEST(CodeStorage, matchesOnlyTheSameDigitsUnderTheSameSaltAndSecret)
{
    const auto code = newCode(kSecret);
    const ReservedCode stored{"id", code.salt, code.digitsHash, 1, std::nullopt};
    const std::string other = code.digits == "000000" ? "000001" : "000000";
    EXPECT_TRUE(codeMatches(kSecret, stored, code.digits));
    EXPECT_FALSE(codeMatches(kSecret, stored, other));
    EXPECT_FALSE(codeMatches("another-secret-that-is-long-enough-000", stored, code.digits));
    const ReservedCode otherSalt{"id", newCode(kSecret).salt, code.digitsHash, 1, std::nullopt};
    EXPECT_FALSE(codeMatches(kSecret, otherSalt, code.digits));
}

TEST(CodeStorage, twoCodesWithTheSameDigitsStoreDifferentDigests)
{
    const auto first = newCode(kSecret);
    EXPECT_NE(codeDigest(kSecret, first.salt, "123456"), codeDigest(kSecret, newCode(kSecret).salt, "123456"));
}

} // namespace
