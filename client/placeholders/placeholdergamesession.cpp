/*
 * Holds one beat for the whole process, 50 until a caller sets another.
 */
#include <client/placeholders/placeholdergamesession.h>

namespace PlaceholderGameSession {

namespace {
int s_serverBeat = 50;
}

int getServerBeat()
{
    return s_serverBeat;
}

void setServerBeat(int beat)
{
    s_serverBeat = beat;
}

} // namespace PlaceholderGameSession
