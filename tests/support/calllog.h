#pragma once

#include <string>
#include <vector>

// The one call log that the tests' fakes (windows, frame hooks, drawn widgets) write to, so that a
// test can read the order of start, stop, poll and draw calls across subsystems. Recording is off
// by default.
class CallLog
{
public:
    static void setRecording(bool recording);
    static bool isRecording();
    static void record(const std::string& call);
    // The calls recorded so far, and clears them.
    static std::vector<std::string> take();
};
