// vendimo-server: the backend service and its operator commands.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/commands.h"
#include "config/settings.h"
#include "db/migrate.h"
#include "jwt/jwt.h"
#include "log/logger.h"

namespace {

// Exit status for a malformed command line or a settings error. Any other exception exits with 1.
constexpr int kUsageError = 2;

const char *kUsage = R"(usage: vendimo-server [command]

commands:
  serve                 run the HTTP service (the default)
  migrate               apply the database platform (unless VENDIMO_PLATFORM=hosted) and migrations
  key anon|service_role print a key for that role, signed with VENDIMO_JWT_SECRET
)";

// A non-empty VENDIMO_DB_DIR wins; otherwise the build-time default directory is used.
std::filesystem::path dbDirectory()
{
    if (const char *dir = std::getenv("VENDIMO_DB_DIR"); dir && *dir) {
        return dir;
    }
    return VENDIMO_DEFAULT_DB_DIR;
}

int runMigrate(const vendimo::config::Settings &settings)
{
    const auto root = dbDirectory();
    std::vector<std::pair<std::string, std::filesystem::path>> directories;
    // A hosted platform skips the "platform" directory. Otherwise that directory is listed before
    // "migrations", and migrate receives them in this order.
    if (!settings.hostedPlatform) {
        directories.emplace_back("platform", root / "platform");
    }
    directories.emplace_back("migrations", root / "migrations");
    const auto report = vendimo::db::migrate(settings.dbUrl, directories);
    for (const auto &name : report.applied) {
        std::cout << "applied " << name << "\n";
    }
    // Prints one line per newly applied name, then a summary of how many were applied and how many
    // were already applied.
    std::cout << report.applied.size() << " applied, " << report.skipped.size() << " already applied\n";
    return 0;
}

int runKey(const vendimo::config::Settings &settings, const std::string &role)
{
    // Only these two roles are accepted; any other role prints a message and exits with the usage
    // status without signing anything.
    if (role != "anon" && role != "service_role") {
        std::cerr << "vendimo-server: key: expected anon or service_role\n";
        return kUsageError;
    }
    // No issue time: the same secret always gives the same key, so builds that embed it stay stable.
    std::cout << vendimo::jwt::signHs256({{"iss", "vendimo"}, {"role", role}}, settings.jwtSecret)
              << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Running with no arguments serves.
    const std::string command = args.empty() ? "serve" : args.front();
    // Help is answered before settings are loaded, so it works even when the environment is
    // incomplete.
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kUsage << vendimo::app::commandsUsage();
        return 0;
    }
    // Only the exact value "debug" changes the level. It is set before settings load, so later
    // output uses it.
    if (const char *level = std::getenv("VENDIMO_LOG_LEVEL"); level && std::string(level) == "debug") {
        vendimo::log::setMinimumLevel(vendimo::log::Level::Debug);
    }
    try {
        // migrate loads settings without requiring the JWT secret; every other command requires
        // it.
        const bool needsSecret = command != "migrate";
        const auto settings = vendimo::config::loadSettings(vendimo::config::processEnvironment(), needsSecret);
        if (command == "serve") {
            return vendimo::app::serve(settings);
        }
        if (command == "migrate") {
            return runMigrate(settings);
        }
        // "key" is handled here only with exactly one role argument. Any other form falls through
        // to runCommand, and when that does not recognise the arguments, the usage text is printed
        // with exit status 2.
        if (command == "key" && args.size() == 2) {
            return runKey(settings, args[1]);
        }
        if (auto status = vendimo::app::runCommand(settings, args)) {
            return *status;
        }
        std::cerr << kUsage << vendimo::app::commandsUsage();
        return kUsageError;
    } catch (const vendimo::config::SettingError &e) {
        std::cerr << "vendimo-server: " << e.what() << "\n";
        return kUsageError;
    } catch (const std::exception &e) {
        std::cerr << "vendimo-server: " << e.what() << "\n";
        return 1;
    }
}
