#include <gtest/gtest.h>

#include <framework/net/server.h>
#include <tests/net/nettestsupport.h>

using loopback::LoopbackSocket;

namespace {

// A blocking connect; the system completes the handshake before any accept.
LoopbackSocket::ConnectResult connectTo(const char* ip, uint16_t port)
{
    LoopbackSocket::ConnectResult result;
    LoopbackSocket::connectTo(ip, port, &result);
    return result;
}

} // namespace

TEST(Server, ListensOnEveryIpv4Address)
{
    const uint16_t port = nettest::freePort();
    const ServerPtr server = Server::create(port);
    ASSERT_TRUE(server);
    // A socket is bound to one address or to all: taking connections on two addresses of the
    // loopback network shows it is bound to all.
    EXPECT_EQ(connectTo("127.0.0.1", port), LoopbackSocket::ConnectResult::Connected);
    EXPECT_EQ(connectTo("127.0.0.2", port), LoopbackSocket::ConnectResult::Connected);
    server->close();

    // A listener on 127.0.0.1 alone refuses the same connection.
    const LoopbackSocket loopbackOnly = LoopbackSocket::listenOn("127.0.0.1");
    ASSERT_TRUE(loopbackOnly.valid());
    EXPECT_EQ(connectTo("127.0.0.2", loopbackOnly.localPort()), LoopbackSocket::ConnectResult::Refused);
}
