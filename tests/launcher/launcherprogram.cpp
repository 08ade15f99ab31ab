// The launcher's entry with the settings of a test run: the trust key and update base come
// from ZX_TEST_TRUST_KEY and ZX_TEST_UPDATE_BASE, with the development endpoint policy.
#include <launcher/entry.h>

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
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return launcher::runLauncher(arguments, settings, std::cout, std::cerr);
}
