// The file store: bytes under their version, published only when asked, never outside the root.
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "storage/file_store.h"

namespace {

namespace fs = std::filesystem;
using vendimo::storage::FileStore;

class FileStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The directory name carries the process id and the test name, so concurrent runs and
        // tests each get their own. remove_all clears anything left by a run that never reached
        // TearDown.
        m_root = fs::temp_directory_path()
                 / ("vendimo-store-" + std::to_string(::getpid()) + "-"
                    + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        // The store's root is a subdirectory, which leaves m_root itself as a place outside that
        // root.
        fs::create_directories(m_root / "root");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Lists every regular file under m_root, whether inside the store root or not; empty
    // directories left behind are not counted.
    std::vector<fs::path> files() const
    {
        std::vector<fs::path> out;
        for (const auto &entry : fs::recursive_directory_iterator(m_root)) {
            if (entry.is_regular_file()) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    fs::path m_root;
};

TEST_F(FileStoreTest, bytesBecomeReadableOnlyWhenPublished)
{
    const FileStore store(m_root / "root");
    // The length 7 is given so the leading NUL is kept; the bytes also include 0xff.
    const std::string bytes("\x00\x01jpeg\xff", 7);
    auto prepared = store.prepare(bytes);
    ASSERT_TRUE(prepared);
    // An MD5 digest is 16 bytes, so 32 hex digits.
    EXPECT_EQ(prepared->md5Hex.size(), 32u);
    // Prepared bytes cannot be read under their version until they are published.
    EXPECT_EQ(store.read(prepared->version), std::nullopt);
    ASSERT_TRUE(store.publish(*prepared));
    store.syncPublished(prepared->version);
    EXPECT_EQ(store.read(prepared->version), bytes);
    // After publishing, the temporary file no longer exists.
    EXPECT_FALSE(fs::exists(prepared->temporary));

    store.remove(prepared->version);
    EXPECT_EQ(store.read(prepared->version), std::nullopt);
    // After remove, no file of any kind is left under m_root.
    EXPECT_TRUE(files().empty());
}

TEST_F(FileStoreTest, discardedBytesLeaveNothingBehind)
{
    const FileStore store(m_root / "root");
    auto prepared = store.prepare("abc");
    ASSERT_TRUE(prepared);
    // Discarding a prepared version must delete its temporary file.
    store.discard(*prepared);
    EXPECT_TRUE(files().empty());
}

TEST_F(FileStoreTest, versionsThatAreNotItsOwnUuidsAddressNothing)
{
    // A file just outside the root, which a path-like version would reach.
    std::ofstream(m_root / "secret") << "outside";
    const FileStore store(m_root / "root");
    // The versions are traversal paths, an absolute path, an empty string, a bare name, an id
    // grouped 12-4-4-4-12 and an uppercase one. Each read must find nothing, and no remove may
    // delete "secret", which is checked after the loop.
    for (const std::string version :
         {"../../secret", "../secret", "/etc/passwd", "", "secret",
          "0123456789ab-cdef-0123-4567-89abcdef0123", "01234567-89AB-4DEF-8123-456789ABCDEF"}) {
        EXPECT_EQ(store.read(version), std::nullopt) << version;
        store.remove(version);
    }
    EXPECT_TRUE(fs::exists(m_root / "secret"));
}

TEST_F(FileStoreTest, sweepRemovesOnlyStaleTemporaryFiles)
{
    const FileStore store(m_root / "root");
    auto stale = store.prepare("old");
    auto fresh = store.prepare("new");
    ASSERT_TRUE(stale && fresh);
    // The stale file is dated 2 hours back, past the 1-hour age given to the sweep, while the
    // fresh one was just written.
    fs::last_write_time(stale->temporary, fs::file_time_type::clock::now() - std::chrono::hours(2));
    store.sweepTemporary(std::chrono::hours(1));
    EXPECT_FALSE(fs::exists(stale->temporary));
    EXPECT_TRUE(fs::exists(fresh->temporary));
}

TEST(FileStore, withoutARootStoresNothing)
{
    // An empty path leaves the store unconfigured, and prepare then gives nothing.
    const FileStore store{fs::path()};
    EXPECT_FALSE(store.configured());
    EXPECT_FALSE(store.prepare("abc"));
}

} // namespace
