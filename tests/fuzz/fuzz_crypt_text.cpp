// Feeds arbitrary text to what g_crypt reads from scripts: Base64 texts, sealed texts and RSA numbers.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <framework/core/crypt.h>
#include <framework/core/cryptcipher.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Crypt s_crypt;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The sealed-text reader below gets both these decoded bytes and the raw text, so input
    // reaches it whether or not it is valid Base64.
    const std::string bytes = s_crypt.base64Decode(text);
    (void)s_crypt.base64Encode(bytes);

    const CryptKeyStore::Key key{};
    std::string plain;
    (void)CryptCipher::open(key, "machine", bytes, plain);
    (void)CryptCipher::open(key, "machine", text, plain);

    try {
        s_crypt.rsaSetPublicKey(text, "65537");
        uint8_t block[512] = {};
        // The size comes from the key just set, so it is checked against the fixed block: 512 is
        // encrypted, 513 or 0 is skipped.
        const int blockSize = s_crypt.rsaGetSize();
        if(blockSize > 0 && blockSize <= static_cast<int>(sizeof(block)))
            (void)s_crypt.rsaEncrypt(block, blockSize);
    } catch(const std::runtime_error&) {}
    return 0;
}
