// The raw RSA operations without padding that the game server's login block needs are only
// offered by the low-level key interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <framework/core/cryptrsakey.h>

#include <memory>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/rsa.h>
#include <stdexcept>
#include <vector>

namespace {

// Private exponents and primes pass through these numbers, so their memory is cleared as it is
// freed.
struct BignumFree
{
    void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

struct RsaFree
{
    void operator()(RSA* key) const { RSA_free(key); }
};
using RsaKey = std::unique_ptr<RSA, RsaFree>;

// BN_dec2bn: an optional minus sign, then the leading run of digits; the rest is ignored.
Bignum readNumber(const std::string& text)
{
    BIGNUM* number = nullptr;
    if(BN_dec2bn(&number, text.c_str()) == 0) {
        // A failed conversion may or may not have allocated the number; BN_free accepts null as
        // well.
        BN_free(number);
        throw std::runtime_error("Invalid RSA number");
    }
    return Bignum(number);
}

// A copy of a part of the current key; null when the key has no such part.
Bignum copyNumber(const BIGNUM* number)
{
    if(!number)
        return nullptr;
    Bignum copy(BN_dup(number));
    if(!copy)
        throw std::runtime_error("RSA number allocation failed");
    return copy;
}

// RSA_set0_key refuses a new key without a modulus or public exponent, so zeros take their place
// when the private part is set first.
Bignum copyOrZero(const BIGNUM* number)
{
    if(number)
        return copyNumber(number);
    Bignum zero(BN_new());
    if(!zero)
        throw std::runtime_error("RSA number allocation failed");
    BN_zero(zero.get());
    return zero;
}

// A new key owning n, e, d and, when both are given, the primes.
RsaKey buildKey(Bignum n, Bignum e, Bignum d, Bignum p, Bignum q)
{
    RsaKey key(RSA_new());
    // The set0 calls take ownership only when they succeed. The pointers are released after each
    // success, so a throw before that lets them free their numbers, and the key is freed by its
    // own holder.
    if(!key || RSA_set0_key(key.get(), n.get(), e.get(), d.get()) != 1)
        throw std::runtime_error("RSA key setup failed");
    n.release();
    e.release();
    d.release();
    // A new key accepts the primes only as a pair, so a single one would be dropped here.
    if(p && q) {
        if(RSA_set0_factors(key.get(), p.get(), q.get()) != 1)
            throw std::runtime_error("RSA factor setup failed");
        p.release();
        q.release();
    }
    return key;
}

} // namespace

CryptRsaKey::CryptRsaKey() : m_rsa(RSA_new()) {}

CryptRsaKey::~CryptRsaKey()
{
    RSA_free(m_rsa);
}

// Frees the old key and with it the numbers it owns, so whatever the new key keeps must have been
// copied before this call.
void CryptRsaKey::replace(rsa_st* key)
{
    RSA_free(m_rsa);
    m_rsa = key;
}

void CryptRsaKey::setPublicKey(const std::string& n, const std::string& e)
{
    const BIGNUM *oldD = nullptr, *oldP = nullptr, *oldQ = nullptr;
    if(m_rsa) {
        RSA_get0_key(m_rsa, nullptr, nullptr, &oldD);
        RSA_get0_factors(m_rsa, &oldP, &oldQ);
    }
    // These are deep copies, because the old and the new key would otherwise both free the same
    // numbers.
    Bignum d = copyNumber(oldD);
    Bignum p = oldP && oldQ ? copyNumber(oldP) : nullptr;
    Bignum q = oldP && oldQ ? copyNumber(oldQ) : nullptr;
    // Parsing and building can throw, so both are finished before replace() touches the current
    // key.
    Bignum newN = readNumber(n);
    Bignum newE = readNumber(e);
    replace(buildKey(std::move(newN), std::move(newE), std::move(d), std::move(p), std::move(q)).release());
}

void CryptRsaKey::setPrivateKey(const std::string& p, const std::string& q, const std::string& d)
{
    Bignum newP = readNumber(p);
    Bignum newQ = readNumber(q);
    Bignum newD = readNumber(d);
    const BIGNUM *oldN = nullptr, *oldE = nullptr;
    if(m_rsa)
        RSA_get0_key(m_rsa, &oldN, &oldE, nullptr);
    // The public and private parts can be set in either order. With a zero modulus size() gives 0,
    // so both raw operations refuse to run until setPublicKey() supplies the real one.
    Bignum n = copyOrZero(oldN);
    Bignum e = copyOrZero(oldE);
    replace(buildKey(std::move(n), std::move(e), std::move(newD), std::move(newP), std::move(newQ)).release());
}

bool CryptRsaKey::check(std::string& error) const
{
    // OpenSSL's error queue belongs to the thread, and an entry left by an earlier call would be
    // reported as the reason for this check.
    ERR_clear_error();
    if(m_rsa && RSA_check_key(m_rsa) == 1)
        return true;
    const unsigned long code = ERR_get_error();
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    // The code is 0 when there is no key object or the library recorded no error.
    error = code ? text : "the key is incomplete";
    ERR_clear_error();
    return false;
}

int CryptRsaKey::size() const
{
    // The library's size reads the modulus unconditionally.
    if(!m_rsa || !RSA_get0_n(m_rsa))
        return 0;
    return RSA_size(m_rsa);
}

bool CryptRsaKey::publicEncrypt(uint8* buffer, int size) const
{
    // Without padding the block must be as long as the modulus, for example 128 bytes for 1024
    // bits. A size that matches and is above 0 also proves that the key and its modulus exist, so
    // the exponent can be asked for.
    if(size <= 0 || size != this->size() || !RSA_get0_e(m_rsa))
        return false;
    std::vector<uint8> result(static_cast<std::size_t>(size));
    // The block is taken as one big number, and the call fails when that number is not below the
    // modulus.
    if(RSA_public_encrypt(size, buffer, result.data(), m_rsa, RSA_NO_PADDING) != size) {
        ERR_clear_error();
        return false;
    }
    std::copy(result.begin(), result.end(), buffer);
    return true;
}

bool CryptRsaKey::privateDecrypt(uint8* buffer, int size) const
{
    if(size <= 0 || size != this->size() || !RSA_get0_d(m_rsa))
        return false;
    std::vector<uint8> result(static_cast<std::size_t>(size));
    if(RSA_private_decrypt(size, buffer, result.data(), m_rsa, RSA_NO_PADDING) != size) {
        ERR_clear_error();
        return false;
    }
    std::copy(result.begin(), result.end(), buffer);
    // The temporary copy holds the decrypted block, so it is wiped before its memory is released.
    OPENSSL_cleanse(result.data(), result.size());
    return true;
}
