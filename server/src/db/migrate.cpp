#include "db/migrate.h"

#include <algorithm>
#include <fstream>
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
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

} // namespace

MigrationReport migrate(const std::string &conninfo,
                        const std::vector<std::pair<std::string, std::filesystem::path>> &directories)
{
    ConnPtr conn(PQconnectdb(conninfo.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        throw std::runtime_error(std::string("cannot connect to the database: ") + PQerrorMessage(conn.get()));
    }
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
        for (const auto &[label, directory] : directories) {
            std::vector<std::filesystem::path> files;
            if (std::filesystem::is_directory(directory)) {
                for (const auto &entry : std::filesystem::directory_iterator(directory)) {
                    if (entry.is_regular_file() && entry.path().extension() == ".sql") {
                        files.push_back(entry.path());
                    }
                }
            }
            std::sort(files.begin(), files.end());
            for (const auto &file : files) {
                const std::string name = label + "/" + file.filename().string();
                const std::string text = readFile(file);
                const std::string checksum = sha256Hex(text);
                auto known = exec(conn.get(), "select checksum from vendimo_migrations.applied where name = $1",
                                  {name});
                if (PQntuples(known.get()) == 1) {
                    if (checksum != PQgetvalue(known.get(), 0, 0)) {
                        throw std::runtime_error(name + " was changed after it was applied; "
                                                        "write a new migration instead");
                    }
                    report.skipped.push_back(name);
                    continue;
                }
                exec(conn.get(), "begin");
                try {
                    exec(conn.get(), text);
                    exec(conn.get(), "insert into vendimo_migrations.applied (name, checksum) values ($1, $2)",
                         {name, checksum});
                    exec(conn.get(), "commit");
                } catch (const std::exception &e) {
                    PQclear(PQexec(conn.get(), "rollback"));
                    throw std::runtime_error(name + ": " + e.what());
                }
                report.applied.push_back(name);
            }
        }
    } catch (...) {
        PQclear(PQexec(conn.get(), "select pg_advisory_unlock(hashtext('vendimo_migrations'))"));
        throw;
    }
    exec(conn.get(), "select pg_advisory_unlock(hashtext('vendimo_migrations'))");
    exec(conn.get(), "notify pgrst, 'reload schema'");
    return report;
}

} // namespace vendimo::db
