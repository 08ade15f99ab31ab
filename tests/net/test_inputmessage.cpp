/*
 * Checks how InputMessage takes in bytes and hands them back: little-endian numbers,
 * length-prefixed strings, doubles, a checksum, RSA blocks, and the behaviour at the edges of its
 * buffer. A test loads a message through setBuffer or fillBuffer, reads from the front and
 * compares the values along with the read and unread sizes. Those sizes matter as much as the
 * values, because a read that fails must leave a known position behind. The RSA test also puts its
 * key into the shared g_crypt before either message class uses it.
 */
#include <gtest/gtest.h>

#include <framework/core/crypt.h>
#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/math.h>
#include <tests/net/rsatestkey.h>
#include <tests/support/bytes.h>

namespace {

using test::bytes;

// Takes a plain function pointer, so the lambdas passed in cannot capture and work on the message
// handed to them. The text is compared as well as the type, because a full buffer throws the same
// type with another text.
void expectEof(InputMessage& msg, void (*read)(InputMessage&))
{
    try {
        read(msg);
        ADD_FAILURE() << "read did not fail";
    } catch(const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "InputMessage eof reached");
    }
}

} // namespace

TEST(InputMessage, NewMessageIsAtItsEnd)
{
    InputMessage msg;
    EXPECT_TRUE(msg.eof());
    EXPECT_EQ(msg.getUnreadSize(), 0);
    EXPECT_EQ(msg.getMessageSize(), 0);
    expectEof(msg, [](InputMessage& m) { m.getU8(); });
}

TEST(InputMessage, SetBufferAcceptsTheBodyRoomOnly)
{
    InputMessage msg;
    EXPECT_NO_THROW(msg.setBuffer(std::string(65528, 'x')));
    EXPECT_EQ(msg.getMessageSize(), 65528);
    try {
        msg.setBuffer(std::string(65529, 'x'));
        ADD_FAILURE();
    } catch(const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "InputMessage max buffer size reached");
    }
    // The refused text left the message as it was.
    EXPECT_EQ(msg.getMessageSize(), 65528);
}

TEST(InputMessage, ReadsLittleEndianAndAFailedReadKeepsThePosition)
{
    InputMessage msg;
    msg.setBuffer(bytes(
        {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(msg.getU8(), 0x01);
    EXPECT_EQ(msg.peekU16(), 0x1234);
    EXPECT_EQ(msg.getU16(), 0x1234);
    EXPECT_EQ(msg.getU32(), 0x12345678u);
    EXPECT_EQ(msg.getU64(), 0x0123456789ABCDEFull);
    EXPECT_EQ(msg.getReadSize(), 15);
    EXPECT_EQ(msg.getUnreadSize(), 3);
    // Fifteen of the 18 bytes are read by now (1 + 2 + 4 + 8), so a four-byte read runs out with
    // three left. It must take none of them: the next getU16 still finds AA BB.
    expectEof(msg, [](InputMessage& m) { m.getU32(); });
    EXPECT_EQ(msg.getU16(), 0xBBAA);
    EXPECT_EQ(msg.peekU8(), 0xCC);
    EXPECT_EQ(msg.getU8(), 0xCC);
    EXPECT_TRUE(msg.eof());
}

TEST(InputMessage, StringsAndTheirBodyCheck)
{
    InputMessage msg;
    msg.setBuffer(bytes({3, 0, 'a', 0, 'c', 9, 0, 'x'}));
    // The explicit length keeps the zero byte inside the expected text, which would otherwise end
    // after "a".
    EXPECT_EQ(msg.getString(), std::string("a\0c", 3));
    // A length beyond the message fails after the length itself was consumed.
    expectEof(msg, [](InputMessage& m) { m.getString(); });
    EXPECT_EQ(msg.getUnreadSize(), 1);
    // getBuffer returns the whole message, the bytes already read included.
    EXPECT_EQ(msg.getBuffer(), bytes({3, 0, 'a', 0, 'c', 9, 0, 'x'}));
}

// A double travels as a precision byte and a 32-bit number, and reads as (raw - 2147483647) /
// 10^precision. 2147483747 leaves 100, which two decimals turn into 1.0; 2147482647 leaves -1000,
// which three turn into -1.0. Raw 0 shows that the subtraction goes below zero instead of
// wrapping.
TEST(InputMessage, GetDouble)
{
    struct Case
    {
        uint8 precision;
        uint32 raw;
        double expected;
    };
    for(const Case& c : {Case{2, 2147483747u, 1.0}, Case{0, 0, -2147483647.0}, Case{3, 2147482647u, -1.0}}) {
        InputMessage msg;
        std::string text(1, static_cast<char>(c.precision));
        for(int i = 0; i < 4; ++i)
            text.push_back(static_cast<char>(c.raw >> (8 * i)));
        msg.setBuffer(text);
        EXPECT_DOUBLE_EQ(msg.getDouble(), c.expected) << "raw " << c.raw;
    }
}

TEST(InputMessage, AFullBufferKeepsItsPositionsAndSize)
{
    InputMessage msg;
    msg.setHeaderSize(8);
    const std::string body(65535, 'b');
    msg.fillBuffer(reinterpret_cast<const uint8*>(body.data()), 65535);
    EXPECT_EQ(msg.getMessageSize(), 65535);
    // The size is 16-bit when handed out: it never reaches 65,536.
    const uint8 one = 1;
    EXPECT_THROW(msg.fillBuffer(&one, 1), stdext::exception);
    // All 65,535 bytes count as message despite the header size of 8, so this skip leaves exactly
    // one to read.
    msg.skipBytes(65534);
    EXPECT_EQ(msg.getU8(), 'b');
    EXPECT_TRUE(msg.eof());
    expectEof(msg, [](InputMessage& m) { m.getU8(); });

    // Reading to the very last buffer byte does not wrap the read position to the start.
    msg.setBuffer(std::string(65528, 'z'));
    msg.skipBytes(65527);
    EXPECT_EQ(msg.getU8(), 'z');
    EXPECT_EQ(msg.getReadSize(), 65528);
    expectEof(msg, [](InputMessage& m) { m.getU8(); });
}

TEST(InputMessage, SkippingToOrPastTheEndOfAFullBufferEndsTheMessage)
{
    // The body fills the buffer to its last byte, where a 16-bit position would wrap to 0.
    for(const uint16 skip : {uint16(65528), uint16(65535)}) {
        InputMessage msg;
        msg.setBuffer(std::string(65528, 'z'));
        msg.skipBytes(skip);
        EXPECT_TRUE(msg.eof()) << skip;
        EXPECT_LE(msg.getUnreadSize(), 0) << skip;
        expectEof(msg, [](InputMessage& m) { m.getU8(); });
    }
}

TEST(InputMessage, ReadChecksumCoversTheUnreadRest)
{
    const std::string body = "abc";
    const uint32 sum = stdext::adler32(reinterpret_cast<const uint8*>(body.data()), body.size());
    for(const bool good : {true, false}) {
        InputMessage msg;
        std::string text;
        // Flipping the lowest bit gives a value that is certain to differ from the real checksum.
        const uint32 sent = good ? sum : sum ^ 1;
        for(int i = 0; i < 4; ++i)
            text.push_back(static_cast<char>(sent >> (8 * i)));
        msg.setBuffer(text + body);
        EXPECT_EQ(msg.readChecksum(), good);
        // The four checksum bytes are consumed whether or not they match.
        EXPECT_EQ(msg.getUnreadSize(), 3);
    }
}

TEST(InputMessage, DecryptRsaNeedsTheKeySizeAndAZeroMarker)
{
    const nettest::RsaTestKey key = nettest::RsaTestKey::generate();
    ASSERT_FALSE(key.n.empty());
    g_crypt.rsaSetPublicKey(key.n, key.e);
    g_crypt.rsaSetPrivateKey(key.p, key.q, key.d);
    ASSERT_EQ(g_crypt.rsaGetSize(), 128);

    for(const uint8 marker : {0, 7}) {
        OutputMessage out;
        out.addU8(marker);
        out.addU32(0xCAFEBABE);
        // Marker, number and padding make 1 + 4 + 123 = 128 bytes, exactly one key size.
        out.addPaddingBytes(128 - 5, 0);
        out.encryptRsa();

        InputMessage in;
        in.setBuffer(out.getBuffer());
        EXPECT_EQ(in.decryptRsa(128), marker == 0);
        // The marker is consumed even when it is wrong, so the number comes next in both rounds
        // and proves the block was decrypted.
        EXPECT_EQ(in.getU32(), 0xCAFEBABE);
    }

    // A block that is not the key size is a failure, not a success by chance of its first byte.
    InputMessage shortBlock;
    shortBlock.setBuffer(std::string(64, '\0'));
    EXPECT_FALSE(shortBlock.decryptRsa(64));
    EXPECT_EQ(shortBlock.getReadSize(), 0);
}

TEST(InputMessage, SetReadPosMovesWithinTheMessageOnly)
{
    InputMessage msg;
    msg.setBuffer(bytes({1, 2, 3}));
    // The first byte need not be at position 0, so the test measures from here. Valid positions
    // run from start to start + 3, the end itself included.
    const uint32 start = msg.getReadPos();
    msg.getU16();
    msg.setReadPos(start + 1);
    EXPECT_EQ(msg.getU8(), 2);
    msg.setReadPos(start + 3);
    EXPECT_TRUE(msg.eof());
    EXPECT_THROW(msg.setReadPos(start + 4), stdext::exception);
    EXPECT_THROW(msg.setReadPos(start - 1), stdext::exception);
    EXPECT_EQ(msg.getReadPos(), start + 3);
}
