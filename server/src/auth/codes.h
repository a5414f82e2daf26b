#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A code about to be stored, with what it is stored for.
struct CodeIssue
{
    std::string userId;
    std::string email;
    CodeKind kind = CodeKind::Otp;
    IssuedCode code;
    std::chrono::seconds validity{0};
    std::chrono::seconds interval{0};
    std::optional<PkceChallenge> challenge;
    // The `data` (JSON text) and, for a sign-up, the password hash of the request that created
    // the account: what a first confirmation by this code applies, while it is the newest.
    std::optional<std::string> metadata;
    std::optional<std::string> passwordHash;
};

namespace code_sql {

// Stores a new code unless one was sent to the e-mail less than `interval` ago, keeps only the
// previous live code besides it, counts it against the address's daily budget and records the
// PKCE flow when there is a challenge: one row, the new code's id or null when the interval
// refused.
db::Statement issue(const CodeIssue &issue);

// Removes a code whose e-mail could not be sent (and its flow), and frees the interval.
db::Statement cancel(const std::string &codeId, const std::string &email);

// Takes one try of each live code of `email` (at most two), or of the code with that link digest,
// before comparing, so concurrent guesses can never exceed the limit: the reserved codes.
db::Statement reserveByEmail(const std::string &email);
db::Statement reserveByLink(const std::string &linkHash);
std::vector<ReservedCode> readReserved(const db::QueryResult &result);

// Deletes every code of a user: once one signed in, the others have no more use.
db::Statement discardAll(const std::string &userId);

// Deletes a code that has used up its tries.
db::Statement discardSpent(const std::string &codeId);

// The session source that consumes a code (once: the row is deleted) and confirms its user.
SessionSource consume(const std::string &codeId, std::string amrMethod);

// Consumes a code whose request started a PKCE flow and gives the flow its authorization code:
// the number of flows that got it (0 when the code was consumed meanwhile).
db::Statement consumeForFlow(const std::string &codeId, const std::string &authCodeHash);

} // namespace code_sql

} // namespace vendimo::auth
