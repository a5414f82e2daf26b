/*
 * Normalizes e-mail addresses and builds the SQL statements that the auth handlers run against
 * auth.users, auth.identities and auth.sessions. Each user_sql function returns a db::Statement
 * whose positional $n parameters follow the order of its parameter list. The only text pasted
 * straight into SQL is the alias given to userJsonSql. Every statement that answers with a user
 * embeds userJsonSql, so all endpoints return the same json shape. readUser decodes the row that
 * findByEmail selects and depends on that row's column order.
 */
#include "auth/users.h"

#include <algorithm>
#include <cctype>

namespace vendimo::auth {
namespace {

// The length limit is checked after trimming, so surrounding spaces do not count toward it.
constexpr std::size_t kMaxEmailLength = 254;
constexpr std::string_view kForbiddenInEmail = "<>()[]\\,;:\"";

} // namespace

std::optional<std::string> normalizeEmail(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty() || text.size() > kMaxEmailLength) {
        return std::nullopt;
    }
    std::string email;
    email.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || kForbiddenInEmail.find(c) != std::string_view::npos) {
            return std::nullopt;
        }
        email += static_cast<char>(std::tolower(u));
    }
    const auto at = email.find('@');
    if (at == 0 || at == std::string::npos || email.find('@', at + 1) != std::string::npos) {
        return std::nullopt;
    }
    const std::string_view domain = std::string_view(email).substr(at + 1);
    const auto dot = domain.find('.');
    // The dot test runs first, so an empty domain such as in "a@" is rejected before back() is
    // read. "a@b", "a@.b" and "a@b." all fail here.
    if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') {
        return std::nullopt;
    }
    return email;
}

// The alias is pasted verbatim into the text. Missing values get defaults: aud becomes
// 'authenticated', phone becomes '', the metadata fields become {}, and identities become [].
// Identities are listed by created_at. The whole object is cast to text, so callers read it as one
// scalar.
std::string userJsonSql(std::string_view alias)
{
    const std::string a(alias);
    return "jsonb_build_object("
           "'id', " + a + ".id, "
           "'aud', coalesce(" + a + ".aud, 'authenticated'), "
           "'role', 'authenticated', "
           "'email', " + a + ".email, "
           "'email_confirmed_at', " + a + ".email_confirmed_at, "
           "'phone', coalesce(" + a + ".phone, ''), "
           "'confirmed_at', " + a + ".confirmed_at, "
           "'confirmation_sent_at', " + a + ".confirmation_sent_at, "
           "'recovery_sent_at', " + a + ".recovery_sent_at, "
           "'last_sign_in_at', " + a + ".last_sign_in_at, "
           "'app_metadata', coalesce(" + a + ".raw_app_meta_data, '{}'::jsonb), "
           "'user_metadata', coalesce(" + a + ".raw_user_meta_data, '{}'::jsonb), "
           "'identities', coalesce((select jsonb_agg(jsonb_build_object("
               "'identity_id', i.id, 'id', i.provider_id, 'user_id', i.user_id, "
               "'identity_data', i.identity_data, 'provider', i.provider, 'email', i.email, "
               "'last_sign_in_at', i.last_sign_in_at, 'created_at', i.created_at, "
               "'updated_at', i.updated_at) order by i.created_at) "
               "from auth.identities i where i.user_id = " + a + ".id), '[]'::jsonb), "
           "'created_at', " + a + ".created_at, "
           "'updated_at', " + a + ".updated_at, "
           "'is_anonymous', coalesce(" + a + ".is_anonymous, false))::text";
}

namespace user_sql {

db::Statement createIfAbsent(const std::string &email, const std::optional<std::string> &passwordHash,
                             const std::string &metadata, bool confirmed)
{
    // When the e-mail already exists, "on conflict do nothing" leaves created empty. No identity
    // is inserted and no row is returned, which is how the caller tells an existing address apart
    // without a database error. $4 arrives as "true" or "false" and sets both email_confirmed_at
    // and email_verified.
    return {"with created as ("
            " insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at)"
            " values ($1, $2, $3::jsonb, case when $4::boolean then now() end)"
            " on conflict (email) do nothing"
            " returning id, email),"
            " identity as ("
            " insert into auth.identities (provider_id, user_id, identity_data, provider)"
            " select id::text, id, jsonb_build_object('sub', id::text, 'email', email,"
            " 'email_verified', $4::boolean, 'phone_verified', false), 'email' from created)"
            " select id::text from created",
            {email, passwordHash, metadata, confirmed ? "true" : "false"}};
}

db::Statement findByEmail(const std::string &email)
{
    // The column order matches the indices that readUser reads. Deleted users are not found. A
    // null banned_until reads as not banned.
    return {"select id::text, encrypted_password, email_confirmed_at is not null,"
            " coalesce(banned_until > now(), false)"
            " from auth.users where email = $1 and deleted_at is null",
            {email}};
}

UserRecord readUser(const db::QueryResult &result)
{
    // Call readUser only with a result that has a row. PostgreSQL returns booleans as text "t" or
    // "f", so "f" or null reads as false, and a null id becomes "".
    const auto &row = result.rows.front();
    UserRecord user;
    user.id = row.at(0).value_or("");
    user.passwordHash = row.at(1);
    user.confirmed = row.at(2) == "t";
    user.banned = row.at(3) == "t";
    return user;
}

db::Statement standIn(const std::string &email, const std::string &metadata)
{
    // Shaped as a new account's answer (one e-mail identity, times of now), with nothing stored.
    return {"select jsonb_set((" + userJsonSql("u") + ")::jsonb, '{identities}', jsonb_build_array("
            " jsonb_build_object('identity_id', gen_random_uuid(), 'id', u.id::text, 'user_id', u.id,"
            " 'identity_data', jsonb_build_object('sub', u.id::text, 'email', u.email,"
            " 'email_verified', false, 'phone_verified', false),"
            " 'provider', 'email', 'email', u.email, 'last_sign_in_at', null,"
            " 'created_at', now(), 'updated_at', now())))::text"
            " from (select gen_random_uuid() as id, 'authenticated'::varchar as aud, $1::varchar as email,"
            " null::timestamptz as email_confirmed_at, null::text as phone, null::timestamptz as confirmed_at,"
            " now() as confirmation_sent_at, null::timestamptz as recovery_sent_at,"
            " null::timestamptz as last_sign_in_at,"
            " '{\"provider\": \"email\", \"providers\": [\"email\"]}'::jsonb as raw_app_meta_data,"
            " $2::jsonb as raw_user_meta_data, now() as created_at, now() as updated_at,"
            " false as is_anonymous) u",
            {email, metadata}};
}

db::Statement upgradeHash(const std::string &userId, const std::string &oldHash, const std::string &newHash)
{
    // Matching the old hash as well makes the update conditional. If the password changed in the
    // meantime, zero rows are updated and the newer hash stays.
    return {"update auth.users set encrypted_password = $3 where id = $1 and encrypted_password = $2",
            {userId, oldHash, newHash}};
}

db::Statement byId(const std::string &userId)
{
    return {"select " + userJsonSql("u") + " from auth.users u where u.id = $1", {userId}};
}

db::Statement userOfSession(const std::string &userId, const std::string &sessionId)
{
    // The session must belong to this very user. Another user's session id yields no row.
    return {"select " + userJsonSql("u") + " from auth.users u"
            " where u.id = $1 and u.deleted_at is null"
            " and exists (select 1 from auth.sessions s where s.id = $2 and s.user_id = u.id)",
            {userId, sessionId}};
}

db::Statement update(const std::string &userId, const std::string &sessionId,
                     const std::optional<std::string> &passwordHash, const std::optional<std::string> &data)
{
    // `||` adds and replaces keys; keys whose new value is null are then removed.
    return {"with changed as ("
            " update auth.users set"
            " encrypted_password = coalesce($3, encrypted_password),"
            " raw_user_meta_data = case when $4::jsonb is null then raw_user_meta_data else"
            " (coalesce(raw_user_meta_data, '{}'::jsonb) || $4::jsonb)"
            " - coalesce((select array_agg(key) from jsonb_each($4::jsonb) where jsonb_typeof(value) = 'null'),"
            " '{}'::text[]) end,"
            " updated_at = now()"
            " where id = $1 and deleted_at is null"
            " and exists (select 1 from auth.sessions s where s.id = $2 and s.user_id = $1)"
            " returning *),"
            // A new password ends every other session: whoever held one may be why it changed.
            " ended as (delete from auth.sessions s where $3 is not null and s.user_id = $1"
            " and s.id <> $2 and exists (select 1 from changed))"
            " select " + userJsonSql("changed") + " from changed",
            {userId, sessionId, passwordHash, data}};
}

db::Statement bcrypt(const std::string &password, const std::string &storedHash)
{
    // crypt reuses the salt and cost from the stored hash. The result equals storedHash exactly
    // when the password is right, and the caller makes that comparison.
    return {"select extensions.crypt($1, $2)", {password, storedHash}};
}

} // namespace user_sql

} // namespace vendimo::auth
