#pragma once

#include <launcher/error.h>

#include <string>
#include <string_view>

namespace launcher {

// An update address that passed the endpoint policy.
struct Endpoint
{
    std::string url;
    std::string scheme;
    // Without port; an IPv6 literal without its brackets.
    std::string host;
};

// The endpoint policy: HTTPS to a public host, or with the development flag "true" any HTTPS
// host and plain HTTP to a literal loopback address. Host names are never resolved here.
Expected<Endpoint> checkedURL(std::string_view address, std::string_view development);

} // namespace launcher
