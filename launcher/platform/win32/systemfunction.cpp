/*
 * Looks up a Windows function in a system library on first use, keeps its address or the reason it
 * is absent, and reports an absence once on the error stream.
 */
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/systemfunction.h>

#include <iostream>

namespace launcher::platform {

void* SystemSymbol::address() const
{
    std::call_once(m_once, [this] {
        HMODULE module = ::LoadLibraryExW(m_module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if(module)
            m_address = reinterpret_cast<void*>(::GetProcAddress(module, m_name));
        if(!m_address)
            m_reason = ::GetLastError() != ERROR_SUCCESS ? ::GetLastError() : ERROR_PROC_NOT_FOUND;
    });
    return m_address;
}

Status SystemSymbol::missing() const
{
    if(available())
        return std::nullopt;
    return fail("system function " + std::string(m_name) + " could not be loaded from " + fromWide(m_module) + ": " +
                systemText(m_reason));
}

// Call only for a symbol that is missing, since the text comes from the error in missing(). The
// last error is set after printing, which could change it.
void SystemSymbol::reportMissing() const
{
    if(!m_reported.exchange(true))
        std::cerr << "Zorvanex Launcher: " << missing()->text << std::endl;
    ::SetLastError(m_reason);
}

} // namespace launcher::platform
