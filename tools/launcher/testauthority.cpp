/*
 * Builds a self-signed authority and a server certificate signed with its key, then writes both
 * certificates and the server's key as PEM. Both go through newCertificate, where a null issuer
 * selects the authority's form. The authority has to be finished first, because the server
 * certificate takes its issuer name and key identifier from it. Each failed check throws, while
 * the smart pointers release the keys and certificates.
 */
#include <tools/launcher/testauthority.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace tools {
namespace {

// One deleter serves both pointer types; overloading picks the matching OpenSSL free function.
struct Free
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;

void check(bool ok, const char* what)
{
    if(!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey()
{
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "no key");
    return key;
}

// The context gives OpenSSL the certificates from which "hash" and "keyid" are worked out, so the
// public key must be set before those extensions are added.
void addExtension(X509* certificate, X509* issuer, int id, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    check(extension && X509_add_ext(certificate, extension, -1) == 1, "extension refused");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// A certificate for key named commonName, signed by the issuer's key (itself when none).
Certificate newCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey)
{
    Certificate certificate(X509_new());
    check(certificate != nullptr, "no certificate");
    X509* made = certificate.get();
    // The version field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(made, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made), serial);
    // Starting an hour in the past leaves room for clocks that differ a little; the end is counted
    // from now, not from the start.
    X509_gmtime_adj(X509_getm_notBefore(made), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made), 2L * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(made);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer, as a self-signed root does.
    X509_set_issuer_name(made, issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(made, key);
    X509* signer = issuer ? issuer : made;
    if(issuer) {
        addExtension(made, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(made, signer, NID_ext_key_usage, "serverAuth");
    } else {
        addExtension(made, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(made, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    addExtension(made, signer, NID_subject_key_identifier, "hash");
    // The value is taken from the issuer's subject key identifier, which the authority received in
    // its own pass through the line above.
    if(issuer)
        addExtension(made, signer, NID_authority_key_identifier, "keyid");
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // before. X509_sign returns the signature's size, hence the comparison with zero.
    check(X509_sign(made, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "not signed");
    return certificate;
}

// write gets the open file and returns whether it succeeded. The file is closed in either case,
// and a failed close counts as a failed write because buffered bytes may be lost there.
template<typename Write>
void writePem(const std::string& path, Write write)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out && write(out);
    if(out)
        written = std::fclose(out) == 0 && written;
    check(written, "not written");
}

} // namespace

void writeTestCertificates(const std::string& dir)
{
    Key authorityKey = newKey();
    Certificate authority = newCertificate(authorityKey.get(), "ZorvanexTestAuthority", 1, nullptr, nullptr);
    Key leafKey = newKey();
    Certificate leaf = newCertificate(leafKey.get(), "127.0.0.1", 2, authority.get(), authorityKey.get());
    writePem(dir + "/ca.pem", [&](std::FILE* out) { return PEM_write_X509(out, authority.get()) == 1; });
    writePem(dir + "/leaf.pem", [&](std::FILE* out) { return PEM_write_X509(out, leaf.get()) == 1; });
    writePem(dir + "/leaf.key", [&](std::FILE* out) {
        return PEM_write_PrivateKey(out, leafKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
}

} // namespace tools
