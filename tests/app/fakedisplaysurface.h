#pragma once

#include <functional>

#include <framework/core/displaysync.h>

// A display for display-sync tests: a settable refresh rate, a compositor wait that may be
// missing and that may take time (through the manual clock), and the calls it received.
class FakeDisplaySurface : public DisplaySurface
{
public:
    int queryRefreshRate() override
    {
        ++refreshQueries;
        return refreshRate;
    }
    bool waitDisplayFlush() override
    {
        ++flushWaits;
        if(onFlush)
            onFlush();
        return flushAvailable;
    }
    void setVerticalSync(bool enable) override { verticalSync = enable ? 1 : 0; }

    int refreshRate = 0;
    bool flushAvailable = true;
    std::function<void()> onFlush;
    int refreshQueries = 0;
    int flushWaits = 0;
    int verticalSync = -1;
};
