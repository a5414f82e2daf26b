#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "auth/pkce.h"
#include "auth/sessions.h"
#include "db/types.h"

namespace vendimo::auth {

// Wrong tries a code survives: the fifth wrong one deletes it.
constexpr int kMaxCodeAttempts = 5;

// Why a code is sent: stored with it and named in the e-mail link.
enum class CodeKind { Signup, Otp, Recovery };
std::string_view kindName(CodeKind kind);   // signup, otp, recovery (the stored purpose)
std::string_view linkType(CodeKind kind);   // signup, magiclink, recovery (the link's type)

// A new code: 6 uniformly random digits, and a 256-bit link token for the e-mail's link. Only the
// keyed digest of the digits (HMAC under the server secret, with a per-code salt: six digits alone
// would fall to a dictionary) and the plain digest of the link token are stored.
struct IssuedCode
{
    std::string digits;
    std::string salt;
    std::string digitsHash;
    std::string linkToken;
    std::string linkHash;
};
IssuedCode newCode(std::string_view secret);

std::string randomDigits();
bool isSixDigits(std::string_view text);
std::string codeDigest(std::string_view secret, std::string_view salt, std::string_view digits);

// A code whose try was just taken.
struct ReservedCode
{
    std::string id;
    std::string salt;
    std::string digitsHash;
    int attempts = 0;
    std::optional<std::string> flowStateId;
};

// Whether `candidate` is the reserved code, in constant time.
bool codeMatches(std::string_view secret, const ReservedCode &code, std::string_view candidate);

namespace code_sql {

// Replaces the user's code by `code` unless one was sent to `email` less than `interval` ago, and
// records the PKCE flow when there is a challenge: one row, the new code's id or null when the
// interval refused. `metadata` (JSON text) is the request's `data`, for a first confirmation.
db::Statement issue(const std::string &userId, const std::string &email, CodeKind kind,
                    const IssuedCode &code, std::chrono::seconds validity, std::chrono::seconds interval,
                    const std::optional<PkceChallenge> &challenge, const std::optional<std::string> &metadata);

// Removes a code whose e-mail could not be sent (and its flow), and frees the interval.
db::Statement cancel(const std::string &codeId, const std::string &email);

// Takes one try of the live code of `email` (or of the code with that link digest) before it is
// compared, so concurrent guesses can never exceed the limit: the reserved code or no row.
db::Statement reserveByEmail(const std::string &email);
db::Statement reserveByLink(const std::string &linkHash);
ReservedCode readReserved(const db::QueryResult &result);

// Deletes a code that has used up its tries.
db::Statement discardSpent(const std::string &codeId);

// The session source that consumes a code (once: the row is deleted) and confirms its user.
SessionSource consume(const std::string &codeId, std::string amrMethod);

// Consumes a code whose request started a PKCE flow and gives the flow its authorization code:
// the number of flows that got it (0 when the code was consumed meanwhile).
db::Statement consumeForFlow(const std::string &codeId, const std::string &authCodeHash);

} // namespace code_sql

} // namespace vendimo::auth
