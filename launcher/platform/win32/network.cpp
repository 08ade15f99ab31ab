#include <launcher/platform/backend.h>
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

// The system's certificate store, read into OpenSSL's by libcurl.
long systemTrustOptions()
{
    return CURLSSLOPT_NATIVE_CA;
}

int addressFromText(int family, const char* text, void* bytes)
{
    return ::inet_pton(family, text, bytes);
}

} // namespace launcher::platform
