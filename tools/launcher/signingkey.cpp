/*
 * Loads an Ed25519 private key from a PEM file, or makes one and stores it there, then signs bytes
 * with it. Construction either ends with a non-null key or throws, so the other methods use m_key
 * unchecked and the destructor frees it. Failures to store, export or sign come out as
 * std::runtime_error.
 */
#include <tools/launcher/signingkey.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <stdexcept>

namespace tools {
namespace {

// Null stands both for a file that cannot be opened and for one without a readable private key.
// The constructor answers both by calling makeKey, which overwrites the file.
EVP_PKEY* readKey(const std::string& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if(!in)
        return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    return key;
}

EVP_PKEY* makeKey(const std::string& file)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    std::FILE* out = key ? std::fopen(file.c_str(), "wb") : nullptr;
    bool written = out && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closing flushes buffered output, so a write error may show only here. fclose stands left of
    // the && so that the file is closed even when the write failed.
    if(out)
        written = std::fclose(out) == 0 && written;
    if(!written) {
        // Reached with a null key too, when generation failed; freeing null does nothing.
        EVP_PKEY_free(key);
        throw std::runtime_error("test signing key could not be written to " + file);
    }
    return key;
}

} // namespace

SigningKey::SigningKey(const std::string& file)
{
    // A key already in the file is kept, so that a launcher built to trust it goes on trusting.
    m_key = readKey(file);
    if(!m_key)
        m_key = makeKey(file);
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(m_key);
}

std::string SigningKey::publicKey() const
{
    std::string raw(32, '\0');
    size_t length = raw.size();
    // length goes in as the buffer's size and comes back as the bytes written.
    if(EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
       length != raw.size())
        throw std::runtime_error("test signing key has no Ed25519 public key");
    return raw;
}

std::string SigningKey::sign(const std::string& bytes) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string signature(64, '\0');
    size_t length = signature.size();
    // Ed25519 does its own hashing, so no digest is named and the whole message goes through one
    // EVP_DigestSign call.
    bool signed_ = context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key) == 1 &&
                   EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                                  reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    EVP_MD_CTX_free(context);
    if(!signed_)
        throw std::runtime_error("test signing failed");
    signature.resize(length);
    return signature;
}

std::string hexText(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Taking each byte as unsigned keeps the index within 0 to 15: 0xAF gives "a", then "f".
    for(unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

} // namespace tools
