#include <cstdio>

// Entry point of the client. The engine's start and stop order grows here subsystem by subsystem.
int main(int, char**)
{
    std::printf("Zorvanex 0.6.6\n");
    return 0;
}
