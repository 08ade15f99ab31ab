#pragma once

#include <launcher/error.h>

#include <chrono>
#include <optional>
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

// When the phases of one request began; a phase not reached yet is unset.
struct RequestPhases
{
    using TimePoint = std::chrono::steady_clock::time_point;
    TimePoint started;
    std::optional<TimePoint> connected;
    // Only an https request has a TLS handshake: secured is when it ended.
    bool secure = false;
    std::optional<TimePoint> secured;
};

// The time-out text of the phase a request waits in when that phase has lasted longer than its
// own time-out, null otherwise. Each phase counts from its own start: the connection from the
// request's, the TLS handshake from the connection, the response headers from the handshake's
// end (from the connection without TLS).
const char* overduePhase(const HttpSettings& settings, const RequestPhases& phases, RequestPhases::TimePoint now);

// Whether to follow a redirect to next, given the requests of the chain so far (first one
// first): at most three, and only to the scheme and host (with port) of the first request.
Status redirectPolicy(std::string_view next, const std::vector<std::string>& via);

} // namespace launcher
