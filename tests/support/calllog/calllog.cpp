/*
 * Keeps the recorded calls and the recording switch in one function-local static, which exists
 * from its first use on.
 */
#include <tests/support/calllog.h>

#include <utility>

namespace {

struct LogState
{
    bool recording = false;
    std::vector<std::string> calls;
};

LogState& state()
{
    static LogState s_state;
    return s_state;
}

} // namespace

void CallLog::setRecording(bool recording)
{
    state().recording = recording;
}

bool CallLog::isRecording()
{
    return state().recording;
}

void CallLog::record(const std::string& call)
{
    if(state().recording)
        state().calls.push_back(call);
}

std::vector<std::string> CallLog::take()
{
    // Leaves an empty list behind; the recording switch stays as it was.
    return std::exchange(state().calls, {});
}
