// Finding or making the key file; reading and creating it are the system's (posix/, win32/).
#include <framework/core/cryptkeystore.h>

#include <framework/stdext/format.h>

#include <cstring>
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace {

std::string joinPath(const std::string& directory, const std::string& name)
{
    if(!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

} // namespace

bool CryptKeyStore::loadOrCreate(const std::string& directory, Key& key, std::string& error)
{
    // Without this test joinPath() would turn an empty directory into "/crypt.key", a file in the
    // root.
    if(directory.empty()) {
        error = "no write directory for the key file";
        return false;
    }
    const std::string path = joinPath(directory, s_fileName);
    // A second round covers another process creating the file between our read and create.
    for(int attempt = 0; attempt < 2; ++attempt) {
        switch(read(path, key, error)) {
        case ReadResult::Read: return true;
        case ReadResult::Failed: return false;
        case ReadResult::Missing:
            // create() does not hand the key back; the next round reads it from the file, so the
            // key in use is the one stored there.
            if(!create(path, error))
                return false;
            // This leaves the switch, not the loop. If the file is missing in the second round
            // too, the loop ends and the error below is reported.
            break;
        }
    }
    error = stdext::format("key file '%s' could not be read after it was created", path);
    return false;
}

CryptKeyStore::ReadResult CryptKeyStore::takeKey(uint8* buffer, std::size_t bufferSize, std::size_t total, Key& key,
                                                 const std::string& path, std::string& error)
{
    // Only exactly 32 bytes count as a key; a total of 31 or 33 is reported as damage and `key` is
    // left unchanged.
    const bool complete = total == s_keySize;
    if(complete)
        std::memcpy(key.data(), buffer, s_keySize);
    // The buffer may hold key bytes even when the size is wrong, so it is wiped before either
    // result is returned.
    OPENSSL_cleanse(buffer, bufferSize);
    if(!complete) {
        error = stdext::format("key file '%s' is damaged", path);
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

bool CryptKeyStore::newKey(Key& key, std::string& error)
{
    if(RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        error = "unable to read the system's random source";
        return false;
    }
    return true;
}
