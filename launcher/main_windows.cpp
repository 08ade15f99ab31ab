#include <launcher/entry.h>

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return launcher::runLauncher(arguments, launcher::BuildSettings::builtIn(), std::cout, std::cerr);
}
