/*
 * Checks how FileStream reads and writes typed values, in two modes: straight through a file
 * handle, and in memory after readAllToMemory. In memory mode, written bytes collect in a buffer
 * and reach the file at flush, so the same failure can show up at a different call than in file
 * mode. Tests that touch files use FileStreamTest, which mounts a temporary folder through
 * ResourceManager; the others build a stream over a string. A failed operation throws
 * stdext::exception, and many tests check the message and that the position has not moved.
 */
#include <framework/core/binarytree.h>
#include <framework/core/filestream.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>

#include <tests/support/posixonly.h>
#include <tests/support/tempdir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <tests/support/bytes.h>

using testing::HasSubstr;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

using test::bytes;

// One value of every typed write, followed by a string, node markers and raw bytes.
const std::string kTypedBytes = bytes({
    0x01,                                           // addU8
    0x02, 0x03,                                     // addU16
    0x04, 0x05, 0x06, 0x07,                         // addU32
    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, // addU64
    0xFE,                                           // add8(-2)
    0xFD, 0xFF,                                     // add16(-3)
    0xFC, 0xFF, 0xFF, 0xFF,                         // add32(-4)
    0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // add64(-5)
    0x02, 0x00, 'a',  'b',                          // addString("ab")
    0xFE, 0xFE, 0xFF,                               // startNode(0xFE), endNode: never escaped
    0x00, 0x10,                                     // write
});

// A virtual file system over a fresh temporary directory, which is also the write directory.
class FileStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_resources.init(nullptr);
        ASSERT_TRUE(m_resources.setWriteDir(m_dir.dir()));
    }
    void TearDown() override { m_resources.terminate(); }

    // Declared before the resource manager and so destroyed after it: the folder is still there
    // while the file system is in use.
    test::TempDir m_dir;
    ResourceManager m_resources;
};

enum class Mode { File, Memory };

// Each test of this suite runs once per mode. Where memory() is true, the test calls
// readAllToMemory first, which works on a newly created, empty file too.
class FileStreamModeTest : public FileStreamTest, public testing::WithParamInterface<Mode>
{
protected:
    bool memory() const { return GetParam() == Mode::Memory; }
};

TEST_P(FileStreamModeTest, TypedWritesAreLittleEndian)
{
    FileStreamPtr out = m_resources.createFile("out.bin");
    if(memory())
        out->readAllToMemory();
    out->addU8(0x01);
    out->addU16(0x0302);
    out->addU32(0x07060504);
    out->addU64(0x0F0E0D0C0B0A0908ULL);
    out->add8(-2);
    out->add16(-3);
    out->add32(-4);
    out->add64(-5);
    out->addString("ab");
    out->startNode(0xFE);
    out->endNode();
    // The length is passed because the literal starts with a zero byte.
    out->write("\x00\x10", 2);
    // The fields add up to 39 bytes; a string costs its length plus two for the length field.
    EXPECT_EQ(out->tell(), kTypedBytes.size());
    // Close alone is not enough in memory mode, where bytes that were not flushed are dropped.
    out->flush();
    out->close();

    EXPECT_EQ(m_dir.read("out.bin"), kTypedBytes);
}

TEST_P(FileStreamModeTest, TypedReadsAreLittleEndianAndStopAtTheEnd)
{
    m_dir.write("in.bin", kTypedBytes);
    FileStreamPtr in = m_resources.openFile("in.bin");
    if(memory())
        in->readAllToMemory();
    EXPECT_EQ(in->name(), "/in.bin");
    EXPECT_EQ(in->size(), kTypedBytes.size());
    EXPECT_EQ(in->getU8(), 0x01);
    EXPECT_EQ(in->getU16(), 0x0302);
    EXPECT_EQ(in->getU32(), 0x07060504u);
    EXPECT_EQ(in->getU64(), 0x0F0E0D0C0B0A0908ULL);
    EXPECT_EQ(in->get8(), -2);
    EXPECT_EQ(in->get16(), -3);
    EXPECT_EQ(in->get32(), -4);
    EXPECT_EQ(in->get64(), -5);
    EXPECT_EQ(in->getString(), "ab");
    // 34 of the 39 bytes are read. What remains is the three node markers, which skip passes over,
    // and the two raw bytes.
    EXPECT_EQ(in->tell(), kTypedBytes.size() - 5);
    in->skip(3);
    char raw[2] = {};
    EXPECT_EQ(in->read(raw, 1, 2), 2u);
    EXPECT_EQ(raw[1], 0x10);
    EXPECT_TRUE(in->eof());

    // A memory-mode read past the end names only the failure; a file read adds the file system's text.
    const std::string failure = "in file '/in.bin': read failed";
    if(memory())
        EXPECT_THAT([&] { in->getU8(); }, ThrowsMessage<stdext::exception>(StrEq(failure)));
    else
        EXPECT_THAT([&] { in->getU32(); }, ThrowsMessage<stdext::exception>(StartsWith(failure + ": ")));
    // One byte is left, half of a string's length field.
    in->seek(kTypedBytes.size() - 1);
    EXPECT_THROW(in->getString(), stdext::exception);
}

TEST_P(FileStreamModeTest, ShortWritesFail)
{
    ZX_POSIX_ONLY("a full disk is made with a file size limit");
    FileStreamPtr out = m_resources.createFile("short.bin");
    if(memory())
        out->readAllToMemory();
    out->addU16(1);
    // The two bytes written before fill the file to its limit, so the next four cannot be stored.
    // File mode notices this in addU32, while memory mode accepts the value and fails at flush.
    test::FileSizeLimit limit(2); // as on a full disk
    if(memory()) {
        out->addU32(2);
        EXPECT_THAT([&] { out->flush(); },
                    ThrowsMessage<stdext::exception>(StartsWith("in file 'short.bin': flush write failed: ")));
    } else {
        EXPECT_THAT([&] { out->addU32(2); },
                    ThrowsMessage<stdext::exception>(StartsWith("in file 'short.bin': write failed: ")));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FileStreamModeTest, testing::Values(Mode::File, Mode::Memory),
                         [](const auto& info) { return info.param == Mode::File ? "File" : "Memory"; });

TEST(FileStreamMemoryTest, ReadsAndSeeksStayInsideTheBuffer)
{
    FileStreamPtr stream(new FileStream("mem", bytes({0x01, 0x02, 0x03})));
    stream->seek(2);
    EXPECT_THAT([&] { stream->getU16(); }, ThrowsMessage<stdext::exception>(StrEq("in file 'mem': read failed")));
    // Two bytes were asked for with one left. The failed read must not use up that byte, so it can
    // still be read on its own.
    EXPECT_EQ(stream->tell(), 2u);
    EXPECT_EQ(stream->getU8(), 0x03);

    // The end itself is a valid position; one past it is not. Going back 4 from 3 would land
    // before the start and fails too.
    stream->seek(3);
    EXPECT_THAT([&] { stream->seek(4); }, ThrowsMessage<stdext::exception>(StrEq("in file 'mem': seek failed")));
    EXPECT_THROW(stream->skip(-4), stdext::exception);
    EXPECT_EQ(stream->tell(), 3u);
}

TEST(FileStreamMemoryTest, ReadCopiesOnlyWholeItems)
{
    FileStreamPtr stream(new FileStream("mem", std::string(14, '\x07')));
    stream->seek(4);
    uint32 items[3] = {};
    // From position 4 there are 10 bytes left, which make two whole items of 4. The result counts
    // items, not bytes, the position stops at 12, and the last two bytes are neither copied nor
    // skipped.
    EXPECT_EQ(stream->read(items, 4, 3), 2u);
    EXPECT_EQ(stream->tell(), 12u);
    EXPECT_EQ(items[1], 0x07070707u);
    EXPECT_EQ(items[2], 0u);
}

TEST(FileStreamMemoryTest, StringLengths)
{
    FileStreamPtr empty(new FileStream("mem", bytes({0x00, 0x00, 0x41})));
    EXPECT_EQ(empty->getString(), "");
    EXPECT_EQ(empty->tell(), 2u);

    // The 8192 bytes are really there, so it is the length limit that fails and not a lack of
    // data. One less, 0x1FFF or 8191, is still accepted.
    std::string big = bytes({0x00, 0x20}) + std::string(8192, 'x'); // a length of 8192
    FileStreamPtr tooBig(new FileStream("mem", big));
    EXPECT_THAT([&] { tooBig->getString(); },
                ThrowsMessage<stdext::exception>(StrEq("in file 'mem': read failed because string is too big")));

    std::string longest = bytes({0xFF, 0x1F}) + std::string(8191, 'y');
    FileStreamPtr fits(new FileStream("mem", longest));
    EXPECT_EQ(fits->getString(), std::string(8191, 'y'));

    // The length says 3 but two characters follow, which must fail and not return a shortened
    // text.
    FileStreamPtr cut(new FileStream("mem", bytes({0x03, 0x00, 'a', 'b'})));
    EXPECT_THAT([&] { cut->getString(); }, ThrowsMessage<stdext::exception>(StrEq("in file 'mem': read failed")));
}

TEST(FileStreamMemoryTest, GetBinaryTreeRequiresANodeStart)
{
    FileStreamPtr stream(new FileStream("mem", bytes({0x41, 0xFE, 0xFF})));
    EXPECT_THAT([&] { stream->getBinaryTree(); },
                ThrowsMessage<stdext::exception>(StrEq("failed to read node start (getBinaryTree): 65")));
    // The failed call used up the 0x41, whose value 65 is in the message, so this one starts at
    // 0xFE. The 0xFF right behind it closes the node, which therefore has no children.
    BinaryTreePtr node = stream->getBinaryTree();
    EXPECT_TRUE(node->getChildren().empty());
}

TEST_F(FileStreamTest, ReadAllToMemoryKeepsTheFilePosition)
{
    std::string content;
    for(int i = 0; i < 20; ++i)
        content.push_back(static_cast<char>(i + 1));
    m_dir.write("data.bin", content);
    FileStreamPtr in = m_resources.openFile("/data.bin");
    char skipped[10];
    ASSERT_EQ(in->read(skipped, 1, 10), 10u);
    in->readAllToMemory();
    // The whole file is loaded, not just the rest after the position, so the size is 20. The byte
    // at position 10 has the value 11, because the content starts at 1.
    EXPECT_EQ(in->tell(), 10u);
    EXPECT_EQ(in->getU8(), 11);
    EXPECT_EQ(in->size(), 20u);
}

TEST_F(FileStreamTest, ReadAllToMemoryFailsWithoutTheWholeFile)
{
    // A directory opens but cannot be read: the stream must not turn it into zeros.
    m_dir.makeDir("folder");
    FileStreamPtr in;
    try {
        in = m_resources.openFile("/folder");
    } catch(const stdext::exception&) {
        GTEST_SKIP() << "the file system refuses to open a directory";
    }
    EXPECT_THAT([&] { in->readAllToMemory(); },
                ThrowsMessage<stdext::exception>(StartsWith("in file '/folder': unable to read file data")));
    // After the failed load the stream must not hand out made-up bytes either.
    EXPECT_THROW(in->getU8(), stdext::exception);
}

TEST_F(FileStreamTest, MemoryWritesCanBePatchedBeforeFlush)
{
    FileStreamPtr out = m_resources.createFile("patch.bin");
    out->readAllToMemory();
    out->write("ABCDEFGH", 8);
    out->seek(2);
    // Writing in the middle replaces bytes and inserts none: 0x2A2B goes out as 2B 2A over "CD",
    // and the size stays 8.
    out->addU16(0x2A2B);
    EXPECT_EQ(out->size(), 8u);
    out->seek(out->size());
    out->flush();
    out->close();
    // The literal is in two parts because the E and F would otherwise be read as further hex
    // digits of the escape.
    EXPECT_EQ(m_dir.read("patch.bin"), "AB\x2B\x2A"
                                       "EFGH");
}

TEST_F(FileStreamTest, MemoryWritesGrowPastTheInitialCapacity)
{
    FileStreamPtr out = m_resources.createFile("big.bin");
    out->readAllToMemory();
    std::string expected;
    for(uint32 i = 0; i < 1000; ++i) {
        out->addU32(i);
        // The values stay below 1000, so the two upper bytes are zero. For example 999 is 0x03E7
        // and gives E7 03 00 00.
        expected += bytes({static_cast<int>(i & 0xFF), static_cast<int>(i >> 8), 0, 0});
    }
    out->flush();
    out->close();
    EXPECT_EQ(m_dir.read("big.bin"), expected);
}

TEST_F(FileStreamTest, FlushOfAReadOnlyStreamFails)
{
    m_dir.write("ro.txt", "x");
    FileStreamPtr in = m_resources.openFile("/ro.txt");
    EXPECT_THAT([&] { in->flush(); },
                ThrowsMessage<stdext::exception>(StrEq("in file '/ro.txt': filestream is not writeable")));
}

TEST_F(FileStreamTest, AddStringRefusesTextsLongerThanTheLengthField)
{
    FileStreamPtr out = m_resources.createFile("long.bin");
    out->readAllToMemory();
    out->addString(std::string(65535, 'a'));
    EXPECT_EQ(out->size(), 65537u);
    // 65535 is the most a 16-bit length can say. The longer text is refused before its length
    // field is written, so the size stays at 2 + 65535.
    EXPECT_THAT([&] { out->addString(std::string(65536, 'a')); },
                ThrowsMessage<stdext::exception>(HasSubstr("too long string")));
    EXPECT_EQ(out->size(), 65537u);
}

TEST_F(FileStreamTest, ClosedStreamsRefuseEveryReadWriteSeekAndFlush)
{
    m_dir.write("c.txt", "abc");
    FileStreamPtr memoryRead = m_resources.openFile("/c.txt");
    memoryRead->readAllToMemory();
    FileStreamPtr memoryWrite = m_resources.createFile("m.bin");
    memoryWrite->readAllToMemory();
    memoryWrite->addU8(1);
    // Covers the four kinds of stream: reading and writing, each through the file and in memory.
    const FileStreamPtr streams[] = {m_resources.openFile("/c.txt"), m_resources.createFile("f.bin"), memoryRead,
                                     memoryWrite};
    for(const FileStreamPtr& stream : streams) {
        stream->close();
        // The file names differ between the streams, so just the end of the message is compared.
        // This also makes sure that no file system text follows it.
        auto fails = [&](const std::function<void()>& operation, const std::string& message) {
            EXPECT_THAT(operation, ThrowsMessage<stdext::exception>(testing::EndsWith("': " + message)));
        };
        char byte = 0;
        fails([&] { stream->getU8(); }, "read failed");
        fails([&] { stream->getString(); }, "read failed");
        fails([&] { stream->read(&byte, 1, 1); }, "read failed");
        fails([&] { stream->addU32(1); }, "write failed");
        fails([&] { stream->write("x", 1); }, "write failed");
        fails([&] { stream->seek(0); }, "seek failed");
        // Moving by nothing fails too: a closed stream is refused before the position is looked
        // at.
        fails([&] { stream->skip(0); }, "seek failed");
        // The read streams give this message as well, not the one about being not writeable, so
        // being closed is checked first.
        fails([&] { stream->flush(); }, "flush failed");
        stream->close(); // closing twice does nothing
    }
    // Bytes collected in memory and never flushed stay out of the file.
    EXPECT_EQ(m_dir.read("m.bin"), "");
}

// A destructor that throws would end the program, so the failed close is logged. The log goes to
// standard output, but EXPECT_EXIT compares standard error, so the child captures the one and
// prints it to the other. Exit code 2 marks a setup that did not work.
TEST_F(FileStreamTest, DestructorLogsAFailedCloseInsteadOfThrowing)
{
    if(!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", m_dir.path() / "full");
    // In a child: the file system keeps a handle whose close failed, so it could not shut down.
    EXPECT_EXIT(
        {
            PHYSFS_File* file = PHYSFS_openWrite("full");
            // Buffered, the write succeeds and the close has to flush it to the full device.
            if(!file || !PHYSFS_setBuffer(file, 64))
                std::_Exit(2);
            testing::internal::CaptureStdout();
            {
                FileStreamPtr out(new FileStream("full", file, true));
                out->addU8(1);
            }
            std::fputs(testing::internal::GetCapturedStdout().c_str(), stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "ERROR: in file 'full': close failed: ");
}

TEST_F(FileStreamTest, StreamsOutliveTheFileSystem)
{
    m_dir.write("late.txt", "abc");
    FileStreamPtr in = m_resources.openFile("/late.txt");
    // Shutting down the file system closes its handles, so the stream must not close its own again
    // when it is destroyed.
    m_resources.terminate();
    in.reset(); // the handle went with the file system: nothing to close
    // TearDown terminates the file system once more, so it has to be running again by then.
    m_resources.init(nullptr);
}

} // namespace
