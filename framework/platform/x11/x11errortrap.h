#pragma once

#include <X11/Xlib.h>

// X errors arrive asynchronously. The handler logs them and goes on; a trap syncs before and
// after a request to tell whether that request failed, and keeps its error out of the log.
void installX11ErrorHandler();

class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    bool failed();

private:
    Display* m_display;
};
