#pragma once

#include <launcher/error.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// How the release server's HTTP client is configured; the transfer itself lives with the
// server access code.
struct HttpSettings
{
    bool proxyFromEnvironment = true;
    std::chrono::seconds connectTimeout{15};
    std::chrono::seconds keepAlive{30};
    std::chrono::seconds tlsHandshakeTimeout{10};
    std::chrono::seconds responseHeaderTimeout{15};
    std::chrono::seconds idleConnectionTimeout{90};
    std::chrono::seconds requestTimeout{45};
    int maxRedirects = 3;
};

// Whether to follow a redirect to next, given the requests of the chain so far (first one
// first): at most three, and only to the scheme and host (with port) of the first request.
Status redirectPolicy(std::string_view next, const std::vector<std::string>& via);

} // namespace launcher
