/*
 * Creates an organization for an operator, all on one blocking connection inside one transaction
 * that is committed only at the end. The steps are: validate the e-mail and organization name,
 * look up the owner's account, and settle the owner's name. An unconfirmed account is reset, or a
 * missing one created, each with a generated password. Next come refusing an existing membership,
 * invitation or operator address, creating the organization through the same database procedure a
 * user would call, and reading it back. Any refusal throws OperatorError before the commit.
 */
#include "operators/organizations.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "auth/operator_users.h"
#include "auth/passwords.h"
#include "auth/users.h"
#include "db/blocking_connection.h"
#include "db/types.h"

namespace vendimo::operators {
namespace {

using auth::OperatorError;
using db::BlockingConnection;

// Name limits count characters, not bytes: nameFits counts UTF-8 characters.
constexpr std::size_t kMinName = 2;
constexpr std::size_t kMaxName = 120;
constexpr std::size_t kGeneratedPasswordLength = 16;

// Strips spaces, tabs, CR and LF at both ends; text made only of these becomes empty.
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Counts bytes that are not continuation bytes, so each UTF-8 character counts once: "José" counts
// 4 even though it is 5 bytes.
bool nameFits(const std::string &text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count >= kMinName && count <= kMaxName;
}

struct Account
{
    std::string id;
    std::string name; // from the account's metadata; may be empty
    bool confirmed = false;
};

// Matches only an account that is not deleted and has exactly this e-mail, which the caller has
// already normalised. The third column comes back as the text "t" or "f".
std::optional<Account> findAccount(BlockingConnection &conn, const std::string &email)
{
    const auto rows
        = conn.execute({"select id::text, coalesce(btrim(raw_user_meta_data->>'name'), ''),"
                        " email_confirmed_at is not null"
                        " from auth.users where email = $1 and deleted_at is null",
                        {email}});
    if (rows.empty()) {
        return std::nullopt;
    }
    const auto &row = rows.front();
    const bool confirmed = row[2] == "t";
    // Nobody proved they own an unconfirmed account's address: its name may be anyone's.
    return Account{row[0].value_or(""), confirmed ? row[1].value_or("") : std::string(), confirmed};
}

// An account nobody confirmed may have been registered by anyone with the future owner's address,
// password included. It becomes what a new account would be: confirmed, with a generated password
// the operator hands over, and nothing left of what was set or sent before.
void resetUnconfirmed(BlockingConnection &conn, const std::string &userId, const std::string &passwordHash,
                      const std::string &metadata)
{
    // Codes, flow state and sessions are deleted before the password and metadata are replaced, so
    // nothing issued under the old registration stays usable. All of this runs in the caller's
    // transaction.
    conn.execute({"delete from auth.one_time_codes where user_id = $1::uuid", {userId}});
    conn.execute({"delete from auth.flow_state where user_id = $1::uuid", {userId}});
    conn.execute({"delete from auth.sessions where user_id = $1::uuid", {userId}});
    conn.execute({"update auth.users set encrypted_password = $2, raw_user_meta_data = $3::jsonb,"
                  " email_confirmed_at = now(), updated_at = now() where id = $1::uuid",
                  {userId, passwordHash, metadata}});
    conn.execute({"update auth.identities set identity_data = identity_data"
                  " || '{\"email_verified\": true}'::jsonb where user_id = $1::uuid and provider = 'email'",
                  {userId}});
}

// The principal administrator's name: as given, else the account's, else the e-mail's local part.
std::string ownerName(const OrganizationRequest &request, const std::optional<Account> &account,
                      const std::string &email)
{
    if (!trimmed(request.ownerName).empty()) {
        const auto name = trimmed(request.ownerName);
        if (!nameFits(name)) {
            throw OperatorError("the owner's name must have between 2 and 120 characters");
        }
        return name;
    }
    if (account && nameFits(account->name)) {
        return account->name;
    }
    const auto local = email.substr(0, email.find('@'));
    if (!nameFits(local)) {
        throw OperatorError("give the owner's name with --owner-name");
    }
    return local;
}

// Whatever would make the new membership a second one, or one the service forbids.
void refuseExistingMembership(BlockingConnection &conn, const std::string &userId,
                              const std::string &email)
{
    // Any profile of the account refuses the request. A deleted profile gets its own message, and
    // the left join still names the organization of a live one.
    auto rows = conn.execute({"select o.name, o.id::text, p.deleted_at is not null"
                              " from public.profiles p"
                              " left join public.organizations o on o.id = p.organization_id"
                              " where p.auth_user_id = $1::uuid",
                              {userId}});
    if (!rows.empty()) {
        const auto &row = rows.front();
        if (row[2] == "t") {
            throw OperatorError("the user " + email
                                + " was removed from an organization and cannot own another");
        }
        throw OperatorError("the user " + email + " already belongs to the organization \""
                            + row[0].value_or("") + "\" (" + row[1].value_or("") + ")");
    }
    // A pending invitation to this address also refuses, because accepting it would give the user
    // a second membership.
    rows = conn.execute({"select o.name from public.organization_invitations i"
                         " join public.organizations o on o.id = i.organization_id"
                         " where i.email = $1 and i.status = 'pending'",
                         {email}});
    if (!rows.empty()) {
        throw OperatorError("the e-mail " + email
                            + " has a pending invitation to the organization \""
                            + rows.front()[0].value_or("") + "\"");
    }
    rows = conn.execute({"select 1 from app_private.platform_admins where email = $1", {email}});
    if (!rows.empty()) {
        throw OperatorError("the e-mail " + email + " belongs to an operator of the service");
    }
}

} // namespace

// Both inputs are validated before any connection is opened. After "begin", every throw skips the
// final commit.
CreatedOrganization createOrganization(const std::string &dbUrl, const OrganizationRequest &request)
{
    const auto email = auth::normalizeEmail(request.ownerEmail);
    if (!email) {
        throw OperatorError("not a valid e-mail address: \"" + request.ownerEmail + "\"");
    }
    const auto name = trimmed(request.name);
    if (!nameFits(name)) {
        throw OperatorError("the organization's name must have between 2 and 120 characters");
    }

    BlockingConnection conn(dbUrl);
    conn.execute({"begin", {}});
    auto account = findAccount(conn, *email);
    // The owner's name is settled before the account is created or reset, because it goes into the
    // new metadata.
    const auto owner = ownerName(request, account, *email);

    CreatedOrganization created;
    created.ownerEmail = *email;
    // A confirmed account keeps its password and ownerPassword stays empty. Only a new or reset
    // account gets a generated one.
    if (!account || !account->confirmed) {
        // The same account `user create --password-change-required` makes.
        const auto password = auth::generatePassword(kGeneratedPasswordLength);
        const nlohmann::json metadata = {{"name", owner}, {"must_change_password", true}};
        if (account) {
            resetUnconfirmed(conn, account->id, auth::hashPassword(password), metadata.dump());
        } else {
            const auto rows = conn.execute(auth::user_sql::createIfAbsent(
                *email, auth::hashPassword(password), metadata.dump(), true));
            // No row, or a null id in the first column, is reported as an address held by a
            // removed account.
            if (rows.empty() || !rows.front().front()) {
                throw OperatorError("the e-mail " + *email + " belongs to a removed account");
            }
            account = Account{*rows.front().front(), owner, true};
        }
        created.ownerPassword = password;
    }
    created.ownerUserId = account->id;
    // Runs after the account exists, so a refusal here also discards the account just created or
    // reset, because the transaction is never committed.
    refuseExistingMembership(conn, account->id, *email);

    // The organization is made by the procedure the onboarding page calls, acting as the owner,
    // so an operator's organization is exactly what a self-service one is.
    const nlohmann::json claims = {{"sub", account->id}, {"role", "authenticated"}};
    // The third argument true makes the setting local to the transaction, so the claims apply only
    // to the procedure call below.
    conn.execute({"select set_config('request.jwt.claims', $1, true)", {claims.dump()}});
    conn.execute({"select public.create_own_organization($1, $2)", {name, owner}});
    // Reads back the organization whose owner is this account's profile, to get its id and name;
    // no such row means creation failed.
    const auto rows
        = conn.execute({"select o.id::text, o.name from public.profiles p"
                        " join public.organizations o on o.id = p.organization_id"
                        " where p.auth_user_id = $1::uuid and o.owner_user_id = p.id",
                        {account->id}});
    if (rows.empty()) {
        throw OperatorError("the organization was not created");
    }
    created.id = rows.front()[0].value_or("");
    created.name = rows.front()[1].value_or("");
    conn.execute({"commit", {}});
    return created;
}

} // namespace vendimo::operators
