/*
 * Drives the network classes from Lua and checks that values, errors and events cross between
 * script and C++ intact. A test runs script text that leaves its findings in Lua globals, then
 * reads them back with eval and evalTrue. Callbacks such as onConnect, onRecv and onError fill
 * those globals while pumpUntil or pumpFor runs, so a result is looked at after pumping. Tests
 * that create a protocol or a server end by clearing the globals and collecting garbage, so that
 * the objects do not linger into the next test.
 */
#include <boost/asio/error.hpp>

#include <tests/net/frametestutil.h>
#include <tests/net/netfixture.h>

using nettest::LoopbackServer;
using nettest::Peer;
using nettest::pumpUntil;

using loopback::LoopbackSocket;

class NetLua : public NetLuaTest
{};

TEST_F(NetLua, MessagesFromScripts)
{
    // The numbers given to create have no effect: a is as empty as a message made without them.
    run("a = InputMessage.create(1, 2, 3) b = InputMessage.create()");
    EXPECT_TRUE(evalTrue("a ~= b and a:eof() and a:getUnreadSize() == 0"));
    // pcall turns the C++ exception into a value the script can look at. The final true given to
    // find makes it search for the literal text instead of a Lua pattern.
    run("ok, err = pcall(a.getU8, a)");
    EXPECT_TRUE(evalTrue("not ok and err:find('InputMessage eof reached', 1, true) ~= nil")) << eval("err");

    run("o = OutputMessage.create() o:addU8(1) o:addU16(0x0302) o:addString('hi')");
    EXPECT_EQ(eval("o:getClassName()"), "OutputMessage");
    // One byte, two bytes, then a string of two length bytes and two characters: 1 + 2 + 4 = 7.
    EXPECT_EQ(eval("o:getMessageSize()"), "7");
    run("a:setBuffer(o:getBuffer())");
    EXPECT_TRUE(evalTrue(
        "a:getU8() == 1 and a:peekU16() == 0x0302 and a:getU16() == 0x0302 and a:getString() == 'hi' and a:eof()"));
    run("ok, err = pcall(o.addString, o, string.rep('x', 65537))");
    EXPECT_TRUE(evalTrue("not ok and err:find('string length > 65536', 1, true) ~= nil")) << eval("err");
}

TEST_F(NetLua, ProtocolFromScripts)
{
    // 4294967295 is the largest 32-bit value; passed through a signed 32-bit integer it would come
    // back as -1.
    run("p = Protocol.create() p:setXteaKey(1, 2, 3, 4294967295) k = p:getXteaKey()");
    EXPECT_TRUE(evalTrue("not p:isConnected() and not p:isConnecting() and p:getConnection() == nil"));
    EXPECT_TRUE(evalTrue("#k == 4 and k[1] == 1 and k[4] == 4294967295"));
    run("p:generateXteaKey() k2 = p:getXteaKey()");
    // The words 1, 2 and 3 would all have to come up again for this to fail by chance.
    EXPECT_TRUE(evalTrue("#k2 == 4 and (k2[1] ~= 1 or k2[2] ~= 2 or k2[3] ~= 3)"));
    run("p = nil collectgarbage()");
}

TEST_F(NetLua, ProtocolEventsReachTheScript)
{
    LoopbackServer server(tls("good"), [](Peer& peer) {
        // The body is a string with its own length in front, 2 + 5 = 7 bytes, so the frame header
        // holds 7. The script enables neither checksum nor encryption, so nothing else belongs in
        // the frame.
        std::string body = nettest::le16(5) + "hello";
        peer.write(nettest::le16(static_cast<unsigned>(body.size())) + body);
        // Closing makes the next read fail with the end of the stream.
    });
    // One recv brings one message. onConnect asks for the first and onRecv for the next, and that
    // second read meets the closed stream and leads to onError. The handler notes the connection
    // state while it runs, because that state is gone afterwards.
    run("p = Protocol.create()\n"
        "p.onConnect = function(self) connected = true self:recv() end\n"
        "p.onRecv = function(self, msg) got = msg:getString() self:recv() end\n"
        "p.onError = function(self, message, value)\n"
        "  seen = {connected = self:isConnected(), hasConnection = self:getConnection() ~= nil, message = message, "
        "value = value}\n"
        "end\n"
        "p:connect('127.0.0.1', " +
        std::to_string(server.port()) + ")");
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("seen ~= nil"); }));
    EXPECT_TRUE(evalTrue("connected"));
    EXPECT_EQ(eval("got"), "hello");
    // The event runs before anything is closed; right after it the protocol has disconnected.
    EXPECT_TRUE(evalTrue("seen.connected and seen.hasConnection"));
    EXPECT_EQ(eval("seen.value"), std::to_string(boost::asio::error::eof));
    EXPECT_TRUE(evalTrue("not p:isConnected() and p:getConnection() == nil"));
    run("p = nil collectgarbage()");
}

TEST_F(NetLua, ATlsFailureReachesTheScriptAsTheSecureTransportCode)
{
    // The CA has to be gone before connect is called. No server is started here, so the error must
    // come from the secure transport's setup and not from a peer.
    removeCa();
    run("p = Protocol.create()\n"
        "p.onError = function(self, message, value) err = {message = message, value = value} end\n"
        "p:connect('localhost', 1)");
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("err ~= nil"); }));
    EXPECT_EQ(eval("err.value"), "42848");
    // The # operator counts bytes, so this pins the length of the message and not its wording.
    EXPECT_EQ(eval("#err.message"), "174");
    run("p = nil collectgarbage()");
}

TEST_F(NetLua, APeerThatNeverReadsEndsTheProtocolWithTheConnectionsOwnError)
{
    nettest::IdlePeer idle;
    LoopbackServer server(tls("good"), idle.script());
    // Locals are destroyed in reverse order, so release goes before the server and before the idle
    // peer it refers to. This also holds when an ASSERT returns early, so the peer is let go
    // before the server is torn down.
    nettest::ReleaseOnExit release{idle};
    // This script does not call recv, so the error has to come from the sending side. flood is a
    // global function working on the global p, which lets the loop below call it by name.
    run("p = Protocol.create()\n"
        "p.onConnect = function(self) connected = true end\n"
        "p.onError = function(self, message, value) err = {message = message, value = value} end\n"
        "function flood() local o = OutputMessage.create() o:addString(string.rep('x', 60000)) p:send(o) end\n"
        "p:connect('127.0.0.1', " +
        std::to_string(server.port()) + ")");
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("connected"); }));
    // A frame a poll, far more in all than the socket buffers and the bound hold.
    for(int i = 0; i < 4096 && !evalTrue("err ~= nil"); ++i) {
        run("flood()");
        Connection::poll();
    }
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("err ~= nil"); }));
    EXPECT_EQ(eval("err.value"), "42849");
    EXPECT_EQ(eval("err.message"), "Connection lost: the other end stopped reading what was sent to it.");
    EXPECT_TRUE(evalTrue("not p:isConnected() and p:getConnection() == nil"));
    run("p = nil collectgarbage()");
}

TEST_F(NetLua, ServerCreateFailsOnAPortInUse)
{
    LoopbackServer holder({}, nullptr); // listens on its port until the test ends
    // The capture has to start before Server.create, which logs its failure at once.
    StdoutCapture log;
    run("s = Server.create(" + std::to_string(holder.port()) + ")");
    EXPECT_TRUE(evalTrue("s == nil"));
    EXPECT_EQ(log.count("ERROR: Failed to initialize server: "), 1u);
    LoopbackSocket::connectTo("127.0.0.1", holder.port()); // lets the holder finish
}

TEST_F(NetLua, ServerAcceptsOneConnectionPerAcceptNext)
{
    const unsigned short port = nettest::freePort();
    // The address is asked for only when value is 0, since a failed accept has no peer to ask
    // about. The table keeps the events in order, so later checks can pick them by index.
    run("accepts = {}\n"
        "s = Server.create(" +
        std::to_string(port) +
        ")\n"
        "s.onAccept = function(self, conn, message, value)\n"
        "  table.insert(accepts, {conn = conn, value = value, ip = value == 0 and conn:getIp() or 0})\n"
        "end\n"
        "s:acceptNext()");
    ASSERT_TRUE(evalTrue("s ~= nil and s:isOpen()"));
    // Blocking connects: the listener's backlog takes them at once.
    const LoopbackSocket first = LoopbackSocket::connectTo("127.0.0.1", port);
    const LoopbackSocket second = LoopbackSocket::connectTo("127.0.0.1", port);
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(second.valid());
    pumpUntil([&] { return evalTrue("#accepts >= 1"); });
    // Both clients are already connected, so an unwanted second accept could complete immediately.
    // The extra 50 ms give it time to show up in the count.
    nettest::pumpFor(50);
    EXPECT_EQ(eval("#accepts"), "1");
    EXPECT_EQ(eval("accepts[1].value"), "0");
    // The address comes as a number with its first part in the lowest byte: 127 + 1 * 16,777,216 =
    // 16,777,343 for 127.0.0.1.
    EXPECT_EQ(eval("accepts[1].ip"), std::to_string(127 | (1 << 24)));

    // The second client has been waiting in the backlog, so this accept needs no new connect.
    run("s:acceptNext()");
    EXPECT_TRUE(pumpUntil([&] { return evalTrue("#accepts == 2"); }));

    // A pending accept ends with the aborted value when the server closes.
    run("s:acceptNext() s:close()");
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("#accepts == 3"); }));
    EXPECT_EQ(eval("accepts[3].value"), std::to_string(boost::asio::error::operation_aborted));
    EXPECT_TRUE(evalTrue("not s:isOpen()"));
    // Closing a second time raises a Lua error, which pcall catches.
    run("ok, err = pcall(s.close, s)");
    EXPECT_TRUE(evalTrue("ok == false and type(err) == 'string'"));
    // An accept started after close still ends through the event.
    run("s:acceptNext()");
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("#accepts == 4"); }));
    EXPECT_EQ(eval("accepts[4].value"), std::to_string(boost::asio::error::bad_descriptor));
    run("accepts = nil s = nil collectgarbage()");
}

TEST_F(NetLua, ProtocolHttpDeliversBlocksEndingWithAnEmptyLine)
{
    // With no connection, recv and send must neither fail nor raise onRecv. The same object is
    // connected further down, after its onRecv has been replaced.
    run("h = ProtocolHttp.create() h.onRecv = function() early = true end h:recv() h:send('x')");
    nettest::pumpFor(20);
    EXPECT_TRUE(evalTrue("early == nil"));

    std::string request;
    LoopbackServer server({}, [&](Peer& peer) {
        request = peer.readOnce();
        // The text after the empty line has no empty line of its own, so it is not delivered as a
        // block; the second recv ends in onError when the peer closes.
        peer.write("HTTP/1.0 200 OK\r\nX-Test: y\r\n\r\nbody without end");
    });
    // The doubled backslashes leave \r\n in the script text for Lua to turn into control
    // characters.
    run("blocks = {}\n"
        "h.onConnect = function(self) self:send('GET / HTTP/1.0\\r\\n\\r\\n') self:recv() end\n"
        "h.onRecv = function(self, text) table.insert(blocks, text) self:recv() end\n"
        "h.onError = function(self, message, value) err = value end\n"
        "h:connect('127.0.0.1', " +
        std::to_string(server.port()) + ")");
    ASSERT_TRUE(pumpUntil([&] { return evalTrue("err ~= nil"); }));
    // The peer's script writes request, so the server must have finished before the test reads it.
    server.join();
    EXPECT_EQ(request, "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(eval("#blocks"), "1");
    EXPECT_EQ(eval("blocks[1]"), "HTTP/1.0 200 OK\r\nX-Test: y\r\n\r\n");
    EXPECT_EQ(eval("err"), std::to_string(boost::asio::error::eof));
    // Once the error has ended the connection, send and recv must again be accepted without
    // raising a script error.
    run("h:send('after') h:recv() h = nil collectgarbage()");
}
