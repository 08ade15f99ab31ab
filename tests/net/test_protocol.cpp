/*
 * Runs Protocol against loopback servers and checks the frames it writes, the frames it accepts
 * and how it reacts to broken ones. RecordingProtocol stands in for the Lua side and stores what
 * the virtual hooks report; makeProtocol sets its frame mode, and attachPlain gives it a
 * connection without TLS. The server's peer script sends or collects raw bytes, with
 * nettest::buildFrame as the independent reference for the layout. Events arrive during pumpUntil
 * or pumpFor, and what a peer script writes is read after join or after an event that depends on
 * it.
 */
#include <boost/asio/error.hpp>

#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>
#include <framework/net/protocol.h>
#include <tests/net/frametestutil.h>
#include <tests/net/netfixture.h>

using boost::system::error_code;
using nettest::LoopbackServer;
using nettest::Peer;
using nettest::pumpUntil;

namespace {

const uint32_t kKey[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

/// A protocol whose events are recorded instead of raised in Lua.
class RecordingProtocol : public Protocol
{
public:
    int connects = 0;
    std::vector<std::string> bodies;
    std::vector<error_code> errors;
    bool keepReading = true;
    // Framing faults arrive through a hook of their own, so they are counted apart from connection
    // errors.
    int framingFaults = 0;

protected:
    void onFramingFault() override { ++framingFaults; }
    void onConnect() override { ++connects; }
    void onRecv(const InputMessagePtr& message) override
    {
        std::string body;
        while(!message->eof())
            body.push_back(static_cast<char>(message->getU8()));
        bodies.push_back(body);
        // One recv brings one message; without this call the frames behind it would stay unread.
        if(keepReading)
            recv();
    }
    void onError(const error_code& error) override
    {
        errors.push_back(error);
        disconnect();
    }
};
using RecordingProtocolPtr = stdext::shared_object_ptr<RecordingProtocol>;

// The key is set in all modes, while the two enable calls decide what goes into a frame. The flags
// must match those given to buildFrame on the server's side, or good frames would be taken for
// broken ones.
RecordingProtocolPtr makeProtocol(bool checksum, bool xtea)
{
    RecordingProtocolPtr protocol(new RecordingProtocol);
    protocol->setXteaKey(kKey[0], kKey[1], kKey[2], kKey[3]);
    if(checksum)
        protocol->enableChecksum();
    if(xtea)
        protocol->enableXteaEncryption();
    return protocol;
}

/// Gives the protocol a plain connection to the server, established.
bool attachPlain(const ProtocolPtr& protocol, unsigned short port)
{
    // This goes around Protocol::connect, so onConnect does not announce the connection and the
    // caller has to wait for isConnected. Callers assert the result, since sending or reading
    // before that point would test nothing.
    ConnectionPtr connection(new Connection(false));
    connection->connect("127.0.0.1", port, nullptr);
    protocol->setConnection(connection);
    return pumpUntil([&] { return connection->isConnected(); });
}

} // namespace

class ProtocolTest : public NetTest
{};

TEST_F(ProtocolTest, SendWritesTheFrameLayout)
{
    struct Case
    {
        bool checksum;
        bool xtea;
        std::string body;
        size_t frameSize;
    };
    // A frame is 2 bytes of size, 4 of checksum if enabled, then the body. With encryption the
    // body gets a 2-byte inner length and is padded to a multiple of 8: "abcdef" makes 2 + 6 = 8,
    // and "abcdefg" makes 9, which grows to 16.
    const Case cases[] = {
        {false, false, "abc", 5},          {true, false, "abc", 9},
        {false, true, "abcdef", 2 + 8},   // inner length + 6 bytes: no padding
        {false, true, "abcdefg", 2 + 16}, // 7 zero bytes of padding
        {true, true, "abcdef", 2 + 4 + 8},
    };
    for(const Case& c : cases) {
        std::string received;
        // The peer stops reading at frameSize, so an overlong frame is caught by its size field in
        // the byte comparison.
        LoopbackServer server({}, [&](Peer& peer) { peer.readExact(c.frameSize, received); });
        RecordingProtocolPtr protocol = makeProtocol(c.checksum, c.xtea);
        ASSERT_TRUE(attachPlain(protocol, server.port()));
        OutputMessagePtr message(new OutputMessage);
        for(char ch : c.body)
            message->addU8(static_cast<uint8>(ch));
        protocol->send(message);
        // send leaves the message empty and back at position 8, ready to be filled again.
        EXPECT_EQ(message->getMessageSize(), 0);
        EXPECT_EQ(message->getWritePos(), 8);
        pumpUntil([&] { return server.finished(); });
        server.join();
        ASSERT_EQ(received.size(), c.frameSize) << c.body;
        EXPECT_EQ(received, nettest::buildFrame(c.body, c.checksum, c.xtea ? kKey : nullptr))
            << nettest::hex(received) << " for " << c.body;
        protocol->disconnect();
    }
    // The two fixed forms, byte for byte.
    EXPECT_EQ(nettest::hex(nettest::buildFrame("abc", false, nullptr)), "03 00 61 62 63");
    EXPECT_EQ(nettest::hex(nettest::buildFrame("abc", true, nullptr)), "07 00 27 01 4D 02 61 62 63");
}

TEST_F(ProtocolTest, SendWithoutAConnectionOnlyResetsTheMessage)
{
    RecordingProtocolPtr protocol = makeProtocol(true, true);
    OutputMessagePtr message(new OutputMessage);
    message->addString("hello");
    protocol->send(message);
    EXPECT_EQ(message->getMessageSize(), 0);
    EXPECT_FALSE(protocol->isConnected());
    protocol->recv(); // nothing to read from
}

TEST_F(ProtocolTest, ReceivesFramesInEveryMode)
{
    for(const bool checksum : {false, true}) {
        for(const bool xtea : {false, true}) {
            // With encryption the long body takes 2 + 1,024 = 1,026 bytes, padded to 1,032. The
            // short one after it shows that the end of a large frame was found exactly.
            const std::string bodies[] = {"first", std::string(1024, 'k'), "x"};
            LoopbackServer server({}, [&](Peer& peer) {
                std::string all;
                for(const std::string& body : bodies)
                    all += nettest::buildFrame(body, checksum, xtea ? kKey : nullptr);
                // The three frames leave in a single write, so the protocol has to separate them
                // by their size fields.
                peer.write(all);
                // Holding the connection open keeps an end-of-stream error out of the test.
                peer.waitForClose();
            });
            RecordingProtocolPtr protocol = makeProtocol(checksum, xtea);
            ASSERT_TRUE(attachPlain(protocol, server.port()));
            protocol->recv();
            pumpUntil([&] { return protocol->bodies.size() == 3; });
            ASSERT_EQ(protocol->bodies.size(), 3u) << checksum << xtea;
            for(int i = 0; i < 3; ++i)
                EXPECT_EQ(protocol->bodies[i], bodies[i]) << checksum << xtea;
            EXPECT_EQ(protocol->framingFaults, 0) << checksum << xtea;
            protocol->disconnect();
        }
    }
}

TEST_F(ProtocolTest, AFramingFaultIsLoggedAndReadingStops)
{
    struct Case
    {
        const char* what;
        bool checksum;
        bool xtea;
        std::string frame;
        // The log lines expected for the fault, each exactly once; the test waits for the last
        // one, so the order matters.
        std::vector<std::string> lines;
    };
    std::string badChecksum = nettest::buildFrame("abc", true, nullptr);
    // Bytes 0 and 1 are the size, so the flipped bit falls in the checksum and the frame still has
    // its proper length.
    badChecksum[2] ^= 1;
    // The outer size and the block are in order, so the claim of 100 bytes with only 6 present
    // comes to light after decryption.
    const std::string tooLongInner =
        nettest::le16(8) + nettest::referenceBlocks(nettest::le16(100) + "abcdef", kKey, true);
    // The smallest overrun: 2 + 7 = 9 bytes claimed in a block of 8.
    const std::string onePastInner =
        nettest::le16(8) + nettest::referenceBlocks(nettest::le16(7) + "abcdef", kKey, true);
    // The remaining cases break the frame before its body can be used. 5 bytes are no multiple of
    // the 8-byte block, an empty part has no inner length to read, and "ab" is half of a checksum.
    const Case cases[] = {
        {"bad checksum", true, false, badChecksum, {"got a network message with invalid checksum"}},
        {"inner length one past its block",
         false,
         true,
         onePastInner,
         {"invalid decrypted network message", "failed to decrypt message"}},
        {"partial block",
         false,
         true,
         nettest::le16(5) + "abcde",
         {"invalid encrypted network message", "failed to decrypt message"}},
        {"inner length too long",
         false,
         true,
         tooLongInner,
         {"invalid decrypted network message", "failed to decrypt message"}},
        {"empty encrypted part", false, true, nettest::le16(0), {"InputMessage eof reached"}},
        {"short frame with checksum", true, false, nettest::le16(2) + "ab", {"InputMessage eof reached"}},
        {"oversize frame",
         true,
         true,
         nettest::le16(65535) + std::string(65535, 'o'),
         {"InputMessage max buffer size reached"}},
        // 65,528 bytes is the most a plain frame can hold: a larger one is refused from its
        // header, without waiting for its bytes.
        {"header one past the buffer", false, false, nettest::le16(65529), {"InputMessage max buffer size reached"}},
    };
    for(const Case& c : cases) {
        LoopbackServer server({}, [&](Peer& peer) {
            // A good frame follows the fault; nothing reads it.
            peer.write(c.frame + nettest::buildFrame("next", c.checksum, c.xtea ? kKey : nullptr));
            peer.waitForClose();
        });
        RecordingProtocolPtr protocol = makeProtocol(c.checksum, c.xtea);
        ASSERT_TRUE(attachPlain(protocol, server.port()));
        StdoutCapture log;
        protocol->recv();
        pumpUntil([&] { return log.count(c.lines.back()) > 0; });
        // Time for the good frame behind the fault to be delivered by mistake, which the empty
        // bodies below would reveal.
        nettest::pumpFor(50);
        for(const std::string& line : c.lines)
            EXPECT_EQ(log.count("ERROR: " + line), 1u) << c.what << ": " << log.text();
        EXPECT_TRUE(protocol->bodies.empty()) << c.what;
        EXPECT_EQ(protocol->framingFaults, 1) << c.what;
        // A framing fault does not close the connection by itself; that is left to onFramingFault,
        // which only counts here.
        EXPECT_TRUE(protocol->isConnected()) << c.what;
        protocol->disconnect();
    }
}

TEST_F(ProtocolTest, ConnectClosesThePreviousConnection)
{
    bool firstPeerSawClose = false;
    LoopbackServer first(tls("good"), [&](Peer& peer) { firstPeerSawClose = peer.waitForClose(); });
    LoopbackServer second(tls("good"), [](Peer& peer) { peer.waitForClose(); });
    RecordingProtocolPtr protocol = makeProtocol(false, false);
    protocol->connect("127.0.0.1", first.port());
    ASSERT_TRUE(pumpUntil([&] { return protocol->isConnected(); }));
    protocol->recv(); // a read pending on the old connection
    const ConnectionPtr old = protocol->getConnection();

    protocol->connect("127.0.0.1", second.port());
    // Checked before more pumping: connect closes the old connection right away, not when the new
    // one is established.
    EXPECT_FALSE(old->isConnected());
    ASSERT_TRUE(pumpUntil([&] { return protocol->connects == 2; }));
    // Join comes first because the peer's script writes the flag.
    first.join();
    EXPECT_TRUE(firstPeerSawClose);
    nettest::pumpFor(50);
    EXPECT_EQ(protocol->connects, 2);
    // The read cut off on the old connection must not reach onError, whose handler here would
    // disconnect the new connection.
    EXPECT_TRUE(protocol->errors.empty());
    EXPECT_TRUE(protocol->isConnected());
    protocol->disconnect();
    EXPECT_FALSE(protocol->isConnected());
    EXPECT_EQ(protocol->getConnection(), nullptr);
}

TEST_F(ProtocolTest, FramesTravelOverTls)
{
    std::string echoed;
    LoopbackServer server(tls("good"), [&](Peer& peer) {
        std::string header, rest;
        // The size is stored lowest byte first, and the unsigned casts keep a byte of 0x80 or more
        // from turning negative. Here it is 20: 4 of checksum plus 2 + 2 + 8 = 12 bytes of content
        // padded to 16.
        if(peer.readExact(2, header) &&
           peer.readExact(static_cast<unsigned char>(header[0]) | (static_cast<unsigned char>(header[1]) << 8), rest))
            echoed = header + rest;
        // The frame goes back unchanged, so the protocol has to check and decrypt what it built
        // itself.
        peer.write(echoed);
        peer.waitForClose();
    });
    RecordingProtocolPtr protocol = makeProtocol(true, true);
    protocol->connect("localhost", server.port());
    // An error also ends the wait, so a failed handshake shows at once instead of running into the
    // time limit.
    ASSERT_TRUE(pumpUntil([&] { return protocol->connects == 1 || !protocol->errors.empty(); }));
    ASSERT_EQ(protocol->connects, 1);
    OutputMessagePtr message(new OutputMessage);
    message->addString("over tls");
    protocol->send(message);
    protocol->recv();
    ASSERT_TRUE(pumpUntil([&] { return !protocol->bodies.empty(); }));
    // The recorded body is the raw content, so the length that addString wrote is still in front
    // of the text.
    EXPECT_EQ(protocol->bodies[0], nettest::le16(8) + "over tls");
    protocol->disconnect();
}
