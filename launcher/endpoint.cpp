/*
 * Decides whether an update address may be used. checkedURL first refuses text that could be read
 * in more than one way, then lets libcurl split it and refuses parts an update address must not
 * have, and last judges scheme and host. For that, classify sorts a literal address by its range,
 * and a host name counts as no address at all.
 */
#include <launcher/endpoint.h>
#include <launcher/textcodec.h>
#include <launcher/platform/network.h>

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace launcher {
namespace {

struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// libcurl allocates the text of a part; this frees it on each way out of part().
struct CurlText
{
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// A part of the parsed address; nothing when the address has no such part.
bool part(CURLU* url, CURLUPart which, std::string& out)
{
    CurlText value;
    if(curl_url_get(url, which, &value.text, 0) != CURLUE_OK || !value.text)
        return false;
    out = value.text;
    return true;
}

// Local covers private, link-local and unspecified addresses, Loopback the machine itself;
// NotAddress is a host name.
enum class Literal { NotAddress, Loopback, Local, Public };

Literal classifyIPv4(const unsigned char* a)
{
    if(a[0] == 127)
        return Literal::Loopback;
    bool unspecified = a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0;
    // The mask keeps the upper four bits of the second byte, which covers 172.16 to 172.31: 20 &
    // 0xf0 is 16 and private, 32 & 0xf0 is 32 and public.
    bool isPrivate = a[0] == 10 || (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168);
    bool linkLocal = a[0] == 169 && a[1] == 254;
    return unspecified || isPrivate || linkLocal ? Literal::Local : Literal::Public;
}

Literal classify(const std::string& host)
{
    std::array<unsigned char, 16> bytes{};
    if(platform::parseAddress(platform::AddressFamily::IPv4, host, bytes.data()))
        return classifyIPv4(bytes.data());
    if(!platform::parseAddress(platform::AddressFamily::IPv6, host, bytes.data()))
        return Literal::NotAddress;
    static constexpr unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if(std::equal(std::begin(mapped), std::end(mapped), bytes.begin()))
        return classifyIPv4(bytes.data() + 12);
    // With fifteen leading zero bytes the last one decides: "::1" is loopback and "::" is the
    // unspecified address.
    bool zeroPrefix = std::all_of(bytes.begin(), bytes.begin() + 15, [](unsigned char b) { return b == 0; });
    if(zeroPrefix && bytes[15] == 1)
        return Literal::Loopback;
    if(zeroPrefix && bytes[15] == 0)
        return Literal::Local;
    // These are the ranges fc00::/7 (first byte fc or fd) and fe80::/10 (second byte 80 to bf).
    bool uniqueLocal = (bytes[0] & 0xfe) == 0xfc;
    bool linkLocal = bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
    return uniqueLocal || linkLocal ? Literal::Local : Literal::Public;
}

} // namespace

Expected<Endpoint> checkedURL(std::string_view address, std::string_view development)
{
    const Error invalid = fail("invalid update endpoint");
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    // The length 5 is given because the list starts with a NUL, which would otherwise end it. A
    // NUL in the address has to be refused here, since c_str() below would hide all that follows
    // it.
    if(!url || address.find_first_of(std::string_view("\0 \t\r\n", 5)) != std::string_view::npos)
        return invalid;
    // libcurl's parser is lenient with slashes; an address names its host right after the
    // scheme's "://", not after a later one in its path ("https:/host/x://y").
    size_t authority = address.find("://");
    if(authority == std::string_view::npos || address.find_first_of(":/") != authority ||
       authority + 3 >= address.size() || address[authority + 3] == '/')
        return invalid;
    std::string text(address);
    // The flag lets libcurl parse schemes it does not support, so that the scheme is judged by the
    // policy below.
    if(curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return invalid;
    Endpoint endpoint;
    std::string unused;
    if(!part(url.get(), CURLUPART_SCHEME, endpoint.scheme) || !part(url.get(), CURLUPART_HOST, endpoint.host) ||
       endpoint.host.empty() || part(url.get(), CURLUPART_USER, unused) ||
       part(url.get(), CURLUPART_PASSWORD, unused) || part(url.get(), CURLUPART_QUERY, unused) ||
       part(url.get(), CURLUPART_FRAGMENT, unused) || address.find('#') != std::string_view::npos ||
       address.find('?') != std::string_view::npos)
        return invalid;
    // parseAddress gets an IPv6 literal without brackets: "[::1]" becomes "::1".
    if(endpoint.host.size() > 2 && endpoint.host.front() == '[' && endpoint.host.back() == ']')
        endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
    endpoint.scheme = asciiLower(endpoint.scheme);
    endpoint.url = text;

    bool developing = development == "true";
    Literal literal = classify(endpoint.host);
    if(endpoint.scheme == "https") {
        bool local =
            asciiLower(endpoint.host) == "localhost" || literal == Literal::Loopback || literal == Literal::Local;
        if(local && !developing)
            return fail("public update endpoint cannot be local");
        return endpoint;
    }
    if(developing && endpoint.scheme == "http" && literal == Literal::Loopback)
        return endpoint;
    return fail("update endpoint requires HTTPS; development HTTP accepts only a literal loopback address");
}

} // namespace launcher
