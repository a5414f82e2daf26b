#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "db/types.h"

namespace vendimo::auth {

// The PKCE challenge a client sent with a code request (RFC 7636).
struct PkceChallenge
{
    std::string challenge;
    std::string method; // "s256" or "plain"
};

// Reads `code_challenge` and `code_challenge_method` as the client sent them (both absent or
// null: no PKCE). The error is the message of a validation failure.
std::variant<std::optional<PkceChallenge>, std::string>
parseChallenge(const std::optional<std::string> &challenge, const std::optional<std::string> &method);

// Whether `verifier` answers the challenge: base64url(SHA-256(verifier)) for s256, the verifier
// itself for plain, compared in constant time.
bool verifierMatches(const PkceChallenge &challenge, std::string_view verifier);

// A flow found by its authorization code.
struct FlowState
{
    std::string id;
    PkceChallenge challenge;
    bool fresh = false; // the code was issued recently enough to be exchanged
};

namespace flow_sql {

// The flow whose authorization code has digest `authCodeHash`: id, challenge, method, fresh.
db::Statement findByCode(const std::string &authCodeHash);
FlowState readFlow(const db::QueryResult &result);

// The session source that consumes a flow (once: the row is deleted).
std::string consumeSource();

} // namespace flow_sql

} // namespace vendimo::auth
