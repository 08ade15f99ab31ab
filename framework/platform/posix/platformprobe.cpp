// Finding the client windows of a window class on the display, and ending their process.
#include <framework/platform/platform.h>

#include <framework/platform/x11/x11classwindow.h>

#include <csignal>

bool Platform::isProcessRunning(const std::string& name)
{
    return findX11ClassWindow(name).has_value();
}

bool Platform::killProcess(const std::string& name)
{
    const std::optional<X11ClassWindow> window = findX11ClassWindow(name);
    return window && window->owner && kill(*window->owner, SIGKILL) == 0;
}
