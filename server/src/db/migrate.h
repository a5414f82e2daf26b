#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vendimo::db {

struct MigrationReport
{
    std::vector<std::string> applied; // files applied by this run, in order
    std::vector<std::string> skipped; // files recorded by an earlier run
};

// Applies the .sql files of each directory in name order, each once and in a transaction of its
// own, recording every file (with a checksum) in vendimo_migrations.applied. A file changed after
// it was applied is an error: migrations only move forward. So is a new file that sorts before
// the newest applied file of its directory; both are found before anything is applied. Throws std::runtime_error with the
// file name and the database's message on failure; the failed file leaves nothing behind.
MigrationReport migrate(const std::string &conninfo,
                        const std::vector<std::pair<std::string, std::filesystem::path>> &directories);

} // namespace vendimo::db
