// The arena is the client's frame mode: the program's entry starts, installs and stops it.
#include <client/arena/arenaclient.h>

namespace ClientFrameMode {

void start()
{
    ArenaClient::start();
}

FrameHooks* instance()
{
    return g_arena;
}

void shutdown()
{
    ArenaClient::shutdown();
}

} // namespace ClientFrameMode
