#pragma once

#include <string>

#include <framework/core/cryptkeystore.h>

/// Authenticated encryption (AES-256-GCM) of short texts. A sealed text is the 12-byte nonce,
/// the cipher text and the 16-byte tag; the associated data is authenticated, not stored.
class CryptCipher
{
public:
    static constexpr std::size_t s_nonceSize = 12;
    static constexpr std::size_t s_tagSize = 16;

    /// Empty only when the cipher itself fails (no random nonce, for example).
    static std::string seal(const CryptKeyStore::Key& key, const std::string& associated, const std::string& plain);
    /// False when the text is too short, was damaged, or was sealed under another key or
    /// other associated data.
    static bool open(const CryptKeyStore::Key& key, const std::string& associated, const std::string& sealed,
                     std::string& plain);
};
