// The arena's global pointer lives apart from the client object so that the game session can
// ask whether a match runs without pulling in the arena's drawing.
#include <client/arena/arenaclient.h>

ArenaClient* g_arena = nullptr;

namespace {

// Deletes an arena that the program's entry did not shut down.
struct ArenaExitDeleter
{
    ~ArenaExitDeleter()
    {
        delete g_arena;
        g_arena = nullptr;
    }
} s_exitDeleter;

} // namespace

bool ArenaClient::isInMatch()
{
    return g_arena && g_arena->inMatch;
}
