/*
 * Runs operator commands from the command line. runCommand matches the first two arguments to
 * "user create" or "org create". The handler reads options from the third argument on, returns 2
 * after printing why when they are wrong, and otherwise creates the record through a blocking
 * database call using the configured URL. It prints the new ids and any generated password once.
 * Operator and blocking database errors are printed and give exit status 1.
 */
#include "app/commands.h"

#include "db/blocking_connection.h"

#include <iostream>

#include "auth/operator_users.h"
#include "operators/organizations.h"

namespace vendimo::app {
namespace {

// The exit status when the action itself failed.
constexpr int kFailure = 1;
// The exit status when the arguments were wrong. Nothing has been done at that point.
constexpr int kUsageError = 2;

struct UserCreateArgs
{
    std::string email;
    std::string name;
    bool passwordChangeRequired = false;
};

// Reads `user create` options; nothing (after printing why) when they are wrong.
std::optional<UserCreateArgs> parseUserCreate(const std::vector<std::string> &args)
{
    UserCreateArgs parsed;
    // Starts at the third argument, because the first two are the command words.
    for (std::size_t i = 2; i < args.size(); ++i) {
        const auto &arg = args[i];
        // A value is taken only when another argument follows, so a trailing "--email" is reported
        // as unexpected. The next argument is taken as is, even one starting with "--". A repeated
        // option keeps its last value.
        if ((arg == "--email" || arg == "--name") && i + 1 < args.size()) {
            (arg == "--email" ? parsed.email : parsed.name) = args[++i];
        } else if (arg == "--password-change-required") {
            parsed.passwordChangeRequired = true;
        } else {
            std::cerr << "vendimo-server: user create: unexpected argument \"" << arg << "\"\n";
            return std::nullopt;
        }
    }
    // Both values are required. An empty string counts as missing.
    if (parsed.email.empty() || parsed.name.empty()) {
        std::cerr << "vendimo-server: user create: --email and --name are required\n";
        return std::nullopt;
    }
    return parsed;
}

int userCreate(const config::Settings &settings, const std::vector<std::string> &args)
{
    const auto parsed = parseUserCreate(args);
    if (!parsed) {
        return kUsageError;
    }
    try {
        // Gets the database URL rather than the pool, because no server is running for these
        // commands.
        const auto created = auth::createConfirmedUser(settings.dbUrl, parsed->email, parsed->name,
                                                       parsed->passwordChangeRequired);
        // The only time the password exists in clear: it is not stored and cannot be shown again.
        std::cout << "created user " << created.email << " (" << created.id << ")\n"
                  << "password: " << created.password << "\n";
        return 0;
    } catch (const auth::OperatorError &e) {
        std::cerr << "vendimo-server: user create: " << e.what() << "\n";
        return kFailure;
    } catch (const db::BlockingError &e) {
        std::cerr << "vendimo-server: user create: " << e.what() << "\n";
        return kFailure;
    }
}

// Reads `org create` options; nothing (after printing why) when they are wrong.
std::optional<operators::OrganizationRequest> parseOrgCreate(const std::vector<std::string> &args)
{
    operators::OrganizationRequest parsed;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const auto &arg = args[i];
        // Same rules as parseUserCreate. "--owner-name" is optional, and an empty name is passed
        // on unchanged.
        if (arg == "--name" && i + 1 < args.size()) {
            parsed.name = args[++i];
        } else if (arg == "--owner-email" && i + 1 < args.size()) {
            parsed.ownerEmail = args[++i];
        } else if (arg == "--owner-name" && i + 1 < args.size()) {
            parsed.ownerName = args[++i];
        } else {
            std::cerr << "vendimo-server: org create: unexpected argument \"" << arg << "\"\n";
            return std::nullopt;
        }
    }
    if (parsed.name.empty() || parsed.ownerEmail.empty()) {
        std::cerr << "vendimo-server: org create: --name and --owner-email are required\n";
        return std::nullopt;
    }
    return parsed;
}

int orgCreate(const config::Settings &settings, const std::vector<std::string> &args)
{
    const auto parsed = parseOrgCreate(args);
    if (!parsed) {
        return kUsageError;
    }
    try {
        const auto created = operators::createOrganization(settings.dbUrl, *parsed);
        std::cout << "created organization " << created.name << " (" << created.id << ")\n"
                  << "owner: " << created.ownerEmail << " (" << created.ownerUserId << ")\n";
        // Printed only when createOrganization returned a password. The usage text says that
        // happens for a new account.
        if (created.ownerPassword) {
            // The only time the password exists in clear: it is not stored and cannot be shown
            // again; the owner must replace it at the first sign-in.
            std::cout << "password: " << *created.ownerPassword << "\n";
        }
        return 0;
    } catch (const auth::OperatorError &e) {
        std::cerr << "vendimo-server: org create: " << e.what() << "\n";
        return kFailure;
    } catch (const db::BlockingError &e) {
        std::cerr << "vendimo-server: org create: " << e.what() << "\n";
        return kFailure;
    }
}

} // namespace

std::optional<int> runCommand(const config::Settings &settings, const std::vector<std::string> &args)
{
    // Both words must match exactly. Any other argument list gives nothing, so the caller can try
    // its own commands.
    if (args.size() >= 2 && args[0] == "user" && args[1] == "create") {
        return userCreate(settings, args);
    }
    if (args.size() >= 2 && args[0] == "org" && args[1] == "create") {
        return orgCreate(settings, args);
    }
    return std::nullopt;
}

// Indented to fit under the caller's usage heading. Each description starts at a fixed column.
std::string commandsUsage()
{
    return "  user create --email E --name N [--password-change-required]\n"
           "                        create a confirmed account and print its generated password once\n"
           "  org create --name N --owner-email E [--owner-name M]\n"
           "                        create an organization with that account as its principal\n"
           "                        administrator; a new account's password is printed once\n";
}

} // namespace vendimo::app
