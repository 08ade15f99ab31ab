#pragma once

#include <launcher/bytesource.h>
#include <launcher/cancelcontext.h>
#include <launcher/error.h>
#include <launcher/httpsettings.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace launcher {

// One GET request over libcurl whose body is read piece by piece. Redirects are followed here,
// not by libcurl, so that redirectPolicy decides each hop. The proxy comes from the
// environment; SSL_CERT_FILE, when set, names the certificate authorities to trust instead of
// the system's.
class HttpGet : public ByteSource
{
public:
    ~HttpGet() override;
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // Sends the request and waits for the final response's headers.
    static Expected<std::unique_ptr<HttpGet>> send(const std::string& url, const HttpSettings& settings,
                                                   const CancelContext& context);

    long status() const { return m_status; }
    // -1 when the response announced no length.
    int64_t contentLength() const { return m_contentLength; }
    Expected<size_t> read(char* data, size_t size) override;

private:
    struct Transfer;
    HttpGet(std::string url, const HttpSettings& settings, const CancelContext& context);

    Status start();
    // Drives the transfer until the headers are in, data is buffered or the transfer ended.
    Status pump(bool forHeaders);
    // The time-out of the phase the request waits in, when that phase has lasted too long.
    const char* overduePhase() const;

    std::string m_url;
    HttpSettings m_settings;
    CancelContext m_context;
    std::unique_ptr<Transfer> m_transfer;
    long m_status = 0;
    int64_t m_contentLength = -1;
};

} // namespace launcher
