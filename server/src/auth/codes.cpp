/*
 * Creates six-digit e-mail codes with their link tokens, checks typed codes, and builds the SQL
 * that stores, reserves and consumes them. newCode returns the digits and the link token for the
 * e-mail, and code_sql::issue stores only their digests, subject to the per-address interval. A
 * verifier first reserves a try with reserveByEmail or reserveByLink, then compares with
 * codeMatches, and on success deletes the row through consume or consumeForFlow. Both of those use
 * kConfirming, so a first confirmation gets the creating request's metadata and password hash only
 * while that code is still the newest. Because the try is taken before the comparison, concurrent
 * guesses stay within kMaxCodeAttempts.
 */
#include "auth/codes.h"

#include <sodium.h>

#include "auth/secrets.h"

namespace vendimo::auth {
namespace {

// One million values, 0 to 999999, so randomDigits never needs more than six characters.
constexpr std::uint32_t kCodeSpace = 1000000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kLinkTokenBytes = 32;
// Flow states that never reached an exchange are dropped after a day.
constexpr std::string_view kFlowRetention = "1 day";

// What a consumed code gives a first confirmation: the metadata and password of the request that
// created the account (only its code carries them), and only while no later code was asked for the
// address. Whoever asked a later one may be a stranger, and the owner types the newest code without
// knowing what any request set; then the account starts with neither.
constexpr std::string_view kConfirming
    = "case when not exists (select 1 from auth.one_time_codes later"
      " where later.user_id = one_time_codes.user_id and later.created_at > one_time_codes.created_at)"
      " then one_time_codes.metadata end as metadata,"
      " case when not exists (select 1 from auth.one_time_codes later"
      " where later.user_id = one_time_codes.user_id and later.created_at > one_time_codes.created_at)"
      " then one_time_codes.password_hash end as password_hash";

// readReserved reads these columns by position: id, salt, hash, attempts, flow state id.
// Reordering them means changing its row.at indexes. The alias c is the one both reserve
// statements declare.
const char *const kReservedColumns = "returning c.id::text, c.code_salt, c.code_hash, c.attempts, c.flow_state_id::text";

} // namespace

// code_sql::issue compares this stored text with 'recovery' to choose between recovery_sent_at and
// confirmation_sent_at, so the strings are not free to change. Otp breaks out to the shared
// return, which also covers any value outside the enum.
std::string_view kindName(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Signup: return "signup";
    case CodeKind::Recovery: return "recovery";
    case CodeKind::Otp: break;
    }
    return "otp";
}

// Same mapping as kindName, except Otp is named "magiclink" here.
std::string_view linkType(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Signup: return "signup";
    case CodeKind::Recovery: return "recovery";
    case CodeKind::Otp: break;
    }
    return "magiclink";
}

// initCrypto runs first so libsodium is ready even when this is the first crypto call.
std::string randomDigits()
{
    initCrypto();
    // randombytes_uniform has no modulo bias.
    auto digits = std::to_string(randombytes_uniform(kCodeSpace));
    // Left-pads to exactly six characters. For example, a draw of 4021 becomes "004021"; the
    // largest draw, 999999, needs no padding, so the count here never goes negative.
    return std::string(6 - digits.size(), '0') + digits;
}

// Only ASCII '0' to '9' pass. Signs, spaces and an empty string fail, the empty string at the size
// test. verify trims whitespace before calling this.
bool isSixDigits(std::string_view text)
{
    if (text.size() != 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The "code:" prefix and the separators are part of what is hashed, and issuing and checking build
// the same text. Changing the format would make every live code fail to match.
std::string codeDigest(std::string_view secret, std::string_view salt, std::string_view digits)
{
    return keyedDigest(secret, std::string("code:") + std::string(salt) + ":" + std::string(digits));
}

// Only salt, digitsHash and linkHash are stored. Digits and linkToken exist only in the returned
// value, for the e-mail.
IssuedCode newCode(std::string_view secret)
{
    IssuedCode code;
    code.digits = randomDigits();
    code.salt = randomToken(kSaltBytes);
    code.digitsHash = codeDigest(secret, code.salt, code.digits);
    code.linkToken = randomToken(kLinkTokenBytes);
    code.linkHash = digest(code.linkToken);
    return code;
}

// Recomputes the digest from the stored salt and the candidate, then compares the two digests in
// constant time. Stored digits are never read back.
bool codeMatches(std::string_view secret, const ReservedCode &code, std::string_view candidate)
{
    return constantTimeEquals(codeDigest(secret, code.salt, candidate), code.digitsHash);
}

namespace code_sql {

// Every later insert selects from claim, or checks that code exists, so a refused claim stores
// nothing and the statement returns null. For example, with a 60-second interval and a send 30
// seconds ago, the conflict update's WHERE fails and claim is empty. All sub-statements share one
// snapshot, so older cannot see the new code. It keeps the most recent earlier code unless it has
// expired and deletes the user's other codes. Parameters: $1 user, $2 e-mail, $3 purpose, $4 to $6
// salt and digests, $7 validity, $8 interval, $9 and $10 challenge, $11 metadata, $12 password
// hash.
db::Statement issue(const CodeIssue &issue)
{
    // The interval is claimed atomically on the e-mail's row: of two processes sending at once,
    // only one gets it. The code before this one stays valid (whoever asked for the new one may not
    // be the owner, who may be typing the old one right now); older ones go.
    return {"with claim as ("
            " insert into auth.code_requests (email, last_sent_at) values ($2, now())"
            " on conflict (email) do update set last_sent_at = now()"
            " where auth.code_requests.last_sent_at <= now() - make_interval(secs => $8::float8)"
            " returning email),"
            " old_flows as (delete from auth.flow_state f where f.created_at < now() - interval '"
                + std::string(kFlowRetention) + "'),"
            " flow as ("
            " insert into auth.flow_state (user_id, code_challenge, code_challenge_method, authentication_method)"
            " select $1::uuid, $9::text, $10::text, $3::text from claim where $9::text is not null"
            " returning id),"
            " code as ("
            " insert into auth.one_time_codes (user_id, purpose, code_salt, code_hash, link_token_hash,"
            " metadata, flow_state_id, expires_at, password_hash)"
            " select $1::uuid, $3::text, $4::text, $5::text, $6::text, $11::jsonb, (select id from flow),"
            " now() + make_interval(secs => $7::float8), $12::text from claim"
            " returning id),"
            " older as (delete from auth.one_time_codes o where o.user_id = $1::uuid"
            " and exists (select 1 from code)"
            " and (o.expires_at <= now() or o.id <> (select p.id from auth.one_time_codes p"
            " where p.user_id = $1::uuid order by p.created_at desc limit 1))),"
            " counted as (insert into auth.attempts (email, kind) select $2, 'code_sent' from code),"
            " sent as (update auth.users set"
            " recovery_sent_at = case when $3::text = 'recovery' then now() else recovery_sent_at end,"
            " confirmation_sent_at = case when $3::text <> 'recovery' then now() else confirmation_sent_at end"
            " where id = $1::uuid and exists (select 1 from code))"
            " select (select id::text from code)",
            {issue.userId, issue.email, std::string(kindName(issue.kind)), issue.code.salt, issue.code.digitsHash,
             issue.code.linkHash, std::to_string(issue.validity.count()), std::to_string(issue.interval.count()),
             issue.challenge ? db::Value(issue.challenge->challenge) : db::Value(),
             issue.challenge ? db::Value(issue.challenge->method) : db::Value(), issue.metadata,
             issue.passwordHash}};
}

// Deleting the code_requests row resets the interval, so the next request can claim it at once.
// The flow is found through the deleted code's flow_state_id.
db::Statement cancel(const std::string &codeId, const std::string &email)
{
    return {"with c as (delete from auth.one_time_codes where id = $1::uuid returning flow_state_id),"
            " f as (delete from auth.flow_state where id in (select flow_state_id from c))"
            " delete from auth.code_requests where email = $2",
            {codeId, email}};
}

// RETURNING gives the incremented count. A code reserved at 4 comes back with 5, and if the guess
// is wrong verify discards it through discardSpent. Codes already at 5 fail the attempts < 5 test
// and are neither reserved nor returned. Users with deleted_at set match nothing.
db::Statement reserveByEmail(const std::string &email)
{
    return {"update auth.one_time_codes c set attempts = c.attempts + 1"
            " from auth.users u"
            " where u.email = $1 and u.deleted_at is null and c.user_id = u.id"
            " and c.expires_at > now() and c.attempts < " + std::to_string(kMaxCodeAttempts) + " "
            + kReservedColumns,
            {email}};
}

// A link also uses a try. This statement checks expiry and attempts only; it does not join users.
db::Statement reserveByLink(const std::string &linkHash)
{
    return {"update auth.one_time_codes c set attempts = c.attempts + 1"
            " where c.link_token_hash = $1 and c.expires_at > now() and c.attempts < "
            + std::to_string(kMaxCodeAttempts) + " " + kReservedColumns,
            {linkHash}};
}

// Null cells become empty strings, and a null attempts becomes 0. stoi throws on anything that is
// not numeric. A null flow_state_id stays nullopt, and that is how verifyLink tells a PKCE code
// from a plain one.
std::vector<ReservedCode> readReserved(const db::QueryResult &result)
{
    std::vector<ReservedCode> codes;
    for (const auto &row : result.rows) {
        ReservedCode code;
        code.id = row.at(0).value_or("");
        code.salt = row.at(1).value_or("");
        code.digitsHash = row.at(2).value_or("");
        code.attempts = std::stoi(row.at(3).value_or("0"));
        code.flowStateId = row.at(4);
        codes.push_back(std::move(code));
    }
    return codes;
}

db::Statement discardAll(const std::string &userId)
{
    return {"delete from auth.one_time_codes where user_id = $1::uuid", {userId}};
}

// The attempts condition turns the delete into a no-op for a code that has not reached the limit.
db::Statement discardSpent(const std::string &codeId)
{
    return {"delete from auth.one_time_codes where id = $1::uuid and attempts >= "
                + std::to_string(kMaxCodeAttempts),
            {codeId}};
}

// The row is deleted, so a second consume of the same id returns no row. verify and verifyLink
// report that as otp_expired.
SessionSource consume(const std::string &codeId, std::string amrMethod)
{
    return SessionSource{"delete from auth.one_time_codes where id = $1::uuid returning user_id, "
                             + std::string(kConfirming),
                         {codeId}, confirmOnVerify(), std::move(amrMethod)};
}

// src deletes the code even when u matches nothing; u matches nothing when the user is deleted or
// still banned. f sets the authorization code only on the flow of the user that u confirmed. The
// result is 1 or 0. For example, a code consumed by a concurrent request leaves src empty, so the
// count is 0 and verifyLink redirects with otp_expired.
db::Statement consumeForFlow(const std::string &codeId, const std::string &authCodeHash)
{
    return {"with src as (delete from auth.one_time_codes where id = $1::uuid"
            " returning user_id, flow_state_id, " + std::string(kConfirming) + "),"
            " u as (update auth.users set " + confirmOnVerify() +
            " from src where users.id = src.user_id and users.deleted_at is null"
            " and (users.banned_until is null or users.banned_until <= now()) returning users.id),"
            " f as (update auth.flow_state set auth_code_hash = $2, auth_code_issued_at = now(),"
            " updated_at = now() where id = (select flow_state_id from src)"
            " and user_id = (select id from u) returning id)"
            " select count(*) from f",
            {codeId, authCodeHash}};
}

} // namespace code_sql

} // namespace vendimo::auth
