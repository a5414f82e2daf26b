// Object names and bucket ids: which ones storage accepts, and how a URL path is decoded.
#include <gtest/gtest.h>

#include "storage/object_name.h"

namespace {

using vendimo::storage::checkObjectName;
using vendimo::storage::isValidBucketId;
using vendimo::storage::NameProblem;
using vendimo::storage::percentDecode;

// A name and the problem expected for it; nullopt means the name is accepted.
struct NameCase
{
    const char *label;
    std::string name;
    std::optional<NameProblem> problem;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.label;
}

class ObjectNames : public testing::TestWithParam<NameCase>
{
};

TEST_P(ObjectNames, areAcceptedOnlyInTheirCanonicalForm)
{
    // checkObjectName's whole result is compared, so a bad name must fail with exactly the listed
    // problem.
    EXPECT_EQ(checkObjectName(GetParam().name), GetParam().problem);
}

// Lengths count bytes: 1024 passes and 1025 is TooLong. Only whole "." and ".." segments are
// DotSegment, so "..b" and "c.." are fine. "..\\..\\etc" has no slash, so it is one segment that
// is not exactly "..", and the backslash is what refuses it. "a/b/" ends in an empty segment. "%"
// is refused outright rather than decoded. Malformed byte sequences are InvalidUtf8, while
// accented UTF-8 passes.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjectNames,
    testing::Values(NameCase{"plain", "org/customers/k3.png", std::nullopt},
                    NameCase{"spaces-and-accents", "u1/foto de São João.jpg", std::nullopt},
                    NameCase{"url-punctuation-a-path-keeps", "a+b&c=d;e,f@g:h$i!.png",
                             std::nullopt},
                    NameCase{"dots-inside-a-segment", "a/..b/c..", std::nullopt},
                    NameCase{"exactly-1024-bytes", std::string(1024, 'a'), std::nullopt},
                    NameCase{"empty", "", NameProblem::Empty},
                    NameCase{"1025-bytes", std::string(1025, 'a'), NameProblem::TooLong},
                    NameCase{"leading-slash", "/etc/passwd", NameProblem::LeadingSlash},
                    NameCase{"parent-segment", "a/../../etc/passwd", NameProblem::DotSegment},
                    NameCase{"only-parent", "..", NameProblem::DotSegment},
                    NameCase{"current-segment", "a/./b", NameProblem::DotSegment},
                    NameCase{"double-slash", "a//b", NameProblem::EmptySegment},
                    NameCase{"trailing-slash", "a/b/", NameProblem::EmptySegment},
                    NameCase{"question-mark", "a?b", NameProblem::ForbiddenCharacter},
                    NameCase{"hash", "a#b", NameProblem::ForbiddenCharacter},
                    NameCase{"percent", "a%20b", NameProblem::ForbiddenCharacter},
                    NameCase{"backslash", "..\\..\\etc", NameProblem::ForbiddenCharacter},
                    NameCase{"nul", std::string("a\0b", 3), NameProblem::ControlCharacter},
                    NameCase{"newline", "a\nb", NameProblem::ControlCharacter},
                    NameCase{"delete", "a\x7f", NameProblem::ControlCharacter},
                    NameCase{"overlong-dots", "\xc0\xae\xc0\xae/etc", NameProblem::InvalidUtf8},
                    NameCase{"surrogate", "a\xed\xa0\x80", NameProblem::InvalidUtf8},
                    NameCase{"truncated-sequence", "a\xc3", NameProblem::InvalidUtf8}));

// Each %XX is decoded exactly once, with hex digits in either case; "+" stays "+" rather than
// becoming a space.
TEST(PercentDecode, decodesEachEscapeOnceAndKeepsPlus)
{
    EXPECT_EQ(percentDecode("a%20b"), "a b");
    EXPECT_EQ(percentDecode("a%2520b"), "a%20b"); // once: a second pass would give "a b"
    EXPECT_EQ(percentDecode("%2E%2e%2F"), "../");
    EXPECT_EQ(percentDecode("a+b"), "a+b");
    // The result is raw bytes: %C3%A7 gives the two bytes 0xC3 0xA7, with no UTF-8 check at this
    // step.
    EXPECT_EQ(percentDecode("%C3%A7"), "\xc3\xa7");
}

TEST(PercentDecode, refusesBrokenEscapes)
{
    // A "%" without two hex digits after it, whether cut short or followed by non-hex letters,
    // makes the whole decode fail.
    for (const char *text : {"a%", "a%2", "a%zz", "%g0"}) {
        EXPECT_EQ(percentDecode(text), std::nullopt) << text;
    }
}

TEST(BucketIds, allowOnlyASafeAlphabet)
{
    // Letters, digits, "-", "_" and "." are accepted.
    for (const char *id : {"photos", "my-bucket_2", "a.b"}) {
        EXPECT_TRUE(isValidBucketId(id)) << id;
    }
    // Refused: empty, "." and "..", a slash, a space, 101 characters, and a non-ASCII byte.
    for (const std::string &id :
         {std::string(), std::string(".."), std::string("."), std::string("a/b"),
          std::string("a b"), std::string(101, 'a'), std::string("fotos\xc3\xa7")}) {
        EXPECT_FALSE(isValidBucketId(id)) << id;
    }
}

} // namespace
