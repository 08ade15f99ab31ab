/*
 * Checks the client connection against one-connection loopback servers, over plain TCP and TLS:
 * the share of work one poll does, batching of writes, delimited reads, time-outs, the bound on
 * unsent bytes, closing, and the error each failure gives. A server runs its script on a thread of
 * its own, while the client's handlers run only when the test thread polls, so the tests alternate
 * client calls with polling. Client records what the callbacks report. Values a script stores in
 * the test's locals are read only after the server has been joined.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <framework/net/connectionerrors.h>
#include <framework/net/connectionio.h>
#include <framework/net/securetransporterrors.h>
#include <tests/net/netfixture.h>
#include <tests/support/manualclock.h>

using boost::system::error_code;
using nettest::IdlePeer;
using nettest::LoopbackServer;
using nettest::Peer;
using nettest::pumpUntil;

namespace {

/// A connection with its callbacks recorded.
struct Client
{
    // The callbacks capture this, so a Client has to stay at its address while its connection can
    // still call them; a copy's connection would report to the original.
    explicit Client(bool secure) : connection(new Connection(secure))
    {
        connection->setErrorCallback([this](const error_code& error) { errors.push_back(error); });
    }
    void connect(const std::string& host, unsigned short port)
    {
        connection->connect(host, port, [this] {
            ++connects;
            // Recorded inside the callback because the state differs afterwards: the test of early
            // writes expects true here and false once the poll is over.
            connectingInCallback = connection->isConnecting();
        });
    }
    void write(const std::string& bytes)
    {
        connection->write(reinterpret_cast<const uint8*>(bytes.data()), bytes.size());
    }

    ConnectionPtr connection;
    std::vector<error_code> errors;
    int connects = 0;
    bool connectingInCallback = false;
};

/// A client connecting to a peer that takes nothing until the session goes.
struct IdleSession
{
    IdleSession(const LoopbackServer::Options& options, bool secure) : server(options, idle.script()), client(secure)
    {
        client.connect("127.0.0.1", server.port());
    }
    // Before the server joins its thread.
    ~IdleSession() { idle.release(); }

    // The order of these members matters. The server's script refers to idle, so idle is built
    // first and destroyed last, after the server has joined the thread that runs the script.
    IdlePeer idle;
    LoopbackServer server;
    Client client;
};

// 65,536 bytes, so the 4,096 chunks at which the write loops give up make 256 MiB.
constexpr size_t kChunk = 64 << 10;

/// The chunk of the given number: each one different, so that a peer can check their order.
std::string chunk(size_t number)
{
    // Neighbouring chunks differ, and the letters start again after 26: chunk 0 is all 'a', chunk
    // 25 all 'z' and chunk 26 all 'a'.
    return std::string(kChunk, static_cast<char>('a' + number % 26));
}

/// Writes a chunk a poll until the connection fails (or 4,096 of them went, far more than any
/// socket buffers and the bound hold); gives the most unsent bytes seen after a write.
size_t writeUntilFailure(Client& client, const std::function<void(size_t)>& afterWrite = nullptr)
{
    size_t mostUnsent = 0;
    for(size_t i = 0; i < 4096 && client.errors.empty(); ++i) {
        client.write(chunk(i));
        // Measured between the write and the poll, before the poll can send any of it, so that the
        // peak is seen.
        mostUnsent = std::max(mostUnsent, client.connection->getUnsentBytes());
        if(afterWrite)
            afterWrite(i + 1);
        Connection::poll();
    }
    // The failure may need further polls to be reported. The result is not looked at here because
    // the callers assert the recorded errors themselves.
    pumpUntil([&] { return !client.errors.empty(); });
    return mostUnsent;
}

} // namespace

class ConnectionTest : public NetTest
{};

TEST_F(ConnectionTest, OnePollRunsABoundedShareOfTheReadyHandlersAndTheNextOnesTheRest)
{
    // Each handler posts the next, as a read of buffered bytes does.
    const int total = 3 * Connection::kPollHandlerLimit;
    int ran = 0;
    // The posted copies refer to next and ran on this stack, so the chain has to run to its end
    // before the test returns.
    std::function<void()> next = [&] {
        if(++ran < total)
            boost::asio::post(net::ioContext(), next);
    };
    boost::asio::post(net::ioContext(), next);
    Connection::poll();
    EXPECT_GE(ran, 1);
    EXPECT_LE(ran, Connection::kPollHandlerLimit);
    // As many polls as there are handlers, which is enough even if each poll ran just one.
    for(int polls = 0; polls < total && ran < total; ++polls)
        Connection::poll();
    EXPECT_EQ(ran, total);
}

TEST_F(ConnectionTest, OnePollStopsAtItsTimeBudget)
{
    // Each handler takes a little more than half the budget on the clock set by hand: the
    // second one uses it up.
    ManualClock clock(1000);
    // The advance is half the budget in milliseconds plus one. A budget of 10,000 microseconds,
    // for example, would give 6 ms a handler: 6 ms after the first is still within it, 12 ms after
    // the second is not.
    int ran = 0;
    for(int i = 0; i < 10; ++i)
        boost::asio::post(net::ioContext(), [&] {
            ++ran;
            clock.advance(Connection::kPollBudgetMicros / 2000 + 1);
        });
    Connection::poll();
    EXPECT_EQ(ran, 2);
    for(int polls = 0; polls < 10 && ran < 10; ++polls)
        Connection::poll();
    EXPECT_EQ(ran, 10);
}

TEST_F(ConnectionTest, WritesBeforeConnectAreDroppedAndLaterWritesLeaveTogether)
{
    std::string firstReceive;
    LoopbackServer server({}, [&](Peer& peer) { firstReceive = peer.readOnce(); });
    Client client(false);
    client.write("dropped");
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    EXPECT_TRUE(client.connectingInCallback);
    EXPECT_FALSE(client.connection->isConnecting());
    EXPECT_TRUE(client.connection->isConnected());

    // No poll runs between these two writes, so they are expected to leave as one send, which the
    // peer's single receive call then returns whole.
    client.write("ab");
    client.write("cd");
    pumpUntil([&] { return server.finished(); });
    server.join();
    EXPECT_EQ(firstReceive, "abcd");
    client.connection->close();
    // A second close must be harmless and report nothing.
    client.connection->close();
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(ConnectionTest, ReadUntilKeepsTheRestForTheNextRead)
{
    // The peer stays open after writing, so the third read, which has only "C" and no delimiter,
    // waits instead of reporting an end of stream.
    LoopbackServer server({}, [](Peer& peer) {
        peer.write("A\r\n\r\nB\r\n\r\nC");
        peer.waitForClose();
    });
    Client client(false);
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));

    std::vector<std::string> blocks;
    std::function<void(uint8*, uint16)> onBlock = [&](uint8* data, uint16 size) {
        blocks.emplace_back(reinterpret_cast<const char*>(data), size);
        // The next read starts from inside the callback, as scripts do.
        client.connection->readUntil("\r\n\r\n", onBlock);
    };
    client.connection->readUntil("\r\n\r\n", onBlock);
    pumpUntil([&] { return blocks.size() >= 2; });
    // The third read is still pending here; the extra polling shows that the lone "C" is not
    // delivered.
    nettest::pumpFor(50);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "A\r\n\r\n");
    EXPECT_EQ(blocks[1], "B\r\n\r\n");
    EXPECT_TRUE(client.errors.empty());
    client.connection->close();
}

TEST_F(ConnectionTest, ReadUntilWithoutDelimiterStopsAtTheReceiveLimit)
{
    // 70,000 bytes are more than the callback's uint16 size can express (65,535). Asio's delimited
    // read reports not_found when its buffer is full and holds no delimiter.
    LoopbackServer server({}, [](Peer& peer) {
        peer.write(std::string(70000, 'x'));
        peer.waitForClose();
    });
    Client client(false);
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    int deliveries = 0;
    client.connection->readUntil("\r\n\r\n", [&](uint8*, uint16) { ++deliveries; });
    ASSERT_TRUE(pumpUntil([&] { return !client.errors.empty(); }));
    EXPECT_EQ(client.errors[0], boost::asio::error::not_found);
    EXPECT_EQ(deliveries, 0);
    EXPECT_FALSE(client.connection->isConnected());
}

TEST_F(ConnectionTest, ASilentPeerTimesTheReadOut)
{
    Connection::setTimeoutMillisForTesting(200);
    bool peerSawClose = false;
    // The peer's own wait lasts 5 s, far longer than the client's 200 ms, so a true result comes
    // from the client's close and not from the peer giving up.
    LoopbackServer server({}, [&](Peer& peer) { peerSawClose = peer.waitForClose(); });
    Client client(false);
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    int deliveries = 0;
    client.connection->read(4, [&](uint8*, uint16) { ++deliveries; });
    ASSERT_TRUE(pumpUntil([&] { return !client.errors.empty(); }));
    EXPECT_EQ(client.errors[0], boost::asio::error::timed_out);
    EXPECT_EQ(client.errors.size(), 1u);
    EXPECT_FALSE(client.connection->isConnected());
    server.join();
    EXPECT_TRUE(peerSawClose);
    EXPECT_EQ(deliveries, 0);
}

TEST_F(ConnectionTest, AWriteThePeerNeverTakesTimesOut)
{
    Connection::setTimeoutMillisForTesting(200);
    for(const bool secure : {false, true}) {
        // The peer reads nothing until the test is over, however long the wait for the time-out
        // takes.
        IdleSession session(secure ? tls("good") : LoopbackServer::Options{}, secure);
        Client& client = session.client;
        ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; })) << secure;
        // Until both ends' socket buffers are full and a write stays under way, under the bound
        // of what may wait. Half the bound: a system whose completions lag (Wine) leaves a little
        // unsent for a while even when the buffers are not full.
        const size_t full = Connection::kMaxUnsentBytes / 2;
        // A chunk is added only while at most half the bound is waiting, so the count stays within
        // that half plus 64 KiB. Going on to the bound itself would end the connection with the
        // unsent-limit error instead of the time-out tested here.
        for(size_t i = 0; i < 4096 && client.errors.empty() && client.connection->getUnsentBytes() <= full; ++i) {
            client.write(chunk(i));
            Connection::poll();
        }
        // The idle peer holds out for 1,200 waits of 50 ms, 60 s in all, which is longer than the
        // 30 s this wait may take.
        EXPECT_TRUE(pumpUntil([&] { return !client.errors.empty(); })) << secure;
        ASSERT_EQ(client.errors.size(), 1u) << secure;
        EXPECT_EQ(client.errors[0], boost::asio::error::timed_out) << secure;
        EXPECT_FALSE(client.connection->isConnected()) << secure;
    }
}

TEST_F(ConnectionTest, APeerThatNeverReadsEndsTheConnectionOnceTheUnsentBytesPassTheBound)
{
    for(const bool secure : {false, true}) {
        IdleSession session(secure ? tls("good") : LoopbackServer::Options{}, secure);
        Client& client = session.client;
        ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; })) << secure;

        // Even the highest count must keep within the bound: a write that would pass it ends the
        // connection rather than being queued.
        EXPECT_LE(writeUntilFailure(client), Connection::kMaxUnsentBytes) << secure;
        ASSERT_EQ(client.errors.size(), 1u) << secure;
        EXPECT_EQ(client.errors[0], ConnectionErrors::unsentLimit()) << secure;
        EXPECT_EQ(client.errors[0].message(), "Connection lost: the other end stopped reading what was sent to it.");
        EXPECT_FALSE(client.connection->isConnected()) << secure;
        // Nothing is left to send to it, and a later write adds nothing.
        client.write("late");
        EXPECT_EQ(client.connection->getUnsentBytes(), 0u) << secure;
    }
}

TEST_F(ConnectionTest, APeerThatReadsSlowerThanItIsSentToEndsTheConnectionToo)
{
    // The peer takes 4 KiB for every 64 KiB chunk written, whatever the speed of either side.
    std::atomic<size_t> written{0};
    std::atomic<bool> over{false};
    LoopbackServer server(tls("good"), [&](Peer& peer) {
        std::string taken;
        // read counts pieces of 4 KiB and written counts chunks of 64 KiB, so the backlog grows by
        // at least 60 KiB a chunk: after 16 chunks, 1 MiB was written and at most 64 KiB taken. A
        // failed read is not counted, so once the connection is gone the loop idles until over is
        // set.
        for(size_t read = 0; !over && read < 4096;) {
            if(written > read && peer.readExact(4096, taken))
                ++read;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Declared after the server and therefore destroyed before it. When an assertion leaves the
    // test early, this still ends the script's loop, which the server's join would otherwise wait
    // for.
    struct Release
    {
        std::atomic<bool>& over;
        ~Release() { over = true; }
    } release{over};
    Client client(true);
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));

    EXPECT_LE(writeUntilFailure(client, [&](size_t count) { written = count; }), Connection::kMaxUnsentBytes);
    ASSERT_EQ(client.errors.size(), 1u);
    EXPECT_EQ(client.errors[0], ConnectionErrors::unsentLimit());
    EXPECT_FALSE(client.connection->isConnected());
    over = true;
    server.join();
}

TEST_F(ConnectionTest, APeerThatReadsGetsEverythingHoweverMuchPassesInAll)
{
    // Bursts of 1 MiB, each one taken before the next: four times the bound in all.
    const size_t bursts = 4 * Connection::kMaxUnsentBytes / (1 << 20);
    // 1 MiB in chunks of 64 KiB, which is 16.
    const size_t chunksPerBurst = (1 << 20) / kChunk;
    std::string received;
    LoopbackServer server(tls("good"), [&](Peer& peer) { peer.readExact(bursts * (1 << 20), received); });
    Client client(true);
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));

    std::string sent;
    size_t next = 0;
    for(size_t burst = 0; burst < bursts; ++burst) {
        for(size_t i = 0; i < chunksPerBurst; ++i) {
            const std::string piece = chunk(next++);
            sent += piece;
            client.write(piece);
        }
        // Waiting for the count to reach zero keeps the backlog to one burst, so the bound is
        // never in play although the total is far above it.
        ASSERT_TRUE(pumpUntil([&] { return client.connection->getUnsentBytes() == 0 || !client.errors.empty(); }));
    }
    ASSERT_TRUE(pumpUntil([&] { return server.finished(); }));
    server.join();
    EXPECT_TRUE(client.errors.empty());
    // Compared as a plain condition so that a mismatch prints the two sizes and not megabytes of
    // text.
    EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
    // The peer has closed by now, but no read is pending that could report it.
    EXPECT_TRUE(client.connection->isConnected());
    client.connection->close();
}

TEST_F(ConnectionTest, ARefusedConnectIsReportedOnce)
{
    for(const bool secure : {false, true}) {
        Client client(secure);
        client.connect("127.0.0.1", nettest::freePort());
        ASSERT_TRUE(pumpUntil([&] { return !client.errors.empty(); }));
        // Gives a second report of the same failure the time to show up.
        nettest::pumpFor(30);
        ASSERT_EQ(client.errors.size(), 1u);
        // A secure connection reports its TCP failure unchanged.
        EXPECT_EQ(client.errors[0], boost::asio::error::connection_refused) << "secure " << secure;
        EXPECT_FALSE(client.connection->isConnecting());
        EXPECT_EQ(client.connection->getError(), boost::asio::error::connection_refused);
    }
}

TEST_F(ConnectionTest, OnlyTheFirstResolvedAddressIsTried)
{
    // The order of the addresses depends on the system, so it is looked up first. The test means
    // something only where ::1 comes first and an IPv4 address second; elsewhere it is skipped.
    boost::asio::io_context io;
    boost::asio::ip::tcp::resolver resolver(io);
    error_code error;
    const auto results = resolver.resolve("localhost", "1", boost::asio::ip::resolver_base::address_configured, error);
    ASSERT_FALSE(error) << error.message();
    std::vector<bool> v6;
    for(const auto& entry : results)
        v6.push_back(entry.endpoint().address().is_v6());
    if(v6.size() < 2 || !v6[0] || v6[1])
        GTEST_SKIP() << "localhost does not resolve to ::1 before 127.0.0.1 here";

    // Listening on 127.0.0.1 only: the first address, ::1, refuses.
    LoopbackServer server({}, nullptr);
    Client client(false);
    client.connect("localhost", server.port());
    ASSERT_TRUE(pumpUntil([&] { return !client.errors.empty(); }));
    EXPECT_EQ(client.errors[0], boost::asio::error::connection_refused);
    // Had the connection gone on to the second address, it would have reached the server and
    // counted a connect.
    EXPECT_EQ(client.connects, 0);
}

TEST_F(ConnectionTest, GetIpGivesTheFirstOctetInTheLowestByte)
{
    LoopbackServer::Options options;
    options.bindAddress = "127.1.2.3";
    LoopbackServer server(options, [](Peer& peer) { peer.waitForClose(); });
    Client client(false);
    client.connect("127.1.2.3", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    EXPECT_EQ(static_cast<uint32>(client.connection->getIp()), 127u | (1u << 8) | (2u << 16) | (3u << 24));
    client.connection->close();

    // The capture starts after the close, so it counts only the message from the call on the
    // closed connection.
    StdoutCapture log;
    EXPECT_EQ(client.connection->getIp(), 0);
    EXPECT_EQ(log.count("ERROR: Getting remote ip"), 1u);
}

TEST_F(ConnectionTest, CloseWhileConnectingSilencesTheConnection)
{
    Client client(false);
    // Nobody listens on this port, so a refusal would be reported if the close did not suppress
    // it.
    client.connect("127.0.0.1", nettest::freePort());
    EXPECT_TRUE(client.connection->isConnecting());
    client.connection->close();
    EXPECT_FALSE(client.connection->isConnecting());
    nettest::pumpFor(50);
    EXPECT_EQ(client.connects, 0);
    EXPECT_TRUE(client.errors.empty());
    // Reads and writes on a closed connection do nothing.
    int deliveries = 0;
    client.connection->read(1, [&](uint8*, uint16) { ++deliveries; });
    client.write("x");
    nettest::pumpFor(20);
    EXPECT_EQ(deliveries, 0);
}

// TLS: the peers present certificates from the suite's CA ("transport-ca.pem").

TEST_F(ConnectionTest, CloseSendsWhatIsQueuedThenTheCloseNotification)
{
    std::string received;
    bool notified = false;
    LoopbackServer server(tls("good"), [&](Peer& peer) {
        peer.readExact(7, received);
        notified = peer.waitForCloseNotify();
    });
    Client client(true);
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    client.write("goodbye");
    client.connection->close();
    // The connection counts as closed at once, although its last bytes and the notification go out
    // only during the polling that follows.
    EXPECT_FALSE(client.connection->isConnected());
    ASSERT_TRUE(pumpUntil([&] { return server.finished(); }));
    server.join();
    EXPECT_EQ(received, "goodbye");
    EXPECT_TRUE(notified);
    EXPECT_TRUE(client.errors.empty());
}

// A logout written while the login was still on its way: both go out before the notification.
TEST_F(ConnectionTest, CloseSendsWhatWasQueuedBehindAWriteUnderWay)
{
    std::string received;
    bool notified = false;
    LoopbackServer server(tls("good"), [&](Peer& peer) {
        // The 5 bytes of "login" and the 6 of "logout".
        peer.readExact(11, received);
        notified = peer.waitForCloseNotify();
    });
    Client client(true);
    client.connect("127.0.0.1", server.port());
    ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; }));
    // Runs whatever the connect left ready, so that the single handler run below is the one that
    // starts the write.
    Connection::poll();
    client.write("login");
    // Only the zero timer is ready: its handler starts the write, which then is under way.
    net::ioContext().restart();
    ASSERT_EQ(net::ioContext().run_one(), 1u);
    // The first write is already under way, so these bytes have to wait behind it, and the close
    // must wait for both.
    client.write("logout");
    client.connection->close();
    ASSERT_TRUE(pumpUntil([&] { return server.finished(); }));
    server.join();
    EXPECT_EQ(received, "loginlogout");
    EXPECT_TRUE(notified);
    EXPECT_TRUE(client.errors.empty());
}

TEST_F(ConnectionTest, TheEndOfAStreamIsReportedByHowThePeerEndedIt)
{
    struct Case
    {
        const char* what;
        bool secure;
        bool cutTls;
        error_code expected;
    };
    const Case cases[] = {
        {"plain close", false, false, boost::asio::error::eof},
        {"TLS close notification", true, false, boost::asio::error::eof},
        // The system's number for a reset, not the library's own code for the cut.
        {"TLS cut without its close notification", true, true, boost::asio::error::connection_reset},
    };
    for(const Case& c : cases) {
        LoopbackServer::Options options = c.secure ? tls("good") : LoopbackServer::Options{};
        options.cutTls = c.cutTls;
        // Without a script the server closes as soon as the connection is set up, in the way
        // cutTls selects.
        LoopbackServer server(options, nullptr);
        Client client(c.secure);
        client.connect("127.0.0.1", server.port());
        ASSERT_TRUE(pumpUntil([&] { return client.connects == 1; })) << c.what;
        // The pending read is what notices the end of the stream; its callback has nothing to do.
        client.connection->read(4, [](uint8*, uint16) {});
        ASSERT_TRUE(pumpUntil([&] { return !client.errors.empty(); })) << c.what;
        server.join();
        ASSERT_EQ(client.errors.size(), 1u) << c.what;
        EXPECT_EQ(client.errors[0], c.expected) << c.what << ": " << client.errors[0].message();
        EXPECT_FALSE(client.connection->isConnected()) << c.what;
    }
}

TEST_F(ConnectionTest, EveryTlsFailureIsTheOneSecureTransportCode)
{
    struct Case
    {
        const char* what;
        // A function and not a ready port, so that each server starts only when its case is
        // reached. They all share the one loopback pointer, which is reset after each case.
        std::function<unsigned short()> startPeer;
        std::string host;
    };
    std::unique_ptr<LoopbackServer> loopback;
    const Case cases[] = {
        {"TLS 1.2 only",
         [&] {
             LoopbackServer::Options options = tls("good");
             // The certificate is the good one, so the protocol version is the only thing left for
             // the client to refuse.
             options.maxProtocol = TLS1_2_VERSION;
             loopback = std::make_unique<LoopbackServer>(options, nullptr);
             return loopback->port();
         },
         "127.0.0.1"},
        {"wrong name",
         [&] {
             loopback = std::make_unique<LoopbackServer>(tls("wrongname"), nullptr);
             return loopback->port();
         },
         "localhost"},
        {"unknown authority",
         [&] {
             loopback = std::make_unique<LoopbackServer>(tls("rogue"), nullptr);
             return loopback->port();
         },
         "127.0.0.1"},
        {"name only in the common name",
         [&] {
             loopback = std::make_unique<LoopbackServer>(tls("cnonly"), nullptr);
             return loopback->port();
         },
         "localhost"},
        {"address not in the certificate",
         [&] {
             loopback = std::make_unique<LoopbackServer>(tls("dnsonly"), nullptr);
             return loopback->port();
         },
         "127.0.0.1"},
    };
    for(const Case& c : cases) {
        const unsigned short port = c.startPeer();
        ASSERT_NE(port, 0) << c.what;
        Client client(true);
        client.connect(c.host, port);
        // A connect ends the wait too, so a peer accepted by mistake fails the next check at once
        // and not after the time limit.
        ASSERT_TRUE(pumpUntil([&] { return !client.errors.empty() || client.connects > 0; })) << c.what;
        EXPECT_EQ(client.connects, 0) << c.what;
        ASSERT_EQ(client.errors.size(), 1u) << c.what;
        EXPECT_EQ(client.errors[0], SecureTransportErrors::tlsFailure())
            << c.what << ": " << client.errors[0].message();
        EXPECT_EQ(client.errors[0].message(), SecureTransportErrors::instance().message(0));
        EXPECT_FALSE(client.connection->isConnected());
        loopback.reset();
    }
}

TEST_F(ConnectionTest, AnInvalidSetupFailsAtTheNextPollWithoutConnecting)
{
    // The explicit length of 10 (5 + 1 + 4) keeps the zero byte and what follows it; built from
    // the literal alone, the string would end at "local".
    const std::string nulHost("local\0host", 10);
    for(const std::string& host : {std::string(), nulHost, std::string("missing-ca")}) {
        if(host == "missing-ca")
            removeCa();
        // Nobody listens: a connect attempt would report a refusal instead.
        Client client(true);
        client.connect(host == "missing-ca" ? "127.0.0.1" : host, nettest::freePort());
        // The failure must not be reported from inside connect; one poll then has to deliver it.
        EXPECT_TRUE(client.errors.empty());
        Connection::poll();
        ASSERT_EQ(client.errors.size(), 1u) << host;
        EXPECT_EQ(client.errors[0], SecureTransportErrors::tlsFailure());
        EXPECT_FALSE(client.connection->isConnecting());
    }
}

TEST_F(ConnectionTest, DnsNamesAreSentAsServerNameAddressesAreNot)
{
    for(const char* host : {"localhost", "127.0.0.1"}) {
        LoopbackServer server(tls("good"), nullptr);
        Client client(true);
        client.connect(host, server.port());
        ASSERT_TRUE(pumpUntil([&] { return client.connects == 1 || !client.errors.empty(); }));
        EXPECT_EQ(client.connects, 1) << host;
        client.connection->close();
        // The join comes first because the server's thread stores the name, and the string is not
        // atomic.
        server.join();
        EXPECT_TRUE(server.handshakeOk());
        EXPECT_EQ(server.serverName(), std::string(host) == "localhost" ? "localhost" : "") << host;
    }
}
