#include <client/game/messagefaults.h>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>

namespace {

const char* const kKindTexts[MessageFaults::KindCount] = {"too many things"};

} // namespace

bool MessageFaults::admit(Kind kind)
{
    if(m_depth == 0)
        return true;
    return ++m_seen[kind] == 1;
}

void MessageFaults::endMessage()
{
    if(--m_depth > 0)
        return;
    for(int kind = 0; kind < KindCount; ++kind) {
        if(m_seen[kind] > 1)
            g_logger.error(stdext::format("%s: %d more in this message", kKindTexts[kind], m_seen[kind] - 1));
        m_seen[kind] = 0;
    }
}
