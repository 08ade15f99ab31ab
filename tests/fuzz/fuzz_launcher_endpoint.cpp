// Reads arbitrary text as update addresses and redirect targets: the first line is the address
// the launcher asks, the second a redirect target the server answers with. Whatever the
// launcher accepts must name, for libcurl too, the host that the launcher judged.
#include <launcher/endpoint.h>
#include <launcher/httpsettings.h>
#include <launcher/textcodec.h>

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if(!condition)
        __builtin_trap();
}

struct Origin
{
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

std::optional<std::string> urlPart(CURLU* url, CURLUPart which, unsigned flags = 0)
{
    char* text = nullptr;
    if(curl_url_get(url, which, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string value = text;
    curl_free(text);
    return value;
}

// The origin a request to address reaches, as libcurl reads the address; nothing when it
// cannot read it.
std::optional<Origin> curlOrigin(const std::string& address)
{
    CURLU* url = curl_url();
    std::optional<Origin> origin;
    if(curl_url_set(url, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        auto scheme = urlPart(url, CURLUPART_SCHEME);
        auto host = urlPart(url, CURLUPART_HOST);
        auto port = urlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        // Host names are the same in any letter case.
        if(scheme && host)
            origin = Origin{*scheme, launcher::asciiLower(*host), port.value_or("")};
    }
    curl_url_cleanup(url);
    return origin;
}

void checkEndpoint(const std::string& address, std::string_view development)
{
    auto endpoint = launcher::checkedURL(address, development);
    if(!endpoint)
        return;
    // The launcher asks for names below the address.
    auto reached = curlOrigin(endpoint->url + "/latest.json");
    check(reached.has_value());
    std::string host = reached->host;
    if(host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    check(host == launcher::asciiLower(endpoint->host));
    check(endpoint->scheme == "https" || development == "true");
}

// The chain starts at an address below an endpoint the launcher accepted.
void checkRedirect(const std::string& base, const std::string& next)
{
    auto endpoint = launcher::checkedURL(base, "true");
    if(!endpoint)
        return;
    const std::string first = endpoint->url + "/latest.json";
    if(launcher::redirectPolicy(next, {first}))
        return;
    auto from = curlOrigin(first), to = curlOrigin(next);
    if(from && to)
        check(*from == *to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    const std::string first(input.substr(0, newline));
    checkEndpoint(first, "false");
    checkEndpoint(first, "true");
    // libcurl hands redirect targets over as C strings.
    if(newline != std::string_view::npos && input.find('\0') == std::string_view::npos)
        checkRedirect(first, std::string(input.substr(newline + 1)));
    return 0;
}
