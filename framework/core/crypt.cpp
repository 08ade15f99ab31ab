/*
 * Seals the texts that scripts keep and restores or creates the machine UUID, with digests, Base64
 * and the RSA check beside them. encrypt() gets the secret from userKey() and the binding bytes
 * from machineKey(), passes both to CryptCipher and wraps the result in Base64; decrypt() runs the
 * same path backwards. The machine UUID is itself kept as such a sealed text and then feeds
 * machineKey(), so setMachineUUID() or getMachineUUID() has to run before texts bound to it are
 * sealed or opened.
 */
#include <framework/core/crypt.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <framework/core/cryptcipher.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>


namespace {

const std::string s_base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string hexDigest(const EVP_MD* algorithm, const std::string& text, bool upperCase)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if(EVP_Digest(text.data(), text.size(), digest, &length, algorithm, nullptr) != 1)
        return std::string();
    static const char s_digits[] = "0123456789ABCDEF";
    std::string hex;
    for(unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first, so 0x3A becomes "3A", lowered afterwards to "3a"
        // unless upper case was asked for.
        hex += s_digits[digest[i] >> 4];
        hex += s_digits[digest[i] & 0x0F];
    }
    if(!upperCase)
        stdext::tolower(hex);
    return hex;
}

std::string machineKeyText(const std::array<uint8, 8>& key)
{
    return std::string(key.begin(), key.end());
}

} // namespace

Crypt::~Crypt()
{
    // Destroying the optional would leave the key bytes in memory, so they are overwritten first.
    if(m_key)
        OPENSSL_cleanse(m_key->data(), m_key->size());
}

std::string Crypt::genUUID()
{
    return CryptUuid::random().toString();
}

bool Crypt::setMachineUUID(const std::string& text)
{
    if(text.empty())
        return false;
    // Opened without the machine UUID, since that is the very value being restored;
    // getMachineUUID() seals it with the same flag.
    const std::string bytes = decrypt(text, false);
    // A text that did not open arrives here as an empty string and fails the size test, which
    // leaves the present UUID in place.
    if(bytes.size() != CryptUuid::Bytes().size())
        return false;
    CryptUuid::Bytes uuid;
    std::copy(bytes.begin(), bytes.end(), uuid.begin());
    m_machineUUID = CryptUuid(uuid);
    // The given text is kept because sealing the same UUID again would draw a new nonce and give a
    // different text.
    m_machineUUIDText = text;
    return true;
}

std::string Crypt::getMachineUUID()
{
    // A nil UUID stands for "not set yet"; the new one makes any text cached for the former value
    // stale.
    if(m_machineUUID.isNil()) {
        m_machineUUID = CryptUuid::random();
        m_machineUUIDText.clear();
    }
    if(m_machineUUIDText.empty()) {
        const CryptUuid::Bytes& bytes = m_machineUUID.bytes();
        // If sealing fails the text stays empty, so the next call tries again with the same UUID.
        m_machineUUIDText = encrypt(std::string(bytes.begin(), bytes.end()), false);
    }
    return m_machineUUIDText;
}

std::string Crypt::encrypt(const std::string& text, bool useMachineUUID)
{
    try {
        const CryptKeyStore::Key* key = userKey();
        if(!key)
            return std::string();
        // The machine key is not a secret here: it goes in as associated data, so opening fails
        // unless the same eight bytes are supplied again.
        const std::string sealed = CryptCipher::seal(*key, machineKeyText(machineKey(useMachineUUID)), text);
        // Even an empty plain text seals to 12 + 0 + 16 = 28 bytes, so an empty result can only
        // mean failure.
        if(sealed.empty()) {
            g_logger.error("unable to encrypt a text");
            return std::string();
        }
        return base64Encode(sealed);
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("unable to encrypt a text: %s", e.what()));
        return std::string();
    }
}

std::string Crypt::decrypt(const std::string& text, bool useMachineUUID)
{
    try {
        const std::string sealed = base64Decode(text);
        // Testing the length before userKey() means that a text too short to be sealed never
        // causes a key file to be created.
        if(sealed.size() < CryptCipher::s_nonceSize + CryptCipher::s_tagSize)
            return std::string();
        const CryptKeyStore::Key* key = userKey();
        if(!key)
            return std::string();
        std::string plain;
        // A sealed empty text also yields an empty string, so callers cannot tell it from a
        // failure by the result.
        if(!CryptCipher::open(*key, machineKeyText(machineKey(useMachineUUID)), sealed, plain))
            return std::string();
        return plain;
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("unable to decrypt a text: %s", e.what()));
        return std::string();
    }
}

std::string Crypt::md5Encode(const std::string& text, bool upperCase)
{
    return hexDigest(EVP_md5(), text, upperCase);
}

std::string Crypt::sha1Encode(const std::string& text, bool upperCase)
{
    return hexDigest(EVP_sha1(), text, upperCase);
}

std::string Crypt::sha256Encode(const std::string& text, bool upperCase)
{
    return hexDigest(EVP_sha256(), text, upperCase);
}

std::string Crypt::sha512Encode(const std::string& text, bool upperCase)
{
    return hexDigest(EVP_sha512(), text, upperCase);
}

std::string Crypt::base64Encode(const std::string& bytes)
{
    std::string text;
    // Each begun group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for(; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8 stop bytes from 0x80 up being sign-extended over the rest of the
        // group. "Man" packs to 0x4D616E, whose 6-bit parts 19, 22, 5 and 46 give "TWFu".
        const uint32 group = static_cast<uint8>(bytes[i]) << 16 | static_cast<uint8>(bytes[i + 1]) << 8 |
                             static_cast<uint8>(bytes[i + 2]);
        for(int shift = 18; shift >= 0; shift -= 6)
            text += s_base64Alphabet[(group >> shift) & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if(rest > 0) {
        // One or two bytes are left, and the missing low bits count as zero: "M" gives "TQ==" and
        // "Ma" gives "TWE=".
        uint32 group = static_cast<uint32>(static_cast<uint8>(bytes[i])) << 16;
        if(rest == 2)
            group |= static_cast<uint32>(static_cast<uint8>(bytes[i + 1])) << 8;
        text += s_base64Alphabet[(group >> 18) & 0x3F];
        text += s_base64Alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? s_base64Alphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::string Crypt::base64Decode(const std::string& text)
{
    std::string bytes;
    uint32 group = 0;
    int count = 0;
    for(const char c : text) {
        const std::size_t value = s_base64Alphabet.find(c);
        if(value == std::string::npos)
            break;
        group = group << 6 | static_cast<uint32>(value);
        if(++count == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A partial group of 2 or 3 characters carries 1 or 2 bytes; a lone one carries none.
    if(count == 2)
        bytes += static_cast<char>((group >> 4) & 0xFF);
    else if(count == 3) {
        // Three characters hold 18 bits, the lowest two of them filler, hence the shifts by 10 and
        // 2: "TWE" gives back "Ma".
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
    }
    return bytes;
}

std::array<uint8, 8> Crypt::machineKey(bool useMachineUUID)
{
    MachineFacts facts;
    if(m_machineFacts)
        facts = m_machineFacts();
    else
        facts.userDir = g_resources.getUserDir();
    // While no machine UUID is set, both flag values use the nil namespace and give the same key.
    const CryptUuid ns = useMachineUUID ? m_machineUUID : CryptUuid();
    // The facts' order and the hash decide the key, so changing either makes texts sealed earlier
    // fail to open.
    const uint64 hash =
        CryptUuid::nameBased(ns, facts.compactName + facts.cpuName + facts.osName + facts.userDir).hash();
    std::array<uint8, 8> key;
    // The lowest byte of the hash goes first, whatever the byte order of the processor.
    for(std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8>(hash >> (8 * i));
    return key;
}

bool Crypt::rsaCheckKey()
{
    std::string error;
    if(m_rsa.check(error))
        return true;
    g_logger.error(stdext::format("RSA check failed - %s", error));
    return false;
}

void Crypt::setKeyDirectory(const std::string& directory)
{
    m_keyDirectory = directory;
}

std::string Crypt::keyDirectory() const
{
    // A directory set to the empty string still counts as set; loadOrCreate() then refuses it
    // instead of falling back to the write directory.
    return m_keyDirectory ? *m_keyDirectory : g_resources.getWriteDir();
}

const CryptKeyStore::Key* Crypt::userKey()
{
    const std::string directory = keyDirectory();
    // The cached key serves only the directory it was read from, so a changed directory leads to a
    // new load. The returned pointer refers to the member, whose content the next load replaces.
    if(m_key && m_keyLoadedFrom == directory)
        return &*m_key;
    CryptKeyStore::Key key;
    std::string error;
    if(!CryptKeyStore::loadOrCreate(directory, key, error)) {
        g_logger.error(stdext::format("no key for kept texts: %s", error));
        return nullptr;
    }
    m_key = key;
    m_keyLoadedFrom = directory;
    // The member now holds the key, so the copy on the stack is wiped.
    OPENSSL_cleanse(key.data(), key.size());
    return &*m_key;
}
