/*
 * Gives tests the running backend's settings and a way to run SQL against its database. get()
 * reads the key=value file named by VENDIMO_TEST_ENV_FILE once, into a function-local static that
 * every later call shares. sql() connects with that settings' dbUrl, opening a new libpq
 * connection per call, and returns all rows as optional strings. A missing file or a failed
 * connection or statement throws std::runtime_error.
 */
#include "test_backend.h"

#include <fstream>
#include <memory>
#include <stdexcept>

#include <libpq-fe.h>

namespace vendimo::test {
namespace {

std::map<std::string, std::string> readEnvFile(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("the test backend is not running (no " + path + ")");
    }
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        // A line splits at its first '=', so values may contain '='. Lines without one are
        // skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return values;
}

} // namespace

const TestBackend &TestBackend::get()
{
    // Static local initialization runs once. If the lambda throws, the next call tries again.
    static const TestBackend backend = [] {
        auto values = readEnvFile(VENDIMO_TEST_ENV_FILE);
        TestBackend b;
        // operator[] turns a missing key into an empty string rather than failing.
        b.url = values["VENDIMO_TEST_URL"];
        b.anonKey = values["VENDIMO_TEST_ANON_KEY"];
        b.serviceKey = values["VENDIMO_TEST_SERVICE_KEY"];
        b.dbUrl = values["VENDIMO_TEST_DB_URL"];
        b.jwtSecret = values["VENDIMO_TEST_JWT_SECRET"];
        b.outbox = values["VENDIMO_TEST_OUTBOX"];
        b.storageDir = values["VENDIMO_TEST_STORAGE_DIR"];
        b.serverBin = values["VENDIMO_TEST_SERVER_BIN"];
        b.serverLog = values["VENDIMO_TEST_SERVER_LOG"];
        return b;
    }();
    return backend;
}

std::vector<std::vector<std::optional<std::string>>> sql(const std::string &statement,
                                                         const std::vector<std::string> &params)
{
    // unique_ptr with PQfinish closes the connection on every exit path, the throws included.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(TestBackend::get().dbUrl.c_str()),
                                                      &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        throw std::runtime_error(PQerrorMessage(conn.get()));
    }
    // Discards server NOTICE messages, which libpq otherwise prints to stderr.
    PQsetNoticeProcessor(conn.get(), [](void *, const char *) {}, nullptr);
    std::vector<const char *> values;
    for (const auto &p : params) values.push_back(p.c_str());
    // Without parameters, PQexec may run several semicolon-separated statements and returns the
    // last one's result. PQexecParams accepts a single statement with text parameters.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        params.empty() ? PQexec(conn.get(), statement.c_str())
                       : PQexecParams(conn.get(), statement.c_str(), static_cast<int>(values.size()),
                                      nullptr, values.data(), nullptr, nullptr, 0),
        &PQclear);
    const auto status = PQresultStatus(result.get());
    // Statements without rows report COMMAND_OK and queries report TUPLES_OK. Any other status
    // throws with the server's message.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    }
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        auto &row = rows.emplace_back();
        for (int c = 0; c < PQnfields(result.get()); ++c) {
            // SQL NULL becomes nullopt, which stays distinct from an empty text value.
            if (PQgetisnull(result.get(), r, c)) row.emplace_back();
            else row.emplace_back(PQgetvalue(result.get(), r, c));
        }
    }
    return rows;
}

} // namespace vendimo::test
