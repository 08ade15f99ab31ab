#include <launcher/platform/clientwindowwatch.h>
#include <launcher/platform/process.h>
#include <launcher/platform/windows/internal.h>

#include <algorithm>

namespace launcher::platform {
namespace {

constexpr DWORD s_windowPollMillis = 50;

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

DWORD millisUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

} // namespace

// Ready once the system reports the client waiting for input and its main window shows. The
// first wait for input alone is not enough: it comes before the client shows its window, and it
// is also the modal loop of a fatal error box, after which the client ends. The lock is not
// needed for either.
Status waitForClientInput(Process& process, std::chrono::milliseconds timeout, const std::string&)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    OwnedHandle client(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(process.pid)));
    if(!client.get())
        return fail("open client process: " + systemText(::GetLastError()));
    const DWORD idle = ::WaitForInputIdle(client.get(), static_cast<DWORD>(timeout.count()));
    if(idle == WAIT_TIMEOUT)
        return fail("client startup did not become ready in time");
    if(idle != 0)
        return fail("client startup readiness failed: " + systemText(::GetLastError()));
    ClientWindowWatch windows;
    for(;;) {
        const bool shown = windows.windowMapped(process.pid);
        // Also the pause between two looks at the windows.
        switch(::WaitForSingleObject(client.get(), shown ? 0 : std::min(millisUntil(deadline), s_windowPollMillis))) {
        case WAIT_TIMEOUT: break;
        case WAIT_OBJECT_0: return fail("client exited during startup");
        default: return fail("wait for client: " + systemText(::GetLastError()));
        }
        if(shown)
            return std::nullopt;
        if(millisUntil(deadline) == 0)
            return fail("client startup did not become ready in time");
    }
}

} // namespace launcher::platform
