/*
 * Decides, without touching the network, whether a redirect may be followed and whether a request
 * has waited too long in its current phase. Both answers depend only on the arguments and the
 * default settings; HttpGet supplies the chain and the measured times.
 */
#include <launcher/httpsettings.h>

#include <algorithm>

namespace launcher {
namespace {

struct Origin
{
    std::string scheme;
    std::string host;
    bool operator==(const Origin&) const = default;
};

// Scheme (in lower case) and host with port of an absolute address; user information is
// not part of the host.
Origin originOf(std::string_view url)
{
    Origin origin;
    size_t separator = url.find("://");
    if(separator == std::string_view::npos)
        return origin;
    for(char c : url.substr(0, separator))
        origin.scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    std::string_view authority = url.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // For u:p@h:8443 this leaves h:8443.
    size_t at = authority.find_last_of('@');
    if(at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    origin.host = std::string(authority);
    return origin;
}

} // namespace

Status redirectPolicy(std::string_view next, const std::vector<std::string>& via)
{
    // via holds one entry per request sent, so with a limit of 3 the fourth redirect, judged with
    // 4 entries, is refused.
    if(via.size() > static_cast<size_t>(HttpSettings{}.maxRedirects))
        return fail("too many redirects");
    if(via.empty() || !(originOf(next) == originOf(via.front())))
        return fail("cross-origin redirect rejected");
    return std::nullopt;
}

const char* overduePhase(const HttpSettings& settings, const RequestPhases& phases, RequestPhases::TimePoint now)
{
    if(!phases.connected)
        return now - phases.started > settings.connectTimeout ? "connection timed out" : nullptr;
    RequestPhases::TimePoint sent = *phases.connected;
    if(phases.secure) {
        if(!phases.secured)
            return now - *phases.connected > settings.tlsHandshakeTimeout ? "TLS handshake timed out" : nullptr;
        // The connection is noticed by polling and can be recorded later than the handshake's end;
        // the later time counts.
        sent = std::max(sent, *phases.secured);
    }
    // By default, a handshake ended at 5 s makes the headers overdue after 20 s.
    return now - sent > settings.responseHeaderTimeout ? "timed out awaiting response headers" : nullptr;
}

} // namespace launcher
