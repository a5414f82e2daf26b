/*
 * Stores object bytes as one file per version under a root directory, using POSIX calls for the
 * files and OpenSSL for random bytes and MD5. A write happens in two steps. prepare picks a random
 * version, writes and fsyncs the bytes to tmp/<version>.part, and returns that path with the MD5.
 * publish then renames the file into objects/<two chars>/<version>, and syncPublished fsyncs that
 * directory afterwards; discard unlinks a temporary file that will not be published. Every path
 * built from a version goes through versionPath, which requires a configured root and lower-case
 * UUID text. Failures are logged and returned as false or nullopt; only a lack of random bytes
 * throws.
 */
#include "storage/file_store.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "log/logger.h"

namespace vendimo::storage {
namespace {

namespace fs = std::filesystem;

void logFailure(const char *event, const std::string &detail)
{
    log::error(event, {{"error", detail}});
}

// Reads errno when it is called, so it must run before any other call can change errno.
std::string errnoText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Lower case only, unlike jwt::isUuid: versions are names this server made, and one file must
// have one spelling.
bool isLowerCaseUuid(std::string_view text)
{
    // Canonical 8-4-4-4-12 form: 36 characters, hyphens at positions 8, 13, 18 and 23, and
    // lower-case hex everywhere else.
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string hex(const unsigned char *bytes, std::size_t size)
{
    // Two digits per byte, high nibble first, so the byte 0x4f becomes "4f".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

std::string md5Hex(std::string_view bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // length receives the digest size, which is 16 for MD5, so the result is 32 hex digits.
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return hex(digest.data(), length);
}

bool writeAll(int fd, std::string_view bytes)
{
    // write may accept fewer bytes than asked. The loop moves past what was written and retries
    // after EINTR; any other error returns false with errno still set.
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncDirectory(const fs::path &directory)
{
    // Open and fsync errors are ignored, so the sync is only a best effort.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::string randomUuid()
{
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a UUID");
    }
    // Sets the version nibble to 4 and the variant bits to 10, as the RFC 4122 version-4 layout
    // requires.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    const auto text = hex(bytes.data(), bytes.size());
    // The 32 hex digits are split 8-4-4-4-12.
    return text.substr(0, 8) + "-" + text.substr(8, 4) + "-" + text.substr(12, 4) + "-"
           + text.substr(16, 4) + "-" + text.substr(20);
}

FileStore::FileStore(fs::path root)
    : m_root(std::move(root))
{}

std::optional<fs::path> FileStore::versionPath(std::string_view version) const
{
    if (!configured() || !isLowerCaseUuid(version)) {
        return std::nullopt;
    }
    // The first two characters spread files over subdirectories: a version starting "3f" lives in
    // objects/3f/.
    return m_root / "objects" / std::string(version.substr(0, 2)) / std::string(version);
}

std::optional<FileStore::Prepared> FileStore::prepare(std::string_view bytes) const
{
    if (!configured()) {
        return std::nullopt;
    }
    Prepared prepared;
    prepared.version = randomUuid();
    prepared.md5Hex = md5Hex(bytes);
    const auto directory = m_root / "tmp";
    std::error_code ec;
    // Errors here are ignored; if the directory is missing, the open below fails and reports it.
    fs::create_directories(directory, ec);
    prepared.temporary = directory / (prepared.version + ".part");
    // O_EXCL makes the open fail rather than reuse a file that already has this name.
    const int fd
        = ::open(prepared.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) {
        logFailure("storage.write_failed", errnoText("open"));
        return std::nullopt;
    }
    // The bytes are fsynced before publish can make them readable.
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is captured now because close could overwrite it.
    const auto failure = ok ? std::string() : errnoText("write");
    // Any failure of the write, the fsync or the close removes the temporary file and returns
    // nothing.
    if (::close(fd) != 0 || !ok) {
        logFailure("storage.write_failed", ok ? errnoText("close") : failure);
        ::unlink(prepared.temporary.c_str());
        return std::nullopt;
    }
    return prepared;
}

bool FileStore::publish(const Prepared &prepared) const
{
    const auto target = versionPath(prepared.version);
    if (!target) {
        return false;
    }
    std::error_code ec;
    // Errors are ignored here; if the fan-out directory is missing, the rename below fails and is
    // logged.
    fs::create_directories(target->parent_path(), ec);
    // The rename happens in one step: a reader sees either no file or all of its bytes.
    if (::rename(prepared.temporary.c_str(), target->c_str()) != 0) {
        logFailure("storage.publish_failed", errnoText("rename"));
        return false;
    }
    return true;
}

void FileStore::syncPublished(std::string_view version) const
{
    // A malformed version syncs nothing.
    if (const auto target = versionPath(version)) {
        syncDirectory(target->parent_path());
    }
}

void FileStore::discard(const Prepared &prepared) const
{
    ::unlink(prepared.temporary.c_str());
}

std::optional<std::string> FileStore::read(std::string_view version) const
{
    const auto path = versionPath(version);
    if (!path) {
        return std::nullopt;
    }
    // O_NOFOLLOW refuses a symbolic link at the final component. A missing file (ENOENT) is an
    // ordinary miss and is not logged.
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) {
            logFailure("storage.read_failed", errnoText("open"));
        }
        return std::nullopt;
    }
    struct stat info
    {
    };
    std::optional<std::string> bytes;
    // Only regular files are read, sized by fstat. Anything else returns nothing without a log
    // entry.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string buffer(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        while (done < buffer.size()) {
            const auto n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // End of file before the size fstat reported leaves done short, so the read is logged
            // as short and returns nothing.
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (done == buffer.size()) {
            bytes = std::move(buffer);
        } else {
            logFailure("storage.read_failed", "short read");
        }
    }
    ::close(fd);
    return bytes;
}

void FileStore::remove(std::string_view version) const
{
    if (const auto path = versionPath(version)) {
        // A file that is already gone counts as removed.
        if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
            logFailure("storage.remove_failed", errnoText("unlink"));
        }
    }
}

void FileStore::sweepTemporary(std::chrono::seconds age) const
{
    if (!configured()) {
        return;
    }
    std::error_code ec;
    // With an age of 3600 seconds, .part files untouched for more than an hour are removed.
    const auto limit = fs::file_time_type::clock::now() - age;
    // An iteration error, including a missing tmp directory, ends the sweep. An error on one entry
    // skips only that entry.
    for (fs::directory_iterator it(m_root / "tmp", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // The entryError check after last_write_time matters: on error that call returns the
        // earliest time, which would pass the age test.
        if (it->is_regular_file(entryError) && it->path().extension() == ".part"
            && it->last_write_time(entryError) < limit && !entryError) {
            fs::remove(it->path(), entryError);
        }
    }
}

} // namespace vendimo::storage
