// The launcher program's entry point, built on every system alike: the platform layer reads the
// arguments as the system hands them over (programArguments).
#include <launcher/entry.h>
#include <launcher/platform/platform.h>

#include <iostream>

int main(int argc, char** argv)
{
    return launcher::runLauncher(launcher::platform::programArguments(argc, argv), launcher::BuildSettings::builtIn(),
                                 std::cout, std::cerr);
}
