#include <launcher/platform/network.h>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace launcher::platform {

// Not inherited by a started client, as close-on-exec does elsewhere.
curl_socket_t openSocket(int family, int type, int protocol)
{
    SOCKET socket = ::WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return socket == INVALID_SOCKET ? CURL_SOCKET_BAD : socket;
}

int closeSocket(curl_socket_t socket)
{
    return ::closesocket(socket);
}

bool socketConnected(curl_socket_t socket)
{
    sockaddr_storage peer{};
    int length = sizeof peer;
    return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// The system's certificate store, read into OpenSSL's by libcurl.
long systemTrustOptions()
{
    return CURLSSLOPT_NATIVE_CA;
}

bool parseAddress(AddressFamily family, const std::string& host, unsigned char* bytes)
{
    return ::inet_pton(family == AddressFamily::IPv4 ? AF_INET : AF_INET6, host.c_str(), bytes) == 1;
}

} // namespace launcher::platform
