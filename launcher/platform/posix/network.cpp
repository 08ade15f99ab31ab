/*
 * Maps the network layer's socket and address calls onto their POSIX counterparts.
 */
#include <launcher/platform/backend.h>
#include <launcher/platform/network.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace launcher::platform {

curl_socket_t openSocket(int family, int type, int protocol)
{
    // Set while the socket is created, so no concurrent fork and exec can leak it.
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int closeSocket(curl_socket_t socket)
{
    return ::close(socket);
}

// libcurl's built-in bundle is the system's.
long systemTrustOptions()
{
    return 0;
}

int addressFromText(int family, const char* text, void* bytes)
{
    return ::inet_pton(family, text, bytes);
}

} // namespace launcher::platform
