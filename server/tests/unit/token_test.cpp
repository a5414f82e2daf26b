// Tokens: which ones authenticate a request, and as whom.
#include <gtest/gtest.h>

#include "jwt/identity.h"
#include "jwt/jwt.h"

namespace {

using namespace vendimo;
using Clock = std::chrono::system_clock;

const std::string kSecret = "a-test-secret-that-is-long-enough-0123456789";
// A fixed clock makes the exp comparisons below deterministic.
const Clock::time_point kNow = Clock::from_time_t(1'800'000'000);

std::string token(nlohmann::json claims, const std::string &secret = kSecret)
{
    return jwt::signHs256(claims, secret);
}

// A token with an arbitrary header, signed with HMAC-SHA256 like a real one.
std::string tokenWithHeader(const std::string &headerJson, const nlohmann::json &claims)
{
    // substr from the first '.' keeps that dot, so the result is "newheader.payload.signature".
    auto real = token(claims);
    auto payloadAndSignature = real.substr(real.find('.'));
    return jwt::base64UrlEncode(headerJson) + payloadAndSignature;
}

const nlohmann::json kUser = {{"sub", "7b0c1c1e-2d3f-4a5b-8c9d-0e1f2a3b4c5d"},
                              {"role", "authenticated"},
                              {"exp", 1'800'000'600}};
// The anon key carries no exp and is still accepted, so a missing exp alone is not refused here.
const nlohmann::json kAnon = {{"role", "anon"}, {"iss", "vendimo"}};

struct Case
{
    const char *name;
    std::optional<std::string> apikey;
    std::optional<std::string> authorization;
    // A row whose expectedRole is empty expects a refusal.
    std::string expectedRole; // empty: refused with 401
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class TokenAuthentication : public testing::TestWithParam<Case> {};

// Every refusal has the same shape, status 401 with code PGRST301, whatever the cause.
TEST_P(TokenAuthentication, decidesTheCaller)
{
    const auto &c = GetParam();
    std::optional<std::string_view> apikey, authorization;
    if (c.apikey) apikey = *c.apikey;
    if (c.authorization) authorization = *c.authorization;
    auto result = jwt::authenticate(apikey, authorization, kSecret, kNow);
    if (c.expectedRole.empty()) {
        ASSERT_TRUE(std::holds_alternative<errors::ApiError>(result)) << c.name;
        const auto &error = std::get<errors::ApiError>(result);
        EXPECT_EQ(error.status, 401);
        EXPECT_EQ(error.code, "PGRST301");
    } else {
        ASSERT_TRUE(std::holds_alternative<jwt::Identity>(result)) << c.name;
        EXPECT_EQ(std::get<jwt::Identity>(result).role, c.expectedRole);
    }
}

// A bearer token outranks the apikey, and the scheme is matched in any case. An apikey is required
// even when a bearer token is present. An exp equal to now is already expired. alg none and HS512
// headers are refused. A key signed with another secret is refused without any bearer token. A
// role like postgres and a missing role claim are both refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenAuthentication,
    testing::Values(
        Case{"key alone is anonymous", token(kAnon), std::nullopt, "anon"},
        Case{"bearer user token wins over the key", token(kAnon), "Bearer " + token(kUser), "authenticated"},
        Case{"lower-case bearer scheme", token(kAnon), "bearer " + token(kUser), "authenticated"},
        Case{"service key as bearer", token(kAnon), "Bearer " + token({{"role", "service_role"}}), "service_role"},
        Case{"no apikey at all", std::nullopt, "Bearer " + token(kUser), ""},
        Case{"expired token", token(kAnon),
             "Bearer " + token({{"role", "authenticated"}, {"exp", 1'799'999'999}}), ""},
        Case{"expiry exactly now", token(kAnon),
             "Bearer " + token({{"role", "authenticated"}, {"exp", 1'800'000'000}}), ""},
        Case{"tampered payload", token(kAnon),
             [] {
                 auto real = token(kUser);
                 auto dot = real.find('.');
                 auto tampered = jwt::base64UrlEncode(R"({"sub":"x","role":"service_role"})");
                 // Keeps the real header and signature and swaps the payload, so the signature no
                 // longer matches.
                 return "Bearer " + real.substr(0, dot + 1) + tampered + real.substr(real.rfind('.'));
             }(),
             ""},
        Case{"alg none with empty signature", token(kAnon),
             "Bearer " + jwt::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "."
                 + jwt::base64UrlEncode(kUser.dump()) + ".",
             ""},
        Case{"HS512 header", token(kAnon),
             "Bearer " + tokenWithHeader(R"({"alg":"HS512","typ":"JWT"})", kUser), ""},
        Case{"signed with another secret", token(kAnon),
             "Bearer " + token(kUser, "another-secret-that-is-long-enough-98765"), ""},
        Case{"key signed with another secret", token(kAnon, "another-secret-that-is-long-enough-98765"),
             std::nullopt, ""},
        Case{"role outside the API roles", token(kAnon), "Bearer " + token({{"role", "postgres"}}), ""},
        Case{"no role claim", token(kAnon), "Bearer " + token({{"sub", "x"}}), ""},
        Case{"not a bearer header", token(kAnon), "Basic dXNlcjpwYXNz", ""},
        Case{"garbage token", token(kAnon), "Bearer not.a.jwt", ""},
        Case{"two parts only", token(kAnon), "Bearer abc.def", ""}),
    [](const testing::TestParamInfo<Case> &param) {
        // gtest names must be alphanumeric or underscore, so spaces and hyphens become '_'.
        std::string name = param.param.name;
        for (auto &ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(Base64Url, roundTripsEveryLength)
{
    std::string bytes;
    // Lengths 0 to 39 cover every remainder modulo 3, so unpadded encodings of every tail length
    // get exercised.
    for (int i = 0; i < 40; ++i) {
        std::string decoded;
        ASSERT_TRUE(jwt::base64UrlDecode(jwt::base64UrlEncode(bytes), decoded));
        EXPECT_EQ(decoded, bytes);
        // The int is converted to char, which wraps and yields varied bytes; the very first is
        // above 0x7F.
        bytes += static_cast<char>(i * 37 + 200);
    }
    std::string out;
    // '+' belongs to the standard alphabet and is rejected. A length of 5 leaves a remainder of 1
    // modulo 4, which can't encode whole bytes.
    EXPECT_FALSE(jwt::base64UrlDecode("ab+c", out));
    EXPECT_FALSE(jwt::base64UrlDecode("abcde", out));
}

} // namespace
