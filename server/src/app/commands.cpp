#include "app/commands.h"

#include <iostream>

#include "auth/operator_users.h"

namespace vendimo::app {
namespace {

constexpr int kFailure = 1;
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
    for (std::size_t i = 2; i < args.size(); ++i) {
        const auto &arg = args[i];
        if ((arg == "--email" || arg == "--name") && i + 1 < args.size()) {
            (arg == "--email" ? parsed.email : parsed.name) = args[++i];
        } else if (arg == "--password-change-required") {
            parsed.passwordChangeRequired = true;
        } else {
            std::cerr << "vendimo-server: user create: unexpected argument \"" << arg << "\"\n";
            return std::nullopt;
        }
    }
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
        const auto created = auth::createConfirmedUser(settings.dbUrl, parsed->email, parsed->name,
                                                       parsed->passwordChangeRequired);
        // The only time the password exists in clear: it is not stored and cannot be shown again.
        std::cout << "created user " << created.email << " (" << created.id << ")\n"
                  << "password: " << created.password << "\n";
        return 0;
    } catch (const auth::OperatorError &e) {
        std::cerr << "vendimo-server: user create: " << e.what() << "\n";
        return kFailure;
    }
}

} // namespace

std::optional<int> runCommand(const config::Settings &settings, const std::vector<std::string> &args)
{
    if (args.size() >= 2 && args[0] == "user" && args[1] == "create") {
        return userCreate(settings, args);
    }
    return std::nullopt;
}

std::string commandsUsage()
{
    return "  user create --email E --name N [--password-change-required]\n"
           "                        create a confirmed account and print its generated password once\n";
}

} // namespace vendimo::app
