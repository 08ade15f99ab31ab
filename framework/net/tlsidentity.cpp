#include <framework/net/connection.h>

#include <stdexcept>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/system/system_error.hpp>

namespace {

bool isIpAddress(const std::string& host)
{
    boost::system::error_code error;
    boost::asio::ip::make_address_v6(host, error);
    if(!error)
        return true;
    boost::asio::ip::make_address_v4(host, error);
    return !error;
}

} // namespace

void Connection::setupTlsIdentity(ssl_ctx_st* context, ssl_st* ssl, const std::string& caFile, const std::string& host)
{
    if(host.empty() || host.find('\0') != std::string::npos)
        throw std::runtime_error("Invalid TLS identity");

    if(SSL_set_min_proto_version(ssl, TLS1_3_VERSION) != 1)
        throw std::runtime_error("TLS 1.3 unavailable");

    // The file is the only trust: neither the system store nor OpenSSL's default paths.
    ERR_clear_error();
    if(SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) != 1) {
        const boost::system::error_code error(static_cast<int>(ERR_get_error()),
                                              boost::asio::error::get_ssl_category());
        throw boost::system::system_error(error, "load_verify_file");
    }

    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // Names count only in the subject alternative names: a certificate without them is not
    // taken on its common name.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);

    if(isIpAddress(host)) {
        // An address identity sends no server name.
        if(X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1)
            throw std::runtime_error("Invalid TLS IP identity");
        return;
    }
    if(SSL_set1_host(ssl, host.c_str()) != 1 || SSL_set_tlsext_host_name(ssl, host.c_str()) != 1)
        throw std::runtime_error("Invalid TLS DNS identity");
}
