#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vendimo::test {

// The test backend's addresses and keys, read from the file the "backend" fixture writes.
struct TestBackend
{
    std::string url;        // http://127.0.0.1:PORT
    std::string anonKey;
    std::string serviceKey;
    std::string dbUrl;      // libpq connection string of the superuser
    std::string jwtSecret;
    std::string outbox;     // directory of .eml files
    std::string storageDir;
    std::string serverBin;
    std::string serverLog;

    // Throws std::runtime_error when the fixture has not run.
    static const TestBackend &get();
};

// Runs SQL as the database superuser, for setting up what a test needs. Throws on error.
// Returns the rows of the last statement, in text form (null as nullopt).
std::vector<std::vector<std::optional<std::string>>> sql(const std::string &statement,
                                                         const std::vector<std::string> &params = {});

} // namespace vendimo::test
