// The reader of bearer tokens and API keys, which every request carries before anything else is
// looked at. An input is a token, or (starting with '{', which base64url never holds) the claims
// of a token the server signs, so that the claims reader behind the signature check is reached.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "jwt/jwt.h"

namespace {

using namespace vendimo;

constexpr std::string_view kSecret = "fuzz-secret-with-at-least-32-bytes!!";
// A fixed clock keeps every run of an input the same.
const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

void readToken(std::string_view token)
{
    const auto verified = jwt::verifyHs256(token, kSecret, kNow);
    if (const auto *claims = std::get_if<nlohmann::json>(&verified)) {
        FUZZ_CHECK(claims->is_object());
    }
    std::string decoded;
    if (jwt::base64UrlDecode(token, decoded)) {
        FUZZ_CHECK(decoded.size() <= token.size());
    }
    // Whatever the bytes, encoding them must give them back.
    FUZZ_CHECK(jwt::base64UrlDecode(jwt::base64UrlEncode(token), decoded) && decoded == token);
}

void signAndVerify(std::string_view text)
{
    const auto claims = nlohmann::json::parse(text, nullptr, false);
    if (!claims.is_object()) {
        return;
    }
    const auto token = jwt::signHs256(claims, kSecret);
    const auto verified = jwt::verifyHs256(token, kSecret, kNow);
    if (const auto *read = std::get_if<nlohmann::json>(&verified)) {
        FUZZ_CHECK(*read == claims);
        return;
    }
    // The server's own signature is always good: only the expiry may refuse its token.
    const auto error = std::get<jwt::VerifyError>(verified);
    const auto exp = claims.find("exp");
    FUZZ_CHECK(exp != claims.end());
    FUZZ_CHECK(error
               == (exp->is_number() ? jwt::VerifyError::Expired : jwt::VerifyError::Malformed));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    if (input.starts_with('{')) {
        signAndVerify(input);
    } else {
        readToken(input);
    }
    return 0;
}
