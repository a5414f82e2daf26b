/*
 * Creates a confirmed account for an operator, blocking: it normalises the e-mail, trims and
 * length-checks the name, generates a 16-character password, hashes it and inserts the user over
 * its own database connection. Every refusal is an OperatorError whose text is meant to be printed
 * as is.
 */
#include "auth/operator_users.h"

#include <nlohmann/json.hpp>

#include "auth/passwords.h"
#include "auth/users.h"
#include "db/blocking_connection.h"

namespace vendimo::auth {
namespace {

constexpr std::size_t kMinName = 2;
constexpr std::size_t kMaxName = 120;
constexpr std::size_t kGeneratedPasswordLength = 16;

// Trims spaces, tabs, CR and LF from both ends; an all-whitespace name becomes empty and then
// fails the length check.
std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so "Zoë" is 4 bytes but 3
// characters.
std::size_t characters(const std::string &text)
{
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

} // namespace

CreatedUser createConfirmedUser(const std::string &dbUrl, const std::string &email, const std::string &name,
                                bool passwordChangeRequired)
{
    const auto normalized = normalizeEmail(email);
    if (!normalized) {
        throw OperatorError("not a valid e-mail address: \"" + email + "\"");
    }
    const auto cleanName = trimmed(name);
    if (characters(cleanName) < kMinName || characters(cleanName) > kMaxName) {
        throw OperatorError("the name must have between 2 and 120 characters");
    }
    nlohmann::json metadata = {{"name", cleanName}};
    if (passwordChangeRequired) {
        metadata["must_change_password"] = true;
    }

    CreatedUser created;
    created.email = *normalized;
    created.password = generatePassword(kGeneratedPasswordLength);
    const auto hash = hashPassword(created.password);

    db::BlockingConnection conn(dbUrl);
    // A taken e-mail shows up as no row, or a null first column, and is reported as a duplicate.
    const auto rows = conn.execute(user_sql::createIfAbsent(created.email, hash, metadata.dump(), true));
    if (rows.empty() || !rows.front().front()) {
        throw OperatorError("a user with the e-mail " + created.email + " already exists");
    }
    created.id = *rows.front().front();
    return created;
}

} // namespace vendimo::auth
