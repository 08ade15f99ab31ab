/*
 * Opens an existing file with share mode 0, so other attempts to open it fail until release()
 * closes the handle; -1 means none is held.
 */
#include <tests/support/heldfile.h>

#include <windows.h>

namespace test {

HeldFile::HeldFile(const std::filesystem::path& path)
{
    HANDLE handle = ::CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if(handle != INVALID_HANDLE_VALUE)
        m_handle = reinterpret_cast<std::intptr_t>(handle);
}

void HeldFile::release()
{
    if(m_handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
}

} // namespace test
