/*
 * Applies SQL migration files over a blocking libpq connection. migrate makes sure the bookkeeping
 * schema and table exist and takes a session advisory lock. It then reads the recorded name and
 * checksum pairs, and loads, hashes and checks every directory's files before applying any. Each
 * unapplied file runs together with the insert of its record in one transaction. The lock is
 * released on both success and failure, and success ends with a notify on the pgrst channel asking
 * it to reload its schema.
 */
#include "db/migrate.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <libpq-fe.h>
#include <openssl/sha.h>

namespace vendimo::db {
namespace {

struct ConnDeleter
{
    void operator()(PGconn *conn) const { PQfinish(conn); }
};
struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnDeleter>;
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

std::string sha256Hex(const std::string &text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(text.data()), text.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        // The high nibble is written before the low one, giving 64 lowercase hex characters.
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

std::string readFile(const std::filesystem::path &path)
{
    // Binary mode keeps the bytes unchanged, so the checksum does not depend on line-ending
    // translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Without parameters, PQexec is used, which runs every statement in a multi-statement text such as
// a migration file. With parameters, PQexecParams runs exactly one statement. A null result reads
// as a fatal status, so it throws too.
ResultPtr exec(PGconn *conn, const std::string &sql, const std::vector<std::string> &params = {})
{
    std::vector<const char *> values;
    for (const auto &p : params) values.push_back(p.c_str());
    ResultPtr result(params.empty() ? PQexec(conn, sql.c_str())
                                    : PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()),
                                                   nullptr, values.data(), nullptr, nullptr, 0));
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    }
    return result;
}

struct MigrationFile
{
    std::string name; // "<directory label>/<file name>"
    std::string text;
    std::string checksum;
};

// The .sql files of one directory, in name order.
std::vector<MigrationFile> filesOf(const std::string &label, const std::filesystem::path &directory)
{
    std::vector<std::filesystem::path> paths;
    // A missing directory yields no files rather than an error.
    if (std::filesystem::is_directory(directory)) {
        for (const auto &entry : std::filesystem::directory_iterator(directory)) {
            if (entry.is_regular_file() && entry.path().extension() == ".sql") {
                paths.push_back(entry.path());
            }
        }
    }
    // All paths share one directory, so sorting them orders the files by file name.
    std::sort(paths.begin(), paths.end());
    std::vector<MigrationFile> files;
    for (const auto &path : paths) {
        auto text = readFile(path);
        auto checksum = sha256Hex(text);
        // The label prefix keeps files with the same name in different directories as separate
        // records.
        files.push_back({label + "/" + path.filename().string(), std::move(text), std::move(checksum)});
    }
    return files;
}

// Checksums of every applied file, by name.
std::map<std::string, std::string> appliedFiles(PGconn *conn)
{
    std::map<std::string, std::string> applied;
    auto rows = exec(conn, "select name, checksum from vendimo_migrations.applied");
    for (int i = 0; i < PQntuples(rows.get()); ++i) {
        applied.emplace(PQgetvalue(rows.get(), i, 0), PQgetvalue(rows.get(), i, 1));
    }
    return applied;
}

// Refuses the run before anything is applied when an applied file changed, or when a new file
// sorts before the newest applied file of its directory: a fresh database would run that file
// earlier than the existing ones did, so the two would no longer be built by the same steps.
void checkOrder(const std::vector<MigrationFile> &files,
                const std::map<std::string, std::string> &applied)
{
    const MigrationFile *newestApplied = nullptr;
    for (const auto &file : files) {
        if (const auto it = applied.find(file.name); it != applied.end()) {
            if (it->second != file.checksum) {
                throw std::runtime_error(file.name + " was changed after it was applied; "
                                                     "write a new migration instead");
            }
            // Because files are sorted, the last applied file seen is the newest one.
            newestApplied = &file;
        }
    }
    for (const auto &file : files) {
        // For example, with 001_a and 003_c applied, a new 002_b is refused and a new 004_d
        // passes.
        if (newestApplied && file.name < newestApplied->name && !applied.contains(file.name)) {
            throw std::runtime_error(file.name + " sorts before " + newestApplied->name
                                     + ", which is already applied; "
                                       "give the new migration a name that sorts last");
        }
    }
}

} // namespace

MigrationReport migrate(const std::string &conninfo,
                        const std::vector<std::pair<std::string, std::filesystem::path>> &directories)
{
    // Blocks until connected or failed.
    ConnPtr conn(PQconnectdb(conninfo.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        throw std::runtime_error(std::string("cannot connect to the database: ") + PQerrorMessage(conn.get()));
    }
    // Discards server notices, such as those from the "if not exists" statements, so they are not
    // printed.
    PQsetNoticeProcessor(conn.get(), [](void *, const char *) {}, nullptr);
    exec(conn.get(), "set client_min_messages = warning");
    exec(conn.get(), "create schema if not exists vendimo_migrations");
    exec(conn.get(), "create table if not exists vendimo_migrations.applied ("
                     " name text primary key, checksum text not null,"
                     " applied_at timestamptz not null default now())");
    // Two migrating processes must not interleave.
    exec(conn.get(), "select pg_advisory_lock(hashtext('vendimo_migrations'))");

    MigrationReport report;
    try {
        // The recorded files are read after the lock is taken, so they include whatever another
        // migrating process finished.
        const auto applied = appliedFiles(conn.get());
        std::vector<std::vector<MigrationFile>> plan;
        for (const auto &[label, directory] : directories) {
            plan.push_back(filesOf(label, directory));
            // Every directory is checked before the applying loop starts, so a refusal leaves the
            // database untouched.
            checkOrder(plan.back(), applied);
        }
        for (const auto &files : plan) {
            for (const auto &file : files) {
                if (applied.contains(file.name)) {
                    report.skipped.push_back(file.name);
                    continue;
                }
                exec(conn.get(), "begin");
                try {
                    exec(conn.get(), file.text);
                    exec(conn.get(), "insert into vendimo_migrations.applied (name, checksum) values ($1, $2)",
                         {file.name, file.checksum});
                    exec(conn.get(), "commit");
                } catch (const std::exception &e) {
                    // The rollback's result is cleared unchecked so the file's own error is what
                    // gets thrown.
                    PQclear(PQexec(conn.get(), "rollback"));
                    throw std::runtime_error(file.name + ": " + e.what());
                }
                report.applied.push_back(file.name);
            }
        }
    } catch (...) {
        // Unlocks without exec's throw so that the original exception is the one that propagates.
        PQclear(PQexec(conn.get(), "select pg_advisory_unlock(hashtext('vendimo_migrations'))"));
        throw;
    }
    exec(conn.get(), "select pg_advisory_unlock(hashtext('vendimo_migrations'))");
    exec(conn.get(), "notify pgrst, 'reload schema'");
    return report;
}

} // namespace vendimo::db
