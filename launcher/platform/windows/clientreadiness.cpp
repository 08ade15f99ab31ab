#include <launcher/platform/process.h>
#include <launcher/platform/windows/internal.h>

namespace launcher::platform {
namespace {

class OwnedHandle
{
public:
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    ~OwnedHandle()
    {
        if(m_handle)
            ::CloseHandle(m_handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace

// The system tells when the client first waits for input with none pending; the lock is not
// needed for that.
Status waitForClientInput(Process& process, std::chrono::milliseconds timeout, const std::string&)
{
    OwnedHandle client(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(process.pid)));
    if(!client.get())
        return fail("open client process: " + systemText(::GetLastError()));
    const DWORD idle = ::WaitForInputIdle(client.get(), static_cast<DWORD>(timeout.count()));
    if(idle == WAIT_TIMEOUT)
        return fail("client startup did not become ready in time");
    if(idle != 0)
        return fail("client startup readiness failed: " + systemText(::GetLastError()));
    switch(::WaitForSingleObject(client.get(), 0)) {
    case WAIT_TIMEOUT: return std::nullopt;
    case WAIT_OBJECT_0: return fail("client exited during startup");
    default: return fail("wait for client: " + systemText(::GetLastError()));
    }
}

} // namespace launcher::platform
