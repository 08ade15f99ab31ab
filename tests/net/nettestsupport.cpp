/*
 * Supplies the far end of a network test: it makes short-lived certificates as PEM files and
 * serves one loopback connection on a thread of its own, in plain text or TLS. The server thread
 * hands the accepted connection to a script, then closes it and marks itself done. Meanwhile the
 * test thread polls the client's connections, so both ends can make progress at once.
 */
#include <tests/net/nettestsupport.h>

#include <chrono>
#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <framework/net/connection.h>

using loopback::LoopbackSocket;

namespace nettest {

namespace {

// Limits each single wait, not a whole script: a reader that gets its data in several pieces may
// wait this long for each.
constexpr int kPeerTimeoutMillis = 5000;

struct Freer
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* cert) const { X509_free(cert); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer>;
using CertPtr = std::unique_ptr<X509, Freer>;
using BioPtr = std::unique_ptr<BIO, Freer>;

CertPtr readCertificate(const std::string& file)
{
    BioPtr bio(BIO_new_file(file.c_str(), "r"));
    return CertPtr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

KeyPtr readKey(const std::string& file)
{
    BioPtr bio(BIO_new_file(file.c_str(), "r"));
    return KeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool addExtension(X509* cert, X509V3_CTX& context, int nid, const std::string& value)
{
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    const bool added = extension && X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added; a
    // null one is accepted.
    X509_EXTENSION_free(extension);
    return added;
}

} // namespace

TestPki::TestPki()
{
    // The authorities come first because each leaf is signed with files they have written. The
    // chain stops at the first failure, leaving m_ok false. The rogue leaf carries the same
    // alternative names as good but is signed by otherca, so trusting ca.pem does not cover it.
    m_ok = makeCa("ca") && makeCa("otherca") && makeLeaf("good", "DNS:localhost,IP:127.0.0.1,IP:::1", "ca") &&
           makeLeaf("dnsonly", "DNS:localhost", "ca") && makeLeaf("wrongname", "DNS:other.example", "ca") &&
           makeLeaf("rogue", "DNS:localhost,IP:127.0.0.1,IP:::1", "otherca") &&
           makeLeaf("wildcard", "DNS:*.example.test", "ca") && makeLeaf("partial", "DNS:a*.example.test", "ca") &&
           makeLeaf("cnonly", "", "ca", "localhost");
    m_caFile = m_dir.file("ca.pem");
}

bool TestPki::makeCa(const std::string& name)
{
    // An empty issuer means self-signed. The subject key identifier must precede the authority
    // one, which in a self-signed certificate is taken from the extension just added.
    return makeCertificate(name, name + "-test-authority", std::string(),
                           {{NID_subject_key_identifier, "hash"},
                            {NID_authority_key_identifier, "keyid:always"},
                            {NID_basic_constraints, "critical,CA:TRUE"}},
                           2);
}

bool TestPki::makeLeaf(const std::string& name, const std::string& altNames, const std::string& ca,
                       const std::string& commonName)
{
    std::vector<std::pair<int, std::string>> extensions = {{NID_subject_key_identifier, "hash"},
                                                           {NID_authority_key_identifier, "keyid"},
                                                           {NID_basic_constraints, "CA:FALSE"}};
    // Without alternative names the extension is left out, so cnonly gives its host in the common
    // name alone.
    if(!altNames.empty())
        extensions.emplace_back(NID_subject_alt_name, altNames);
    return makeCertificate(name, commonName.empty() ? name : commonName, ca, extensions, 1);
}

// Writes "<name>.key" and "<name>.pem": a new P-256 key and its certificate, signed by the
// issuer's key (self-signed when no issuer is named).
bool TestPki::makeCertificate(const std::string& name, const std::string& commonName, const std::string& issuer,
                              const std::vector<std::pair<int, std::string>>& extensions, int days)
{
    // Shared by all instances, so certificates of equally named issuers do not repeat a serial
    // number within a process.
    static long serial = 1;
    const KeyPtr key(EVP_EC_gen("prime256v1"));
    const CertPtr cert(X509_new());
    if(!key || !cert)
        return false;
    CertPtr issuerCert;
    KeyPtr issuerKey;
    if(!issuer.empty()) {
        issuerCert = readCertificate(certFile(issuer));
        issuerKey = readKey(keyFile(issuer));
        if(!issuerCert || !issuerKey)
            return false;
    }
    X509* signer = issuerCert ? issuerCert.get() : cert.get();
    X509_set_version(cert.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400L * days);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // Follows the subject name because a self-signed certificate copies its own.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // The subject key identifier is a hash of this key, so it has to be set before the extensions
    // are added.
    X509_set_pubkey(cert.get(), key.get());
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, signer, cert.get(), nullptr, nullptr, 0);
    for(const auto& [nid, value] : extensions)
        if(!addExtension(cert.get(), context, nid, value))
            return false;
    if(X509_sign(cert.get(), issuerKey ? issuerKey.get() : key.get(), EVP_sha256()) <= 0)
        return false;
    const BioPtr keyOut(BIO_new_file(keyFile(name).c_str(), "w"));
    const BioPtr certOut(BIO_new_file(certFile(name).c_str(), "w"));
    return keyOut && certOut &&
           PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
           PEM_write_bio_X509(certOut.get(), cert.get()) == 1;
}

// SSL_read may leave part of a decrypted record behind: after 4 bytes of a 10 byte record, the
// other 6 wait in the SSL object while the socket may show nothing to read.
bool Peer::waitReadable()
{
    if(m_ssl && SSL_pending(m_ssl) > 0)
        return true;
    return m_socket.waitReadable(kPeerTimeoutMillis);
}

int Peer::readSome(char* buffer, size_t size)
{
    if(m_ssl)
        return SSL_read(m_ssl, buffer, static_cast<int>(size));
    return static_cast<int>(m_socket.receive(buffer, size));
}

bool Peer::write(const std::string& bytes)
{
    if(bytes.empty())
        return true;
    if(m_ssl)
        return SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    size_t sent = 0;
    // A plain send may take only part of the data, so it continues from the first unsent byte.
    while(sent < bytes.size()) {
        const long n = m_socket.send(bytes.data() + sent, bytes.size() - sent);
        if(n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Asks for no more than is missing, so bytes after the first n stay for the next read; 5000 takes
// at least two reads, as one gives at most 4096. On failure, out keeps what had arrived.
bool Peer::readExact(size_t n, std::string& out)
{
    out.clear();
    char buffer[4096];
    while(out.size() < n) {
        if(!waitReadable())
            return false;
        const int got = readSome(buffer, std::min(sizeof(buffer), n - out.size()));
        if(got <= 0)
            return false;
        out.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

// Returns whatever one read gives, which may be part of a message. A timeout, an error and a close
// all give an empty string.
std::string Peer::readOnce()
{
    char buffer[65536];
    if(!waitReadable())
        return {};
    const int got = readSome(buffer, sizeof(buffer));
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

std::string Peer::readToEnd()
{
    std::string out;
    char buffer[4096];
    while(waitReadable()) {
        const int got = readSome(buffer, sizeof(buffer));
        if(got <= 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

// Data is discarded and any failed read counts as a close; false means a full wait passed in
// silence.
bool Peer::waitForClose()
{
    char buffer[256];
    while(waitReadable()) {
        if(readSome(buffer, sizeof(buffer)) <= 0)
            return true;
    }
    return false;
}

bool Peer::waitForCloseNotify()
{
    char buffer[256];
    while(m_ssl && waitReadable()) {
        const int got = SSL_read(m_ssl, buffer, sizeof(buffer));
        // Only a received close_notify gives SSL_ERROR_ZERO_RETURN; a connection cut without one
        // reports another error.
        if(got <= 0)
            return SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN;
    }
    return false;
}

LoopbackServer::LoopbackServer(const Options& options, std::function<void(Peer&)> script) : m_options(options)
{
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns, even if accept has not run yet.
    m_listener = LoopbackSocket::listenOn(m_options.bindAddress);
    m_port = m_listener.localPort();

    if(!m_options.certFile.empty()) {
        m_context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(m_context, m_options.certFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(m_context, m_options.keyFile.c_str(), SSL_FILETYPE_PEM);
        if(m_options.maxProtocol)
            SSL_CTX_set_max_proto_version(m_context, m_options.maxProtocol);
    }
    m_thread = std::thread([this, script] { run(script); });
}

LoopbackServer::~LoopbackServer()
{
    // The thread uses m_context, so it must have ended before the context is freed.
    join();
    if(m_context)
        SSL_CTX_free(m_context);
}

void LoopbackServer::join()
{
    if(m_thread.joinable())
        m_thread.join();
    m_listener.close();
}

std::string LoopbackServer::serverName() const
{
    // The server thread writes m_serverName, so it is withheld until that thread has set m_done.
    return m_done ? m_serverName : std::string();
}

void LoopbackServer::run(std::function<void(Peer&)> script)
{
    LoopbackSocket socket = m_listener.accept(kPeerTimeoutMillis);
    if(!socket.valid()) {
        m_done = true;
        return;
    }
    socket.setTimeouts(kPeerTimeoutMillis);
    // The script gets the raw socket even when a certificate is set, and no TLS handshake is
    // attempted.
    if(m_options.acceptOnly) {
        Peer peer(socket, nullptr);
        if(script)
            script(peer);
        socket.close();
        m_done = true;
        return;
    }
    SSL* ssl = nullptr;
    if(m_context) {
        ssl = SSL_new(m_context);
        SSL_set_fd(ssl, socket.tlsHandle());
        const bool ok = SSL_accept(ssl) == 1;
        // Read even after a failed handshake, so a test can see which name the client asked for.
        // The text belongs to ssl and must be copied before SSL_free.
        if(const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name))
            m_serverName = name;
        m_handshakeOk = ok;
        if(!ok) {
            SSL_free(ssl);
            socket.close();
            m_done = true;
            return;
        }
    } else {
        m_handshakeOk = true;
    }
    Peer peer(socket, ssl);
    if(script)
        script(peer);
    if(ssl) {
        // Without SSL_shutdown no close_notify is sent, and the client sees the stream simply cut.
        if(!m_options.cutTls)
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    socket.close();
    m_done = true;
}

bool pumpUntil(const std::function<bool()>& condition, int limitMillis)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMillis);
    while(std::chrono::steady_clock::now() < limit) {
        Connection::poll();
        if(condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last poll and check after the limit, so a limit of 0 still polls once.
    Connection::poll();
    return condition();
}

void pumpFor(int millis)
{
    pumpUntil([] { return false; }, millis);
}

unsigned short freePort()
{
    // The port is free again once the listener closes.
    return LoopbackSocket::listenOn().localPort();
}

} // namespace nettest
