/*
 * Keeps an ordered list of call names, filled only while recording is on.
 */
#include <framework/placeholders/placeholderlog.h>

#include <utility>

namespace {

struct LogState
{
    bool recording = false;
    std::vector<std::string> calls;
};

LogState& state()
{
    // Built on first use, so even a global's constructor can record.
    static LogState s_state;
    return s_state;
}

} // namespace

void PlaceholderLog::setRecording(bool recording)
{
    state().recording = recording;
}

bool PlaceholderLog::isRecording()
{
    return state().recording;
}

void PlaceholderLog::record(const std::string& call)
{
    if(state().recording)
        state().calls.push_back(call);
}

std::vector<std::string> PlaceholderLog::take()
{
    // Hands over the list and leaves an empty one.
    return std::exchange(state().calls, {});
}
