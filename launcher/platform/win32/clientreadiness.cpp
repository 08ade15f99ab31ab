#include <launcher/platform/clientwindowwatch.h>
#include <launcher/platform/process.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/winapi.h>

#include <algorithm>

namespace launcher::platform {
namespace {

constexpr DWORD s_pollMillis = 50;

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

// At most one poll's time, and none past the deadline.
DWORD pollMillis(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? std::min(static_cast<DWORD>(left.count()), s_pollMillis) : 0;
}

} // namespace

// Ready once the client's main window shows while it runs. The system's report of the client's
// first wait for input alone is not enough: it comes before the client shows its window, it is
// also the modal loop of a fatal error box after which the client ends, and Wine sometimes gives
// it only when the client has ended. It still tells a program that can never report it (one
// without windows of its own, such as a console program). The lock is not needed for either.
Status waitForClientInput(Process& process, std::chrono::milliseconds timeout, const std::string&)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    OwnedHandle client(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(process.pid)));
    if(!client.get())
        return fail("open client process: " + systemText(::GetLastError()));
    ClientWindowWatch windows;
    bool idle = false;
    for(;;) {
        // Once the report came, waiting for it again returns at once: the pause is the exit wait.
        if(!idle) {
            const DWORD report = winapi::WaitForInputIdle(client.get(), pollMillis(deadline));
            if(report == WAIT_FAILED) {
                const DWORD code = ::GetLastError();
                // A client that has already ended leaves nothing to wait for, which the system
                // reports as a failure without a reason.
                if(::WaitForSingleObject(client.get(), 0) == WAIT_OBJECT_0)
                    return fail("client exited during startup");
                return fail("client startup readiness failed: " + systemText(code));
            }
            idle = report == 0;
        }
        const bool shown = windows.windowMapped(process.pid);
        switch(::WaitForSingleObject(client.get(), idle && !shown ? pollMillis(deadline) : 0)) {
        case WAIT_TIMEOUT: break;
        case WAIT_OBJECT_0: return fail("client exited during startup");
        default: return fail("wait for client: " + systemText(::GetLastError()));
        }
        if(shown)
            return std::nullopt;
        if(pollMillis(deadline) == 0)
            return fail("client startup did not become ready in time");
    }
}

} // namespace launcher::platform
