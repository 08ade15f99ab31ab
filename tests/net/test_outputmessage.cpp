/*
 * Checks the bytes OutputMessage builds: values appended behind an eight-byte reserve, header
 * fields written backwards into that reserve, the limits of the buffer, and RSA encryption in
 * place. Results are compared as hex text together with the message size and write position.
 * Refusals are compared by the exception text that failure() returns.
 */
#include <functional>

#include <gtest/gtest.h>

#include <framework/core/crypt.h>
#include <framework/net/outputmessage.h>
#include <framework/stdext/exception.h>
#include <tests/net/frametestutil.h>
#include <tests/net/rsatestkey.h>

namespace {

using nettest::hex;

// An empty result means nothing was thrown, which cannot equal the messages expected here.
// Exceptions of other types pass through and fail the test.
std::string failure(const std::function<void()>& action)
{
    try {
        action();
    } catch(const stdext::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(OutputMessage, WritesLittleEndianValuesAndStrings)
{
    OutputMessage msg;
    msg.addU8(0x01);
    msg.addU16(0x1234);
    msg.addU32(0x12345678);
    msg.addU64(0x0123456789ABCDEFull);
    msg.addString("hi");
    EXPECT_EQ(hex(msg.getBuffer()), "01 34 12 78 56 34 12 EF CD AB 89 67 45 23 01 02 00 68 69");
    EXPECT_EQ(msg.getMessageSize(), 19);
    EXPECT_EQ(msg.getWritePos(), 8 + 19);
    msg.reset();
    EXPECT_EQ(msg.getMessageSize(), 0);
    EXPECT_EQ(msg.getWritePos(), 8);
}

TEST(OutputMessage, StringAndPaddingLimits)
{
    OutputMessage msg;
    EXPECT_EQ(failure([&] { msg.addString(std::string(65537, 'x')); }), "string length > 65536");
    // 65,536 passes the length check and then fails for lack of room. The size of 0 checked below
    // shows that neither attempt left a length prefix behind.
    EXPECT_EQ(failure([&] { msg.addString(std::string(65536, 'x')); }), "OutputMessage max buffer size reached");
    msg.addPaddingBytes(0, 7);
    msg.addPaddingBytes(-3, 7);
    EXPECT_EQ(msg.getMessageSize(), 0);
    msg.addPaddingBytes(3, 7);
    EXPECT_EQ(hex(msg.getBuffer()), "07 07 07");
}

TEST(OutputMessage, HeaderFieldsArePrepended)
{
    OutputMessage msg;
    msg.addString("a");
    // Moving position and size back by hand reuses the message: the three new bytes overwrite 01
    // 00 61.
    msg.setWritePos(8);
    msg.setMessageSize(0);
    msg.addU8(0x61);
    msg.addU8(0x62);
    msg.addU8(0x63);
    msg.writeMessageSize();
    EXPECT_EQ(hex(msg.getBuffer()), "03 00 61 62 63");
    EXPECT_EQ(msg.getMessageSize(), 5);

    OutputMessage checked;
    checked.addU8(0x61);
    checked.addU8(0x62);
    checked.addU8(0x63);
    // The checksum goes in first because the size must count it: 4 + 3 = 7. Adler-32 of "abc" has
    // the sums 295 and 589, giving 0x024D0127, stored lowest byte first.
    checked.writeChecksum();
    checked.writeMessageSize();
    EXPECT_EQ(hex(checked.getBuffer()), "07 00 27 01 4D 02 61 62 63");
}

TEST(OutputMessage, TheLastBufferByteIsNeverWritten)
{
    OutputMessage msg;
    msg.addPaddingBytes(65527, 1);
    EXPECT_EQ(msg.getWritePos(), 65535);
    EXPECT_EQ(msg.getMessageSize(), 65527);
    EXPECT_EQ(failure([&] { msg.addU8(1); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(msg.getWritePos(), 65535);

    // Sizes set by hand are clipped to the buffer when the bytes are taken.
    msg.reset();
    // From position 8, 65,535 bytes would run to 65,543, past the 65,536 the buffer holds.
    msg.setMessageSize(65535);
    EXPECT_EQ(msg.getBuffer().size(), 65536u - 8u);
}

TEST(OutputMessage, EncryptRsaTakesTheLastKeySizeBytes)
{
    const nettest::RsaTestKey key = nettest::RsaTestKey::generate();
    ASSERT_FALSE(key.n.empty());
    g_crypt.rsaSetPublicKey(key.n, key.e);
    ASSERT_EQ(g_crypt.rsaGetSize(), 128);

    OutputMessage shortMsg;
    shortMsg.addU32(0x01020304);
    EXPECT_EQ(failure([&] { shortMsg.encryptRsa(); }), "insufficient bytes in buffer to encrypt");
    EXPECT_EQ(hex(shortMsg.getBuffer()), "04 03 02 01");

    // A header written before the block stays in the clear.
    OutputMessage msg;
    msg.addU16(0xBEEF);
    msg.addU8(0); // keeps the block below the modulus
    // The message is now 2 + 1 + 127 = 130 bytes, so the last 128 form the block and the two
    // header bytes stay outside it.
    msg.addPaddingBytes(127, 1);
    const std::string plain = msg.getBuffer().substr(2);
    msg.encryptRsa();
    const std::string buffer = msg.getBuffer();
    EXPECT_EQ(hex(buffer.substr(0, 2)), "EF BE");
    EXPECT_NE(buffer.substr(2), plain);
    EXPECT_EQ(msg.getMessageSize(), 130);
}
