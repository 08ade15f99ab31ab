#include <launcher/httpsettings.h>

#include <gtest/gtest.h>

#include <string>

namespace launcher {
namespace {

using namespace std::chrono_literals;
using TimePoint = RequestPhases::TimePoint;

std::string overdue(const HttpSettings& settings, const RequestPhases& phases, std::chrono::milliseconds at)
{
    const char* text = overduePhase(settings, phases, phases.started + at);
    return text ? text : "";
}

// Phase times in milliseconds from the request's start; a negative one is not reached.
RequestPhases phases(bool secure, int connectedMs, int securedMs = -1)
{
    RequestPhases phases;
    phases.started = TimePoint(100s);
    phases.secure = secure;
    if(connectedMs >= 0)
        phases.connected = phases.started + std::chrono::milliseconds(connectedMs);
    if(securedMs >= 0)
        phases.secured = phases.started + std::chrono::milliseconds(securedMs);
    return phases;
}

// Time-outs that differ from each other, so that a phase counted with another's shows.
HttpSettings settings()
{
    HttpSettings settings;
    settings.connectTimeout = 2s;
    settings.tlsHandshakeTimeout = 5s;
    settings.responseHeaderTimeout = 11s;
    return settings;
}

TEST(RequestPhases, EachPhaseCountsItsOwnTimeOutFromItsOwnStart)
{
    struct Case
    {
        const char* what;
        RequestPhases phases;
        std::chrono::milliseconds at;
        std::string expected;
    };
    const Case cases[] = {
        {"connecting, at its time-out", phases(true, -1), 2000ms, ""},
        {"connecting, past it", phases(true, -1), 2001ms, "connection timed out"},
        // Connected late: the handshake's 5 s run from the connection, not from the start, and
        // the connect time-out no longer counts.
        {"handshake at its time-out", phases(true, 1900), 6900ms, ""},
        {"handshake past it", phases(true, 1900), 6901ms, "TLS handshake timed out"},
        {"handshake longer than the connect time-out", phases(true, 100), 3000ms, ""},
        // Secured late: the headers' 11 s run from the handshake's end.
        {"headers after a long handshake", phases(true, 1000, 5900), 16900ms, ""},
        {"headers past their time-out", phases(true, 1000, 5900), 16901ms, "timed out awaiting response headers"},
        // Without TLS the headers count from the connection.
        {"plain headers at their time-out", phases(false, 1000), 12000ms, ""},
        {"plain headers past it", phases(false, 1000), 12001ms, "timed out awaiting response headers"},
    };
    for(const Case& c : cases)
        EXPECT_EQ(overdue(settings(), c.phases, c.at), c.expected) << c.what;
}

} // namespace
} // namespace launcher
