/*
 * Makes, prints and hashes sixteen-byte identifiers. random() and nameBased() fill the bytes from
 * OpenSSL and both finish in setVersion(), whose variant bit keeps the result from being nil;
 * isNil() can therefore serve as a test for "not set". Crypt::machineKey() chains nameBased() and
 * hash(), so kept texts depend on the exact output of both.
 */
#include <framework/core/cryptuuid.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <framework/stdext/exception.h>

CryptUuid CryptUuid::random()
{
    CryptUuid uuid;
    if(RAND_bytes(uuid.m_bytes.data(), static_cast<int>(uuid.m_bytes.size())) != 1)
        stdext::throw_exception("unable to read the system's random source");
    uuid.setVersion(4);
    return uuid;
}

CryptUuid CryptUuid::nameBased(const CryptUuid& ns, const std::string& name)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = context && EVP_DigestInit_ex(context, EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, ns.m_bytes.data(), ns.m_bytes.size()) == 1 &&
                    EVP_DigestUpdate(context, name.data(), name.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest, &length) == 1;
    // Freed before the throw so that a failure does not leak the context; null is accepted.
    EVP_MD_CTX_free(context);
    if(!ok)
        stdext::throw_exception("unable to compute a name-based UUID");
    CryptUuid uuid;
    // SHA-1 gives 20 bytes, of which the first 16 are used.
    std::copy(digest, digest + uuid.m_bytes.size(), uuid.m_bytes.begin());
    uuid.setVersion(5);
    return uuid;
}

void CryptUuid::setVersion(uint8 version)
{
    // The version replaces the high half of byte 6: 0xA7 becomes 0x47 for version 4. Below, the
    // top two bits of byte 8 become 10, so 0xFF turns into 0xBF.
    m_bytes[6] = static_cast<uint8>((m_bytes[6] & 0x0F) | (version << 4));
    m_bytes[8] = static_cast<uint8>((m_bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
}

bool CryptUuid::isNil() const
{
    for(uint8 byte : m_bytes) {
        if(byte != 0)
            return false;
    }
    return true;
}

std::string CryptUuid::toString() const
{
    static const char s_digits[] = "0123456789abcdef";
    std::string text;
    for(std::size_t i = 0; i < m_bytes.size(); ++i) {
        if(i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += s_digits[m_bytes[i] >> 4];
        text += s_digits[m_bytes[i] & 0x0F];
    }
    return text;
}

namespace {
// The shift folds high bits back into the low ones, which a multiplication alone would not do.
uint64 mix(uint64 x)
{
    x *= 0xD96AAA55ull;
    x ^= x >> 16;
    return x;
}
} // namespace

uint64 CryptUuid::hash() const
{
    uint64 r = 0;
    for(std::size_t offset = 0; offset < m_bytes.size(); offset += 4) {
        // The top byte is widened to uint32 first, since shifting it by 24 as an int could reach
        // the sign bit.
        const uint32 word = m_bytes[offset] | (m_bytes[offset + 1] << 8) | (m_bytes[offset + 2] << 16) |
                            (static_cast<uint32>(m_bytes[offset + 3]) << 24);
        r = mix(r + word);
    }
    r *= 0x7DF954ABull;
    r ^= r >> 16;
    return r;
}
