#pragma once

// Included only by the network's own .cpp files (see connectionio.h).
#include <boost/asio/ip/tcp.hpp>

namespace net {

/// Sets the port options of an opened listener before it binds: no other socket may bind its
/// port while it listens. On POSIX systems that is address reuse, which also lets a new listener
/// bind the port while the connections of an earlier one wait out their close; on Windows
/// address reuse would let other sockets share the port, so there it is exclusive address use.
void keepListenerPortExclusive(boost::asio::ip::tcp::acceptor& acceptor);

} // namespace net
