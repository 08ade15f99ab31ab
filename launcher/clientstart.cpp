/*
 * Starts the installed client and follows it to a result. Both play and playGUI go through
 * startClient, which verifies the release, refuses while a game runs, picks the client from the
 * manifest and starts it with the installation lock. After that they differ: play waits for the
 * exit status, playGUI only for the client to be ready for input.
 */
#include <launcher/core.h>

namespace launcher {
namespace {

// The wait in playGUI before startup counts as not confirmed; the client is not ended when it runs
// out.
constexpr std::chrono::seconds s_readyTimeout{30};

Status exitStatus(platform::Process& process)
{
    auto code = platform::waitForExit(process);
    if(!code)
        return code.error();
    // Only status 0 is a clean exit; a status of 3 becomes the error "client exited with status
    // 3".
    if(*code != 0)
        return fail("client exited with status " + std::to_string(*code));
    return std::nullopt;
}

} // namespace

// Tests one worst case in place of every release: the folder name alone takes 64 + 8 + 19 = 91
// characters, so a root that passes has room for any shorter name.
Status Engine::requireStartableRoot() const
{
    // The longest start a release can need: the longer client name in a repair generation,
    // whose number is a time in nanoseconds (19 digits).
    const std::string folder = Root.path() + "/releases/" + std::string(64, 'f') + "-repair-" + std::string(19, '9');
    Status error = platform::fitsProcessStart({folder + "/MordunZorvane.exe", folder});
    if(!error)
        return std::nullopt;
    return Error{"installation folder " + Root.path() + " is too long for the client to start: " + error->text,
                 error->condition};
}

Expected<platform::Process> Engine::startClient(Result& result) const
{
    Progress("Verifying installed files...", 0);
    // Verification comes before the file mode is changed below, so a release that fails it never
    // gets an executable client.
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
        // The loop goes on after a match to find a second one: a manifest with both names does not
        // tell which to start.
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
    Status error = platform::waitForClientInput(*process, s_readyTimeout, clientLockName);
    // A ready client runs on by itself, so its process is released instead of waited for.
    if(!error) {
        platform::releaseProcess(*process);
        return std::nullopt;
    }
    Progress("Client running. Startup was not confirmed; close the client to retry.", 100);
    // Without confirmation the call still lasts until the client exits, and then returns the error
    // of the readiness wait, not the exit status. A negative pid leaves nothing to wait for.
    if(process->pid >= 0)
        platform::waitForExit(*process);
    return error;
}

} // namespace launcher
