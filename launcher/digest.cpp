/*
 * Computes SHA-256 with OpenSSL's EVP interface, either over pieces through one context or, in
 * hash, over a single block by the same path.
 */
#include <launcher/digest.h>
#include <launcher/textcodec.h>

#include <openssl/evp.h>

namespace launcher {

// Owns the OpenSSL context, which is freed together with the Sha256 object.
struct Sha256::State
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : m_state(std::make_unique<State>())
{
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::update(const char* data, size_t size)
{
    EVP_DigestUpdate(m_state->context, data, size);
}

std::string Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The buffer has room for the largest EVP digest; SHA-256 sets length to 32, which gives 64
    // hexadecimal characters.
    EVP_DigestFinal_ex(m_state->context, digest, &length);
    return hexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string hash(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes.data(), bytes.size());
    return sha.finish();
}

} // namespace launcher
