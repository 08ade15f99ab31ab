#pragma once

#include <string>

#include <framework/stdext/types.h>

class FrameCounter;

// What display-synchronised presentation needs of the window.
class DisplaySurface
{
public:
    virtual ~DisplaySurface() = default;
    // The monitor's refresh rate in Hz, 0 when the system cannot tell.
    virtual int queryRefreshRate() = 0;
    // Blocks until the compositor has presented; false when that wait is missing or fails.
    virtual bool waitDisplayFlush() = 0;
    virtual void setVerticalSync(bool enable) = 0;
};

// Display-synchronised presentation on top of the background frame counter: after each
// presented frame the loop waits for the compositor; when that wait is missing, fails or does
// not hold frames back, it falls back to a timed limit at the display's refresh rate and tries
// the wait again every 10 seconds. Times are microseconds of the process clock.
class DisplaySync
{
public:
    enum class Mode : int { Unlimited = 0, Display = 1, DisplayTimed = 2, Limit = 3 };

    static constexpr int kWindowFrames = 120;
    static constexpr int64 kRefreshCheckInterval = 2000000;
    static constexpr int64 kTimedRetryInterval = 10000000;

    DisplaySync(DisplaySurface& surface, FrameCounter& backgroundCounter)
        : m_surface(&surface), m_background(&backgroundCounter)
    {}

    void setEnabled(bool on);
    // The frame's end time after the presentation step that follows a buffer swap.
    int64 afterSwap(int64 swapEnd);

    bool isEnabled() const { return m_enabled; }
    bool isTimed() const { return m_timed; }
    int getRefreshRate() const { return m_refreshRate; }
    Mode mode() const;
    static std::string modeName(Mode mode);

private:
    void refreshRate();
    void switchToTimed(int64 at);

    DisplaySurface* m_surface;
    FrameCounter* m_background;
    bool m_enabled = false;
    bool m_timed = false;
    int32 m_refreshRate = 0;
    int64 m_windowStart = 0;
    int64 m_refreshCheckedAt = 0;
    int64 m_timedSince = 0;
    int32 m_windowFrames = 0;
};
