/*
 * Claims the listening port for this socket alone, so no other socket can bind it too; call it
 * after open and before bind.
 */
#include <framework/net/listenerport.h>

void net::keepListenerPortExclusive(boost::asio::ip::tcp::acceptor& acceptor)
{
    using ExclusiveAddressUse = boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    // This overload throws if the system refuses the option.
    acceptor.set_option(ExclusiveAddressUse(true));
}
