#include <launcher/platform/backend.h>
#include <launcher/platform/network.h>

// The parts of network.h that every system shares. curl/curl.h brings the system's socket
// interface along with curl_socket_t (sys/socket.h, or winsock2.h and ws2tcpip.h on Windows).
namespace launcher::platform {

bool socketConnected(curl_socket_t socket)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

bool parseAddress(AddressFamily family, const std::string& host, unsigned char* bytes)
{
    return addressFromText(family == AddressFamily::IPv4 ? AF_INET : AF_INET6, host.c_str(), bytes) == 1;
}

} // namespace launcher::platform
