/*
 * Parses and checks a request's PKCE challenge, compares a verifier against a stored challenge,
 * and supplies the SQL that reads and consumes auth.flow_state rows. parseChallenge returns an
 * error message instead of throwing, leaving the caller to turn it into a failure.
 */
#include "auth/pkce.h"

#include <algorithm>
#include <cctype>

#include "auth/secrets.h"

namespace vendimo::auth {
namespace {

// RFC 7636: 43 to 128 characters of the unreserved set.
constexpr std::size_t kMinLength = 43;
constexpr std::size_t kMaxLength = 128;
// How long an authorization code may wait for its exchange once the link was opened.
constexpr int kAuthCodeSeconds = 300;

bool isUnreserved(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::variant<std::optional<PkceChallenge>, std::string>
parseChallenge(const std::optional<std::string> &challenge, const std::optional<std::string> &method)
{
    // Empty strings count as absent: neither field means no PKCE, while only one of them is an
    // error.
    const bool hasChallenge = challenge && !challenge->empty();
    const bool hasMethod = method && !method->empty();
    if (!hasChallenge && !hasMethod) {
        return std::optional<PkceChallenge>{};
    }
    if (!hasChallenge || !hasMethod) {
        return std::string("PKCE flow requires code_challenge_method and code_challenge");
    }
    // The method is compared without regard to case and stored lowered, so "S256" becomes "s256"
    // and verifierMatches needs only lower-case comparisons.
    const auto m = lowered(*method);
    if (m != "s256" && m != "plain") {
        return std::string("Code challenge method not supported");
    }
    // Length is counted in bytes and must be 43 to 128; each byte must be in the unreserved set.
    if (challenge->size() < kMinLength || challenge->size() > kMaxLength
        || !std::all_of(challenge->begin(), challenge->end(), isUnreserved)) {
        return std::string("Invalid code_challenge");
    }
    return std::optional<PkceChallenge>(PkceChallenge{*challenge, m});
}

bool verifierMatches(const PkceChallenge &challenge, std::string_view verifier)
{
    // An empty verifier and an unknown stored method always fail; s256 compares digest(verifier)
    // with the stored text, and plain compares the verifier directly.
    if (verifier.empty()) {
        return false;
    }
    if (challenge.method == "s256") {
        return constantTimeEquals(digest(verifier), challenge.challenge);
    }
    if (challenge.method == "plain") {
        return constantTimeEquals(verifier, challenge.challenge);
    }
    return false;
}

namespace flow_sql {

db::Statement findByCode(const std::string &authCodeHash)
{
    // The fourth column is true when the auth code was issued within the last 300 seconds, judged
    // by the database clock.
    return {"select id::text, code_challenge, code_challenge_method,"
            " auth_code_issued_at > now() - make_interval(secs => " + std::to_string(kAuthCodeSeconds) + ")"
            " from auth.flow_state where auth_code_hash = $1",
            {authCodeHash}};
}

FlowState readFlow(const db::QueryResult &result)
{
    // Reads the first row, so the caller must make sure there is one; "t" is PostgreSQL's text
    // form of true, so "f" or null give a flow that is not fresh.
    const auto &row = result.rows.front();
    FlowState flow;
    flow.id = row.at(0).value_or("");
    flow.challenge.challenge = row.at(1).value_or("");
    flow.challenge.method = row.at(2).value_or("");
    flow.fresh = row.at(3) == "t";
    return flow;
}

std::string consumeSource()
{
    // Deletes the flow row and returns its user_id, so a second run with the same id finds
    // nothing.
    return "delete from auth.flow_state where id = $1::uuid returning user_id";
}

} // namespace flow_sql

} // namespace vendimo::auth
