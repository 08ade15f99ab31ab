#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// A top-level client window of a window class on the X display, found over a connection of its
// own (the search works with or without the client's own window).
struct X11ClassWindow
{
    // The owner's process id from _NET_WM_PID; nothing when the window does not tell or tells of
    // a process on another machine.
    std::optional<pid_t> owner;
};

// The topmost window of that class; nothing without a display or such a window.
std::optional<X11ClassWindow> findX11ClassWindow(const std::string& name);
