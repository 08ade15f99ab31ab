/*
 * Opens a listening TCP socket and passes accepted connections to Lua. Scripts go through create,
 * which turns a constructor's exception into a log line and null. After that each acceptNext waits
 * for one peer, so a script calls it again to get another.
 */
#include <framework/net/server.h>

#include <framework/core/logger.h>
#include <framework/net/connectionio.h>
#include <framework/net/errortext.h>
#include <framework/net/listenerport.h>
#include <framework/stdext/format.h>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct Server::Io
{
    tcp::acceptor acceptor{net::ioContext()};
};

Server::Server(int port) : m_io(std::make_unique<Io>())
{
    tcp::acceptor& acceptor = m_io->acceptor;
    // Every IPv4 address: peers on other machines may connect, and scripts judge them with getIp
    // and the subnet functions.
    const tcp::endpoint endpoint(asio::ip::address_v4::any(), static_cast<uint16>(port));
    acceptor.open(endpoint.protocol());
    // Has to stand between open and bind: the option needs an open socket and has no effect on a
    // port already bound.
    net::keepListenerPortExclusive(acceptor);
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
}

Server::~Server()
{
    boost::system::error_code ignored;
    // The overload with an error code does not throw, as a destructor must not.
    m_io->acceptor.close(ignored);
}

ServerPtr Server::create(int port)
{
    try {
        return ServerPtr(new Server(port));
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to initialize server: %s", e.what()));
        return nullptr;
    }
}

void Server::acceptNext()
{
    ConnectionPtr connection(new Connection(false));
    connection->setConnecting();
    ServerPtr self = static_self_cast<Server>();
    // The handler holds server and connection until the accept ends. On failure onAccept still
    // fires, with a non-zero code.
    m_io->acceptor.async_accept(connection->io().socket(), [self, connection](const boost::system::error_code& error) {
        if(!error)
            connection->setAccepted();
        self->callLuaField("onAccept", connection, net::errorText(error), error.value());
    });
}

void Server::close()
{
    m_isOpen = false;
    m_io->acceptor.cancel();
    m_io->acceptor.close();
}
