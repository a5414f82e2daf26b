#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vendimo::storage {

// A random version-4 UUID in its canonical text form.
std::string randomUuid();

// The bytes of stored objects, one file per version: <root>/objects/<2 hex>/<version uuid>.
// Object names never reach the file system: the database maps a name to its version, and a
// version is a UUID this server generated and checks again before every use, so no request can
// address a path outside the root. New bytes go to <root>/tmp first and are moved into place
// only once their metadata row is written. Every call blocks: run them on the blocking pool
// (publish, a single rename, is the exception).
class FileStore
{
public:
    explicit FileStore(std::filesystem::path root);

    bool configured() const { return !m_root.empty(); }

    // Bytes written to a temporary file and flushed to disk, under a fresh version.
    struct Prepared
    {
        std::string version;
        std::filesystem::path temporary;
        std::string md5Hex;
    };

    std::optional<Prepared> prepare(std::string_view bytes) const;
    // Moves prepared bytes to their version's place. From then on they can be read.
    bool publish(const Prepared &prepared) const;
    // Flushes the directory entry publish made, so a committed object survives a power cut.
    void syncPublished(std::string_view version) const;
    // Removes prepared bytes that will not be published.
    void discard(const Prepared &prepared) const;

    // Nothing when the version is malformed or its file is missing.
    std::optional<std::string> read(std::string_view version) const;
    void remove(std::string_view version) const;

    // Removes temporary files older than `age`: left by a crash, they belong to no object.
    void sweepTemporary(std::chrono::seconds age) const;

private:
    std::optional<std::filesystem::path> versionPath(std::string_view version) const;

    std::filesystem::path m_root;
};

} // namespace vendimo::storage
