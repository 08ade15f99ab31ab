// The hooks through which the match flow runs, each behind the failure rule: whatever escapes
// is logged with what was in progress and switches the arena off.
#include <client/arena/arenaclient.h>

#include <framework/core/logger.h>

void ArenaClient::poll()
{
    try {
        pollTurn();
    } catch(...) {
        try {
            g_logger.error("ZAZ Arena client failure at stage=" + stageName +
                           " frameType=" + std::to_string(lastFrameType) +
                           " acceptedSnapshots=" + std::to_string(acceptedSnapshots) + "; credential values omitted.");
        } catch(...) {}
        fail();
    }
}

bool ArenaClient::onInputEvent(const InputEvent& event)
{
    if(failedUntilLogout)
        return false;
    try {
        return handleInput(event);
    } catch(...) {
        try {
            g_logger.error("ZAZ Arena client failure at stage=input; credential values omitted.");
        } catch(...) {}
        fail();
        return false;
    }
}

void ArenaClient::onEnvelope(const ArenaNet::Bytes& payload)
{
    if(failedUntilLogout)
        return;
    try {
        handleEnvelope(payload);
    } catch(...) {
        try {
            const int type = payload.size() >= 4 ? payload[3] : 0;
            g_logger.error("ZAZ Arena: rejected arena frame type=" + std::to_string(type) +
                           "; credential values omitted.");
        } catch(...) {}
        fail();
    }
}
