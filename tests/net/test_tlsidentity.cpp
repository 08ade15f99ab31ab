/*
 * Runs TLS handshakes in memory to check which servers a client accepts once its identity is set
 * up, and how an impossible setup is reported. A handshake test builds a client and server pair,
 * configures the client through setup, then calls run, which gives the client's verdict. The setup
 * must come first, since it decides what the client sends and verifies. One set of certificates
 * serves the whole suite. The last test stands apart and pins the code and text of a failed secure
 * connection.
 */
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <framework/net/connection.h>
#include <framework/net/securetransporterrors.h>
#include <tests/net/nettestsupport.h>

namespace {

/// One client and one server TLS object joined by a memory pipe; the client is configured by
/// setupTlsIdentity, the server presents the named leaf certificate.
class MemoryHandshake
{
public:
    MemoryHandshake(const nettest::TestPki& pki, const std::string& leaf, int serverMaxProtocol = 0)
    {
        m_clientContext = SSL_CTX_new(TLS_client_method());
        m_serverContext = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(m_serverContext, pki.certFile(leaf).c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(m_serverContext, pki.keyFile(leaf).c_str(), SSL_FILETYPE_PEM);
        if(serverMaxProtocol)
            SSL_CTX_set_max_proto_version(m_serverContext, serverMaxProtocol);
        m_client = SSL_new(m_clientContext);
        m_server = SSL_new(m_serverContext);
        BIO* clientBio = nullptr;
        BIO* serverBio = nullptr;
        // Size 0 gives both halves the default buffer. What one side writes the other reads, so
        // one thread can drive the two in turn.
        BIO_new_bio_pair(&clientBio, 0, &serverBio, 0);
        // The same BIO serves reading and writing, and SSL_set_bio takes over its one reference.
        // SSL_free releases it, so the destructor must not.
        SSL_set_bio(m_client, clientBio, clientBio);
        SSL_set_bio(m_server, serverBio, serverBio);
        SSL_set_connect_state(m_client);
        SSL_set_accept_state(m_server);
    }
    ~MemoryHandshake()
    {
        SSL_free(m_client);
        SSL_free(m_server);
        SSL_CTX_free(m_clientContext);
        SSL_CTX_free(m_serverContext);
    }

    void setup(const std::string& caFile, const std::string& host)
    {
        Connection::setupTlsIdentity(m_clientContext, m_client, caFile, host);
    }

    /// Runs both sides until the client finishes or fails; true when the client verified.
    bool run()
    {
        bool clientDone = false;
        for(int round = 0; round < 50 && !clientDone; ++round) {
            // The client goes first because the server waits for its hello. It then stops with a
            // want-read until the server has answered.
            const int c = SSL_do_handshake(m_client);
            if(c == 1)
                return true;
            const int error = SSL_get_error(m_client, c);
            if(error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return false;
            // The server's result is ignored: a refusal on its side reaches the client as an
            // alert, or as silence that uses up the rounds.
            SSL_do_handshake(m_server);
        }
        ERR_clear_error();
        return false;
    }

    std::string serverName() const
    {
        // The server knows the name once it has read the client's hello, so it can be checked even
        // after the client refused the certificate. Null means that no name was sent.
        const char* name = SSL_get_servername(m_server, TLSEXT_NAMETYPE_host_name);
        return name ? name : "";
    }

private:
    SSL_CTX* m_clientContext;
    SSL_CTX* m_serverContext;
    SSL* m_client;
    SSL* m_server;
};

class TlsIdentity : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_pki = new nettest::TestPki; }
    static void TearDownTestSuite() { delete s_pki; }
    static inline nettest::TestPki* s_pki = nullptr;
};

} // namespace

TEST_F(TlsIdentity, VerifiesTheChainAndTheHostIdentity)
{
    ASSERT_TRUE(s_pki->ok());
    struct Case
    {
        const char* leaf;
        const char* host;
        bool verified;
        const char* serverName;
    };
    // An address is verified but not sent as a server name, hence the empty last column. The
    // wildcard stands for exactly one label: a.example.test fits, a.b.example.test does not.
    const Case cases[] = {
        {"good", "localhost", true, "localhost"},
        {"good", "127.0.0.1", true, ""},
        {"good", "::1", true, ""},
        {"dnsonly", "127.0.0.1", false, ""}, // an address needs an address entry
        {"wrongname", "localhost", false, "localhost"},
        {"rogue", "localhost", false, "localhost"}, // another authority
        {"wildcard", "a.example.test", true, "a.example.test"},
        {"wildcard", "a.b.example.test", false, "a.b.example.test"},
        {"partial", "ab.example.test", false, "ab.example.test"}, // no partial wildcards
        {"cnonly", "localhost", false, "localhost"},              // the common name is never a host name
    };
    for(const Case& c : cases) {
        MemoryHandshake handshake(*s_pki, c.leaf);
        handshake.setup(s_pki->caFile(), c.host);
        EXPECT_EQ(handshake.run(), c.verified) << c.leaf << " for " << c.host;
        EXPECT_EQ(handshake.serverName(), c.serverName) << c.leaf << " for " << c.host;
    }
}

TEST_F(TlsIdentity, RefusesAServerWithoutTls13)
{
    ASSERT_TRUE(s_pki->ok());
    // The same leaf and host pass in the table above, so only the version cap can make this fail.
    MemoryHandshake handshake(*s_pki, "good", TLS1_2_VERSION);
    handshake.setup(s_pki->caFile(), "localhost");
    EXPECT_FALSE(handshake.run());
}

TEST_F(TlsIdentity, SetupFailuresThrow)
{
    ASSERT_TRUE(s_pki->ok());
    // The length of 10 keeps the embedded zero byte (5 + 1 + 4); without it the string would end
    // after "local".
    for(const std::string& host : {std::string(), std::string("local\0host", 10)}) {
        MemoryHandshake handshake(*s_pki, "good");
        try {
            handshake.setup(s_pki->caFile(), host);
            ADD_FAILURE() << "accepted an invalid host";
        } catch(const std::runtime_error& e) {
            // Boost's system_error is a runtime_error too and would be caught here, so the exact
            // text tells them apart.
            EXPECT_STREQ(e.what(), "Invalid TLS identity");
        }
    }
    MemoryHandshake handshake(*s_pki, "good");
    try {
        handshake.setup("/nonexistent/transport-ca.pem", "localhost");
        ADD_FAILURE() << "accepted a missing authority file";
    } catch(const boost::system::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("load_verify_file"), std::string::npos) << e.what();
    }
}

TEST(SecureTransportErrors, OneNameAndOneTextForEveryCode)
{
    const boost::system::error_code code = SecureTransportErrors::tlsFailure();
    EXPECT_EQ(code.value(), 42848);
    EXPECT_STREQ(code.category().name(), "zorvane.tls");
    EXPECT_EQ(&code.category(), &SecureTransportErrors::instance());
    const std::string text = code.message();
    EXPECT_EQ(text.size(), 174u);
    EXPECT_EQ(text.rfind("Secure connection failed: TLS 1.3", 0), 0u);
    // The value plays no part in the text, be it zero, negative or another code.
    for(int value : {0, -5, 10060})
        EXPECT_EQ(SecureTransportErrors::instance().message(value), text);
}
