// The key file through Windows calls: a reparse point (a link) is never followed, a new key is
// made with an access list that lets only its owner in (the Windows form of mode 0600) and is
// moved into place without replacing a file already there.
#include <framework/core/cryptkeystore.h>

#include <openssl/crypto.h>

#include <framework/core/oscalls.h>
#include <framework/stdext/format.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>
#include <sddl.h>

#include <cstring>
#include <system_error>

namespace {

std::string systemMessage(DWORD error)
{
    return std::system_category().message(static_cast<int>(error));
}

// Closes a file handle when it goes out of scope.
class FileHandle
{
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if(valid())
            CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool writeAll(HANDLE file, const uint8* data, std::size_t size)
{
    DWORD written = 0;
    return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

} // namespace

CryptKeyStore::ReadResult CryptKeyStore::read(const std::string& path, Key& key, std::string& error)
{
    FileHandle file(CreateFileW(stdext::utf8_to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if(!file.valid()) {
        const DWORD code = GetLastError();
        if(code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return ReadResult::Missing;
        error = stdext::format("unable to open key file '%s': %s", path, systemMessage(code));
        return ReadResult::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if(!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        error = stdext::format("unable to open key file '%s': it is a link", path);
        return ReadResult::Failed;
    }
    // One byte more than a key, so that a longer file is seen as damaged.
    uint8 buffer[s_keySize + 1];
    std::size_t total = 0;
    DWORD got = 0;
    while(total < sizeof(buffer) &&
          ReadFile(file.get(), buffer + total, static_cast<DWORD>(sizeof(buffer) - total), &got, nullptr) && got > 0)
        total += got;
    return takeKey(buffer, sizeof(buffer), total, key, path, error);
}

bool CryptKeyStore::create(const std::string& path, std::string& error)
{
    Key key;
    if(!newKey(key, error))
        return false;
    // Protected from the folder's inherited entries; full access for the owner alone.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if(!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &descriptor,
                                                             nullptr)) {
        error = stdext::format("unable to create key file '%s': %s", path, systemMessage(GetLastError()));
        OPENSSL_cleanse(key.data(), key.size());
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    // Written completely under a temporary name, then moved into place: readers never see a
    // partial key, and a key another process put there first is never replaced.
    const std::wstring temporary = stdext::utf8_to_wide(stdext::format("%s.%d.tmp", path, oscalls::processId()));
    bool written = false;
    DWORD writeError = 0;
    {
        FileHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        LocalFree(descriptor);
        if(!file.valid()) {
            error = stdext::format("unable to create key file '%s': %s", path, systemMessage(GetLastError()));
            OPENSSL_cleanse(key.data(), key.size());
            return false;
        }
        written = writeAll(file.get(), key.data(), key.size()) && FlushFileBuffers(file.get());
        writeError = GetLastError();
    }
    OPENSSL_cleanse(key.data(), key.size());
    bool placed = false;
    if(!written)
        error = stdext::format("unable to write key file '%s': %s", path, systemMessage(writeError));
    else if(MoveFileExW(temporary.c_str(), stdext::utf8_to_wide(path).c_str(), MOVEFILE_WRITE_THROUGH) ||
            GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS)
        placed = true;
    else
        error = stdext::format("unable to create key file '%s': %s", path, systemMessage(GetLastError()));
    DeleteFileW(temporary.c_str());
    return placed;
}
