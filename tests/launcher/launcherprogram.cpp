// The launcher's entry with the settings of a test run: the trust key and update base come
// from ZX_TEST_TRUST_KEY and ZX_TEST_UPDATE_BASE, with the development endpoint policy; the
// client lock it watches carries the test's suffix (ZX_FAKE_CLIENT_LOCK_SUFFIX); ZX_TEST_FREE_SPACE
// sets the free disk space it sees.
#include <launcher/entry.h>
#include <launcher/platform/platform.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    launcher::BuildSettings settings = launcher::BuildSettings::builtIn();
    const char* key = std::getenv("ZX_TEST_TRUST_KEY");
    const char* base = std::getenv("ZX_TEST_UPDATE_BASE");
    settings.trustKey = key ? key : "";
    settings.updateBase = base ? base : "";
    settings.development = "true";
    if(const char* suffix = std::getenv("ZX_FAKE_CLIENT_LOCK_SUFFIX"))
        launcher::platform::setNamedMutexSuffix(suffix);
    // Lets a test pass the disk check on a small disk that it then fills.
    if(const char* free = std::getenv("ZX_TEST_FREE_SPACE"))
        launcher::platform::forceDiskFreeSpace(std::atoll(free));
    // On Windows the arguments are read as UTF-16, so that a root with any characters arrives whole.
    return launcher::runLauncher(launcher::platform::programArguments(argc, argv), settings, std::cout, std::cerr);
}
