/*
 * Tests a cache that remembers file digests by the file's identity, and the scope object that
 * lends such a cache to an engine. While an OperationDigests lives, the engine's Digests pointer
 * leads to a cache and verifyFile may answer from it without reading the file again. The fixture
 * writes one release file, and the tests then damage it with or without a visible change of its
 * identity, so the result of verifyFile shows whether the bytes were read.
 */
#include <launcher/digest.h>
#include <launcher/digestcache.h>

#include <launcher/platform/platform.h>

#include <tests/launcher/launcherfixture.h>
#include <tests/support/filetime.h>

namespace launcher {
namespace {

using test::writeFile;

platform::FileStatus identity(uint64_t device, uint64_t inode, int64_t size, int64_t modified)
{
    platform::FileStatus status;
    status.isRegular = true;
    status.device = device;
    status.inode = inode;
    status.size = size;
    status.modifiedNanos = modified;
    return status;
}

TEST(DigestCache, AnswersOnlyForTheSameFileSizeAndTime)
{
    DigestCache cache;
    cache.remember(identity(1, 2, 3, 4), "digest");
    EXPECT_EQ(cache.find(identity(1, 2, 3, 4)), "digest");
    // Each probe differs from the remembered status in exactly one field, so leaving any of the
    // four out of the comparison fails here.
    for(const platform::FileStatus& other :
        {identity(9, 2, 3, 4), identity(1, 9, 3, 4), identity(1, 2, 9, 4), identity(1, 2, 3, 9)})
        EXPECT_EQ(cache.find(other), std::nullopt);
}

// An engine on a fresh root holding one release file.
class OperationDigestsTest : public ::testing::Test
{
protected:
    OperationDigestsTest()
    {
        // Member initializers run before this body, so m_bytes already holds its text although it
        // is declared last.
        writeFile(m_root / "releases/r/data.bin", m_bytes);
        auto root = platform::RootDir::open(m_root.path().string());
        EXPECT_TRUE(root);
        m_engine.Root = std::move(*root);
    }

    // The 8 is the length of "release!" and has to follow m_bytes if that text changes.
    bool intact() const { return m_engine.verifyFile("releases/r", "data.bin", 8, hash(m_bytes)); }
    std::string path() const { return (m_root / "releases/r/data.bin").string(); }
    // Splits nanoseconds into whole seconds and the rest: 1500000000 becomes 1 second and
    // 500000000 nanoseconds.
    bool setModified(int64_t nanos) const
    {
        return ::test::setModificationTime(path(), nanos / 1000000000, nanos % 1000000000);
    }

    // Other bytes of the same length, the file keeping its modification time.
    void replaceKeepingTime()
    {
        // The status must be taken before the write, which moves the modification time.
        auto before = platform::statPath(path());
        ASSERT_TRUE(before);
        writeFile(path(), "DAMAGED!");
        ASSERT_TRUE(setModified(before->modifiedNanos));
    }

    test::TempDir m_root;
    Engine m_engine;
    std::string m_bytes = "release!";
};

TEST_F(OperationDigestsTest, ReadsAFileOncePerOperation)
{
    {
        OperationDigests digests(m_engine);
        ASSERT_TRUE(intact());
        // The same file as far as its identity tells: its digest is not taken again.
        replaceKeepingTime();
        EXPECT_TRUE(intact());
    }
    // The end of the scope takes the cache from the engine, so the next check reads the damaged
    // bytes and fails.
    EXPECT_EQ(m_engine.Digests, nullptr);
    EXPECT_FALSE(intact());
}

TEST_F(OperationDigestsTest, ReadsAgainAFileThatChanged)
{
    OperationDigests digests(m_engine);
    ASSERT_TRUE(intact());
    auto before = platform::statPath(path());
    ASSERT_TRUE(before);
    writeFile(path(), "DAMAGED!");
    // A later modification time even where the clock is coarse.
    ASSERT_TRUE(setModified(before->modifiedNanos + 1000000000));
    EXPECT_FALSE(intact());
}

TEST_F(OperationDigestsTest, AnInnerOperationKeepsTheOuterCache)
{
    OperationDigests outer(m_engine);
    DigestCache* cache = m_engine.Digests;
    {
        // The inner scope must neither replace the cache nor clear the pointer when it ends, or
        // the outer operation would lose its digests halfway.
        OperationDigests inner(m_engine);
        EXPECT_EQ(m_engine.Digests, cache);
    }
    EXPECT_EQ(m_engine.Digests, cache);
}

} // namespace
} // namespace launcher
