#include <launcher/core.h>
#include <launcher/platform/clientwindowwatch.h>

#include <thread>

namespace launcher {
namespace {

constexpr std::chrono::seconds s_readyTimeout{30};
constexpr std::chrono::milliseconds s_readyPoll{50};

// Whether the client is ready for input: its top-level window is mapped on the display. Without
// a display, once it holds its single-instance lock.
Expected<bool> clientReady(platform::ClientWindowWatch& display, const platform::Process& process)
{
    if(display.available())
        return display.windowMapped(process.pid);
    switch(platform::probeNamedMutex(clientLockName)) {
    case platform::MutexProbe::Held: return true;
    case platform::MutexProbe::NotFound: return false;
    case platform::MutexProbe::Unverified: break;
    }
    return fail("client startup readiness failed: the client's lock could not be probed");
}

// A client that ends before it is ready never was.
Status waitForClientInput(platform::Process& process, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    platform::ClientWindowWatch display;
    for(;;) {
        auto ready = clientReady(display, process);
        auto exited = platform::hasExited(process);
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

Status exitStatus(platform::Process& process)
{
    auto code = platform::waitForExit(process);
    if(!code)
        return code.error();
    if(*code != 0)
        return fail("client exited with status " + std::to_string(*code));
    return std::nullopt;
}

} // namespace

Expected<platform::Process> Engine::startClient(Result& result) const
{
    Progress("Verifying installed files...", 0);
    if(Status error = verify(result))
        return *error;
    if(Status error = requireNoGame())
        return *error;
    CurrentLocation location = currentLocation();
    if(location.error)
        return *location.error;
    const File* client = nullptr;
    for(const File& file : location.manifest.files) {
        if(file.path != "Zorvanex.exe" && file.path != "MordunZorvane.exe")
            continue;
        if(client)
            return fail("release must name exactly one client executable");
        client = &file;
    }
    if(!client)
        return fail("required client executable missing");

    // Release files are written without execute permission; only the verified client gets it.
    std::string relative = location.folder + "/" + client->path;
    auto file = Root.openReadNoFollow(relative);
    if(!file)
        return file.error();
    if(Status error = file->setMode(0755))
        return *error;
    file->close();

    platform::ClientCommand command{Root.path() + "/" + relative, Root.path() + "/" + location.folder};
    platform::Process process;
    if(Status error = platform::startWithInstallationLock(command, installationLock, process))
        return *error;
    return process;
}

Status Engine::play(Result& result) const
{
    auto process = startClient(result);
    if(!process)
        return process.error();
    Progress("Client running. Close the client to return here.", 100);
    return exitStatus(*process);
}

Status Engine::playGUI(Result& result) const
{
    auto process = startClient(result);
    if(!process)
        return process.error();
    Progress("Client running. Waiting for startup...", 100);
    Status error = waitForClientInput(*process, s_readyTimeout);
    if(!error)
        return std::nullopt;
    Progress("Client running. Startup was not confirmed; close the client to retry.", 100);
    if(process->pid >= 0)
        platform::waitForExit(*process);
    return error;
}

} // namespace launcher
