#include <launcher/platform/network.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace launcher::platform {

curl_socket_t openSocket(int family, int type, int protocol)
{
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int closeSocket(curl_socket_t socket)
{
    return ::close(socket);
}

bool socketConnected(curl_socket_t socket)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// libcurl's built-in bundle is the system's.
long systemTrustOptions()
{
    return 0;
}

bool parseAddress(AddressFamily family, const std::string& host, unsigned char* bytes)
{
    return ::inet_pton(family == AddressFamily::IPv4 ? AF_INET : AF_INET6, host.c_str(), bytes) == 1;
}

} // namespace launcher::platform
