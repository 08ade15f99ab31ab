#pragma once

#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace tools {

// An Ed25519 signing key kept as PEM in a file: the file's key when it holds one, else a new
// key written there. Signs as the release tooling does.
class SigningKey
{
public:
    explicit SigningKey(const std::string& file);
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // The raw 32-byte public key.
    std::string publicKey() const;
    std::string sign(const std::string& bytes) const;

private:
    EVP_PKEY* m_key = nullptr;
};

// Bytes as lower-case hexadecimal text.
std::string hexText(const std::string& bytes);

} // namespace tools
