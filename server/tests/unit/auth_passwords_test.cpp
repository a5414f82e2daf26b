// Passwords: the length rule, argon2id hashing, and the generated ones.
#include <gtest/gtest.h>

#include <set>

#include "auth/passwords.h"

namespace {

using namespace vendimo::auth;

TEST(PasswordLength, countsCharactersNotBytes)
{
    EXPECT_FALSE(passwordLongEnough(""));
    EXPECT_FALSE(passwordLongEnough("12345"));
    EXPECT_TRUE(passwordLongEnough("123456"));
    EXPECT_FALSE(passwordLongEnough("ãéíõú")) << "five characters in ten bytes";
    EXPECT_TRUE(passwordLongEnough("ãéíõúç"));
}

TEST(PasswordHash, isArgon2idAndChecksOnlyTheSamePassword)
{
    const auto hash = hashPassword("segredo1");
    EXPECT_EQ(hashKind(hash), HashKind::Argon2id);
    EXPECT_EQ(hash.find("segredo1"), std::string::npos);
    EXPECT_NE(hash, hashPassword("segredo1")) << "salted";
    EXPECT_TRUE(verifyArgon2("segredo1", hash));
    EXPECT_FALSE(verifyArgon2("segredo2", hash));
    EXPECT_FALSE(verifyArgon2("segredo1", "$2b$10$abcdefghijklmnopqrstuv")) << "not an argon2id hash";
    EXPECT_FALSE(verifyArgon2("", ""));
}

TEST(PasswordHash, kindTellsWhoMustCheckIt)
{
    EXPECT_EQ(hashKind("$2a$06$abc"), HashKind::Bcrypt);
    EXPECT_EQ(hashKind("$2b$10$abc"), HashKind::Bcrypt);
    EXPECT_EQ(hashKind(""), HashKind::Unusable);
    EXPECT_EQ(hashKind("plain-text"), HashKind::Unusable);
    EXPECT_EQ(hashKind("$argon2i$v=19$..."), HashKind::Unusable);
}

TEST(GeneratedPasswords, areLongUnambiguousAndDifferent)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const auto password = generatePassword();
        EXPECT_EQ(password.size(), 16u);
        EXPECT_EQ(password.find_first_of("0O1lI"), std::string::npos) << password;
        for (char c : password) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << password;
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 50u);
}

} // namespace
