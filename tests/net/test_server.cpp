#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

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

TEST(Server, NoOtherSocketTakesItsPort)
{
    const uint16_t port = nettest::freePort();
    ServerPtr server = Server::create(port);
    ASSERT_TRUE(server);
    // Another program asking for address reuse: on Windows that alone would let it share the
    // port and take the connections.
    namespace asio = boost::asio;
    asio::io_context context;
    for(const char* address : {"0.0.0.0", "127.0.0.1"}) {
        asio::ip::tcp::acceptor other(context);
        other.open(asio::ip::tcp::v4());
        other.set_option(asio::socket_base::reuse_address(true));
        boost::system::error_code error;
        other.bind(asio::ip::tcp::endpoint(asio::ip::make_address_v4(address), port), error);
        EXPECT_TRUE(error) << address;
    }
    server->close();

    // The port is the next listener's once the first one is closed.
    server = Server::create(port);
    ASSERT_TRUE(server);
    EXPECT_EQ(connectTo("127.0.0.1", port), LoopbackSocket::ConnectResult::Connected);
    server->close();
}
