#include <cstdio>

// Entry point of the launcher; its engine and window come in their own units.
int main(int, char**)
{
    std::printf("ZorvanexLauncher\n");
    return 0;
}
