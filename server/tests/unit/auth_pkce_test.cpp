// PKCE challenges: what a code request may carry, and which verifier answers it.
#include <gtest/gtest.h>

#include "auth/pkce.h"

namespace {

using namespace vendimo::auth;

// RFC 7636, appendix B.
const std::string kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
const std::string kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

TEST(PkceChallenge, acceptsS256AndPlainAndRefusesTheRest)
{
    struct Case
    {
        std::optional<std::string> challenge;
        std::optional<std::string> method;
        bool valid;
        bool present;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, true, false},
        {std::string(), std::string(), true, false},
        {kChallenge, std::string("s256"), true, true},
        {kChallenge, std::string("S256"), true, true},
        {kVerifier, std::string("plain"), true, true},
        {kChallenge, std::nullopt, false, false},
        {std::nullopt, std::string("s256"), false, false},
        {kChallenge, std::string("md5"), false, false},
        {std::string(42, 'a'), std::string("plain"), false, false},
        {std::string(129, 'a'), std::string("plain"), false, false},
        {std::string(43, '+'), std::string("plain"), false, false},
    };
    for (const auto &c : cases) {
        auto parsed = parseChallenge(c.challenge, c.method);
        const auto *value = std::get_if<std::optional<PkceChallenge>>(&parsed);
        EXPECT_EQ(value != nullptr, c.valid) << c.challenge.value_or("-") << " " << c.method.value_or("-");
        if (value) {
            EXPECT_EQ(value->has_value(), c.present);
            if (*value) {
                EXPECT_TRUE((*value)->method == "s256" || (*value)->method == "plain");
            }
        }
    }
}

TEST(PkceVerifier, answersTheChallengeOnlyWhenItHashesToIt)
{
    const PkceChallenge s256{kChallenge, "s256"};
    const PkceChallenge plain{kVerifier, "plain"};
    EXPECT_TRUE(verifierMatches(s256, kVerifier));
    EXPECT_FALSE(verifierMatches(s256, kVerifier + "x"));
    EXPECT_FALSE(verifierMatches(s256, kChallenge)) << "the challenge itself is no verifier";
    EXPECT_TRUE(verifierMatches(plain, kVerifier));
    EXPECT_FALSE(verifierMatches(plain, kChallenge));
    EXPECT_FALSE(verifierMatches(PkceChallenge{"", "plain"}, ""));
}

} // namespace
