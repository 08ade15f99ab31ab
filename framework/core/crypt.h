#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <framework/core/cryptkeystore.h>
#include <framework/core/cryptrsakey.h>
#include <framework/core/cryptuuid.h>
#include <framework/stdext/types.h>

/// The facts of the machine and user account that bind a kept text to them.
struct MachineFacts
{
    std::string compactName;
    std::string cpuName;
    std::string osName;
    std::string userDir;
};

/// The client's cryptographic services: UUIDs, the machine UUID, encryption of the texts that
/// scripts keep, Base64, digests and the raw RSA key of the game protocol.
///
/// Kept texts are sealed with AES-256-GCM under the user's random key (a 0600 file in the
/// write directory, made on first use) and bound to the machine key, so a text from another
/// machine, user or machine UUID, a damaged text or another key gives the empty text.
class Crypt
{
public:
    using MachineFactsProvider = std::function<MachineFacts()>;

    Crypt() = default;
    ~Crypt();
    Crypt(const Crypt&) = delete;
    Crypt& operator=(const Crypt&) = delete;

    std::string genUUID();
    bool setMachineUUID(const std::string& text);
    std::string getMachineUUID();

    /// The Lua forms: bound to the machine UUID.
    std::string encrypt(const std::string& text) { return encrypt(text, true); }
    std::string decrypt(const std::string& text) { return decrypt(text, true); }
    /// Base64 of the sealed text; empty (with an error logged) when no key is available.
    std::string encrypt(const std::string& text, bool useMachineUUID);
    /// The plain text, or empty for a text that does not open.
    std::string decrypt(const std::string& text, bool useMachineUUID);

    std::string md5Encode(const std::string& text, bool upperCase);
    std::string sha1Encode(const std::string& text, bool upperCase);
    std::string sha256Encode(const std::string& text, bool upperCase);
    std::string sha512Encode(const std::string& text, bool upperCase);

    std::string base64Encode(const std::string& bytes);
    /// Decodes up to the first "=" or character outside the alphabet; the rest is ignored.
    std::string base64Decode(const std::string& text);

    /// Eight bytes from the machine's facts (and the machine UUID when asked), built anew each call.
    std::array<uint8, 8> machineKey(bool useMachineUUID);

    /// Kept for scripts; it has no effect.
    void rsaGenerateKey(int bits, int exponent) {}
    /// Decimal texts; throw std::runtime_error and keep the old key on bad input.
    void rsaSetPublicKey(const std::string& n, const std::string& e) { m_rsa.setPublicKey(n, e); }
    void rsaSetPrivateKey(const std::string& p, const std::string& q, const std::string& d)
    {
        m_rsa.setPrivateKey(p, q, d);
    }
    bool rsaCheckKey();
    /// The modulus size in bytes; 0 before any key is set.
    int rsaGetSize() const { return m_rsa.size(); }
    bool rsaEncrypt(uint8* buffer, int size) { return m_rsa.publicEncrypt(buffer, size); }
    bool rsaDecrypt(uint8* buffer, int size) { return m_rsa.privateDecrypt(buffer, size); }

    /// The application installs the provider of the machine's facts at start-up. Until then
    /// the facts are empty but for the user directory of the resource manager.
    void setMachineFactsProvider(MachineFactsProvider provider) { m_machineFacts = std::move(provider); }
    /// Where the key file lives; the resource manager's write directory unless set.
    void setKeyDirectory(const std::string& directory);

private:
    const CryptKeyStore::Key* userKey();
    std::string keyDirectory() const;

    CryptUuid m_machineUUID;
    // The text handed out for the machine UUID, so that asking twice gives the same text.
    std::string m_machineUUIDText;
    CryptRsaKey m_rsa;
    MachineFactsProvider m_machineFacts;
    std::optional<std::string> m_keyDirectory;
    // The key last loaded, and the directory it came from.
    std::optional<CryptKeyStore::Key> m_key;
    std::string m_keyLoadedFrom;
};

extern Crypt g_crypt;
