#include <launcher/platform/clientwindowwatch.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/process.h>

#include <thread>

namespace launcher::platform {
namespace {

constexpr std::chrono::milliseconds s_readyPoll{50};

// Whether the client is ready for input: its top-level window is mapped on the display. Without
// a display, once it holds its single-instance lock.
Expected<bool> clientReady(ClientWindowWatch& display, const Process& process, const std::string& clientLock)
{
    if(display.available())
        return display.windowMapped(process.pid);
    switch(probeNamedMutex(clientLock)) {
    case MutexProbe::Held: return true;
    case MutexProbe::NotFound: return false;
    case MutexProbe::Unverified: break;
    }
    return fail("client startup readiness failed: the client's lock could not be probed");
}

} // namespace

// A client that ends before it is ready never was.
Status waitForClientInput(Process& process, std::chrono::milliseconds timeout, const std::string& clientLock)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    ClientWindowWatch display;
    for(;;) {
        auto ready = clientReady(display, process, clientLock);
        auto exited = hasExited(process);
        if(!exited)
            return fail("client startup readiness failed: " + exited.error().text);
        if(*exited)
            return fail("client exited during startup");
        if(!ready)
            return ready.error();
        if(*ready)
            return std::nullopt;
        if(std::chrono::steady_clock::now() >= deadline)
            return fail("client startup did not become ready in time");
        std::this_thread::sleep_for(s_readyPoll);
    }
}

} // namespace launcher::platform
