// The lock is a named mutex of the user's session: it exists while a process holds a handle to
// it and the system drops it when the holder ends. The handle is not inheritable, so processes
// the client starts never hold it.
#include <framework/core/instancelock.h>

#include <framework/stdext/win32/widetext.h>

#include <windows.h>

struct InstanceLock::Held
{
    HANDLE mutex = nullptr;
};

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::Result InstanceLock::create(const std::string& name)
{
    release();
    m_error = 0;

    HANDLE mutex = CreateMutexW(nullptr, FALSE, stdext::utf8_to_wide(name).c_str());
    const DWORD error = GetLastError();
    if(!mutex) {
        m_error = static_cast<int>(error);
        return Result::Failed;
    }
    if(error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Result::AlreadyExists;
    }
    m_held = std::make_unique<Held>();
    m_held->mutex = mutex;
    return Result::Created;
}

void InstanceLock::release()
{
    if(!m_held)
        return;
    CloseHandle(m_held->mutex);
    m_held.reset();
}
