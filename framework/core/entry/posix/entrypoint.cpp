// The arguments of a POSIX program are UTF-8 already.
#include <framework/core/main.h>

int main(int argc, char** argv)
{
    return runClient(std::vector<std::string>(argv, argv + argc));
}
