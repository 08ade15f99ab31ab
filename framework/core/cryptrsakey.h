#pragma once

#include <string>

#include <framework/stdext/types.h>

struct rsa_st;

/// A raw RSA key (no padding) built from decimal numbers. The key starts empty; each set-up
/// installs a complete new key or, when it throws std::runtime_error, keeps the old one.
class CryptRsaKey
{
public:
    CryptRsaKey();
    ~CryptRsaKey();
    CryptRsaKey(const CryptRsaKey&) = delete;
    CryptRsaKey& operator=(const CryptRsaKey&) = delete;

    /// Keeps the private exponent and primes of the current key.
    void setPublicKey(const std::string& n, const std::string& e);
    /// Keeps the modulus and public exponent of the current key (0 when there are none).
    void setPrivateKey(const std::string& p, const std::string& q, const std::string& d);

    /// True when the key passes the library's check; otherwise false with the library's reason.
    bool check(std::string& error) const;
    /// The modulus size in bytes; 0 while there is no modulus.
    int size() const;
    /// Raw operations in place over exactly size() bytes; false (buffer untouched) on a size
    /// mismatch, a missing key part or a failure of the operation.
    bool publicEncrypt(uint8* buffer, int size) const;
    bool privateDecrypt(uint8* buffer, int size) const;

private:
    void replace(rsa_st* key);

    rsa_st* m_rsa = nullptr;
};
