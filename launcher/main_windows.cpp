#include <launcher/entry.h>
#include <launcher/platform/platform.h>

#include <iostream>

int main(int argc, char** argv)
{
    return launcher::runLauncher(launcher::platform::programArguments(argc, argv), launcher::BuildSettings::builtIn(),
                                 std::cout, std::cerr);
}
