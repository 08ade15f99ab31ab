/*
 * Seals and opens texts with AES-256-GCM through OpenSSL's EVP calls. Both directions feed the
 * associated data first, then the body, and deal with the tag around the final call; each step
 * runs only if the one before it succeeded. The context frees itself on every return path, and a
 * failure gives an empty string from seal() or false from open().
 */
#include <framework/core/cryptcipher.h>

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

unsigned char* bytes(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}
const unsigned char* bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

std::string CryptCipher::seal(const CryptKeyStore::Key& key, const std::string& associated, const std::string& plain)
{
    // The cipher counts in int; the texts scripts keep are far smaller.
    if(plain.size() > (1u << 30) || associated.size() > (1u << 30))
        return std::string();
    // One buffer holds nonce, cipher text and tag, so a 5-byte text takes 12 + 5 + 16 = 33 bytes.
    std::string sealed(s_nonceSize + plain.size() + s_tagSize, '\0');
    unsigned char* nonce = bytes(sealed);
    unsigned char* body = nonce + s_nonceSize;
    // GCM must not see the same nonce twice under one key, so each call draws a new one.
    if(RAND_bytes(nonce, static_cast<int>(s_nonceSize)) != 1)
        return std::string();
    CipherContext context = newContext();
    int length = 0, finalLength = 0;
    // A null output marks the input as associated data, which has to precede the body. The body's
    // update overwrites `length`, so the final call's offset counts body bytes alone. The tag
    // exists only after that final call.
    const bool ok =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(associated), static_cast<int>(associated.size())) ==
            1 &&
        EVP_EncryptUpdate(context.get(), body, &length, bytes(plain), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), body + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(s_tagSize), body + plain.size()) == 1;
    return ok ? sealed : std::string();
}

bool CryptCipher::open(const CryptKeyStore::Key& key, const std::string& associated, const std::string& sealed,
                       std::string& plain)
{
    if(sealed.size() < s_nonceSize + s_tagSize || sealed.size() > (1u << 30) || associated.size() > (1u << 30))
        return false;
    // The size test above keeps this subtraction from wrapping; 28 bytes leave an empty body.
    const std::size_t bodySize = sealed.size() - s_nonceSize - s_tagSize;
    const unsigned char* nonce = bytes(sealed);
    const unsigned char* body = nonce + s_nonceSize;
    // The tag is only read by the cipher, but the control call takes a mutable pointer.
    std::string tag = sealed.substr(s_nonceSize + bodySize);
    // Decrypted bytes stay in this local string until the tag has been verified, so `plain` is
    // unchanged when opening fails.
    std::string result(bodySize, '\0');
    CipherContext context = newContext();
    int length = 0, finalLength = 0;
    // The expected tag must be set before the final call, because that call compares it and fails
    // on a mismatch.
    const bool ok =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(associated), static_cast<int>(associated.size())) ==
            1 &&
        EVP_DecryptUpdate(context.get(), bytes(result), &length, body, static_cast<int>(bodySize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(s_tagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), bytes(result) + length, &finalLength) == 1;
    if(!ok)
        return false;
    plain = std::move(result);
    return true;
}
