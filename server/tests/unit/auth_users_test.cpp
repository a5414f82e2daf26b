// Account keys: how e-mail addresses are normalised and which ones are refused.
#include <gtest/gtest.h>

#include "auth/users.h"
#include "jwt/identity.h"

namespace {

using namespace vendimo::auth;
using vendimo::jwt::isUuid;

// 262 characters: longer than an address may be.
std::string tooLongEmail()
{
    // The string holds 262 'a's, and replace() overwrites the 12 characters from index 250 with
    // "@example.com", which is also 12 characters long, so the length stays 262 with a
    // 250-character local part.
    std::string email(262, 'a');
    email.replace(250, 12, "@example.com");
    return email;
}

// Each case pairs a raw input with the address normalizeEmail must return, or nullopt when it must
// refuse. Surrounding blanks and upper case are folded away. CR/LF, spaces, commas, angle
// brackets, stray or doubled '@', empty labels and the empty string are all refused.
TEST(EmailAddresses, areTrimmedLowerCasedAndRefusedWhenTheyCouldBreakAMessage)
{
    struct Case
    {
        std::string input;
        std::optional<std::string> normalized;
    };
    const std::vector<Case> cases = {
        {"  Ana@Example.COM ", "ana@example.com"},
        {"ana.maria+loja@mail.example.com.br", "ana.maria+loja@mail.example.com.br"},
        {"ana@example", std::nullopt},
        {"ana@.example.com", std::nullopt},
        {"ana@example.com.", std::nullopt},
        {"@example.com", std::nullopt},
        {"ana@@example.com", std::nullopt},
        {"ana@b@example.com", std::nullopt},
        {"ana maria@example.com", std::nullopt},
        {"ana@example.com\r\nBcc: all@example.com", std::nullopt},
        {"Ana <ana@example.com>", std::nullopt},
        {"ana@example.com,bia@example.com", std::nullopt},
        {"", std::nullopt},
        {tooLongEmail(), std::nullopt},
    };
    for (const auto &c : cases) {
        // Streaming the input names the failing case, because the loop runs inside a single test.
        EXPECT_EQ(normalizeEmail(c.input), c.normalized) << c.input;
    }
}

// The accepted form is five dash-separated hex groups of 8, 4, 4, 4 and 12 digits, in either case.
// Inputs are refused when the dashes are missing, the last group is one digit short, a 'g'
// appears, or the text is not hex.
TEST(Uuids, onlyTheCanonicalTextFormPasses)
{
    EXPECT_TRUE(isUuid("8d8e5a4c-0000-4000-8000-00000000000a"));
    EXPECT_TRUE(isUuid("8D8E5A4C-0000-4000-8000-00000000000A"));
    EXPECT_FALSE(isUuid("8d8e5a4c00004000800000000000000a"));
    EXPECT_FALSE(isUuid("8d8e5a4c-0000-4000-8000-00000000000"));
    EXPECT_FALSE(isUuid("8d8e5a4c-0000-4000-8000-00000000000g"));
    EXPECT_FALSE(isUuid("'; drop table x; --------------------"));
}

} // namespace
