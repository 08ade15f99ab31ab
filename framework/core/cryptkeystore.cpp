// Finding or making the key file; reading and creating it are the system's (posix/, win32/).
#include <framework/core/cryptkeystore.h>

#include <framework/stdext/format.h>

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
            if(!create(path, error))
                return false;
            break;
        }
    }
    error = stdext::format("key file '%s' could not be read after it was created", path);
    return false;
}
