/*
 * Supplies the shared category object and the error code for a failed TLS connection; the text is
 * the same whatever the value.
 */
#include <framework/net/securetransporterrors.h>

const char* SecureTransportErrors::name() const noexcept
{
    return "zorvane.tls";
}

std::string SecureTransportErrors::message(int) const
{
    return "Secure connection failed: TLS 1.3 and a valid server certificate for this host are required. "
           "No credentials were sent before verification. No plaintext fallback is available.";
}

const SecureTransportErrors& SecureTransportErrors::instance()
{
    // One object for the whole program: without an id of their own, categories compare by address.
    static const SecureTransportErrors category;
    return category;
}

boost::system::error_code SecureTransportErrors::tlsFailure()
{
    return boost::system::error_code(kTlsFailure, instance());
}
