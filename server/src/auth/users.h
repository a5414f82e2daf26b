#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/types.h"

namespace vendimo::auth {

// An e-mail address as accounts are keyed: trimmed and in lower case. Nothing when it is not a
// plausible address (one '@', a dot in the domain, no spaces, no control or mailbox characters),
// so it can never smuggle a header into a message.
std::optional<std::string> normalizeEmail(std::string_view text);

// A user as a lookup by e-mail finds it.
struct UserRecord
{
    std::string id;
    std::optional<std::string> passwordHash;
    bool confirmed = false;
    bool banned = false;
};

// The SQL expression of the User object the client expects, for the auth.users row aliased
// `alias`, as json text.
std::string userJsonSql(std::string_view alias);

// Statements of the user store. Each returns what its comment says.
namespace user_sql {

// Creates the user with its e-mail identity unless the e-mail exists: one row (id) when created,
// none otherwise. `metadata` is JSON text for raw_user_meta_data.
db::Statement createIfAbsent(const std::string &email, const std::optional<std::string> &passwordHash,
                             const std::string &metadata, bool confirmed);

// The live user with this e-mail: id, encrypted_password, confirmed, banned.
db::Statement findByEmail(const std::string &email);
UserRecord readUser(const db::QueryResult &result);

// A user (json) as a sign-up creating an account with this e-mail and metadata (JSON text) would be
// answered, made up on the spot: the answer for an address that already has an account.
db::Statement standIn(const std::string &email, const std::string &metadata);

// Replaces a bcrypt hash by an argon2id one after a successful sign-in, if it did not change since.
db::Statement upgradeHash(const std::string &userId, const std::string &oldHash, const std::string &newHash);

// The user (json) with this id.
db::Statement byId(const std::string &userId);

// The user (json) when the session exists and belongs to it.
db::Statement userOfSession(const std::string &userId, const std::string &sessionId);

// Updates the password (when given, ending the user's other sessions) and merges `data` into
// user_metadata (a null value removes its key), only while the session exists: the user (json),
// or no row.
db::Statement update(const std::string &userId, const std::string &sessionId,
                     const std::optional<std::string> &passwordHash, const std::optional<std::string> &data);

// bcrypt through pgcrypto: the hash `extensions.crypt(password, stored)` computes.
db::Statement bcrypt(const std::string &password, const std::string &storedHash);

} // namespace user_sql

} // namespace vendimo::auth
