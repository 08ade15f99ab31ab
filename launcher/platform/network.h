#pragma once

#include <curl/curl.h>

#include <string>

// The sockets of the HTTP client, the system's certificate authorities and the parsing of
// address literals. Sockets are those of the system's own socket interface on every system.
namespace launcher::platform {

// A socket that no started program inherits; CURL_SOCKET_BAD on failure.
curl_socket_t openSocket(int family, int type, int protocol);
int closeSocket(curl_socket_t socket);
// Whether the socket has reached its peer.
bool socketConnected(curl_socket_t socket);

// CURLOPT_SSL_OPTIONS bits that make a transfer trust the system's certificate authorities when
// no file names them.
long systemTrustOptions();

enum class AddressFamily { IPv4, IPv6 };
// Fills bytes (4 or 16 of them) from a numeric address; false when host is no such address.
bool parseAddress(AddressFamily family, const std::string& host, unsigned char* bytes);

} // namespace launcher::platform
