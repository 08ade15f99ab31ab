/*
 * Checks that FileStreamCursor reads the same values from a FileStream left on disk and from one
 * read into memory, and that a read past the end fails. Each test runs once per Mode: the fixture
 * writes kBytes to a temporary folder, opens the file through a ResourceManager and takes one
 * byte, so a cursor starts at offset 1.
 */
#include <framework/core/filestream.h>
#include <framework/core/filestreamcursor.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>

#include <tests/support/bytes.h>
#include <tests/support/tempdir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// 19 bytes in all, numbers low byte first: 0x02, 0x03 reads as 0x0302. A string is its 16-bit
// length, then its characters.
const std::string kBytes = test::bytes({
    0xAA,                   // skipped by the stream before the cursor starts
    0x01,                   // getU8
    0x02, 0x03,             // getU16
    0x04, 0x05, 0x06, 0x07, // getU32
    0xFE,                   // get8(-2)
    0xFC, 0xFF, 0xFF, 0xFF, // get32(-4)
    0x02, 0x00, 'a',  'b',  // getString("ab")
    0x09, 0x0A,             // two bytes: a getU32 here must fail
});

enum class Mode { File, Memory };

class FileStreamCursorTest : public testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        m_resources.init(nullptr);
        m_dir.write("in.bin", kBytes);
        ASSERT_TRUE(m_resources.addSearchPath(m_dir.dir()));
        m_stream = m_resources.openFile("in.bin");
        if(GetParam() == Mode::Memory)
            m_stream->readAllToMemory();
        m_stream->getU8();
    }
    void TearDown() override
    {
        // The stream is let go before the resource manager that opened it shuts down.
        m_stream = nullptr;
        m_resources.terminate();
    }

    test::TempDir m_dir;
    ResourceManager m_resources;
    FileStreamPtr m_stream;
};

TEST_P(FileStreamCursorTest, ReadsWhereTheStreamIsAndHandsItsPositionBack)
{
    {
        // The inner scope matters: the position goes back to the stream when the cursor is
        // destroyed, here 19 - 2 = 17.
        FileStreamCursor in(*m_stream);
        EXPECT_EQ(in.getU8(), 0x01);
        EXPECT_EQ(in.getU16(), 0x0302);
        EXPECT_EQ(in.getU32(), 0x07060504u);
        EXPECT_EQ(in.get8(), -2);
        EXPECT_EQ(in.get32(), -4);
        EXPECT_EQ(in.getString(), "ab");
    }
    EXPECT_EQ(m_stream->tell(), kBytes.size() - 2);
    EXPECT_EQ(m_stream->getU8(), 0x09);
}

TEST_P(FileStreamCursorTest, AValuePastTheEndFailsAsTheStreamWould)
{
    // From offset 17 only two bytes are left, half of what getU32 needs.
    m_stream->seek(static_cast<uint32>(kBytes.size() - 2));
    FileStreamCursor in(*m_stream);
    const std::string failure = "in file '/in.bin': read failed";
    // In memory the message is exact; on file a colon and further text follow it.
    if(GetParam() == Mode::Memory) {
        EXPECT_THAT([&] { in.getU32(); }, ThrowsMessage<stdext::exception>(StrEq(failure)));
        // Nothing was taken: the two bytes left still read.
        EXPECT_EQ(in.getU16(), 0x0A09);
    } else
        EXPECT_THAT([&] { in.getU32(); }, ThrowsMessage<stdext::exception>(StartsWith(failure + ": ")));
}

INSTANTIATE_TEST_SUITE_P(Modes, FileStreamCursorTest, testing::Values(Mode::File, Mode::Memory),
                         [](const auto& info) { return info.param == Mode::File ? "File" : "Memory"; });

} // namespace
