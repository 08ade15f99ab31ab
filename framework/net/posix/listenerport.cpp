/*
 * Turns on address reuse, which only affects a later bind.
 */
#include <framework/net/listenerport.h>

void net::keepListenerPortExclusive(boost::asio::ip::tcp::acceptor& acceptor)
{
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
}
