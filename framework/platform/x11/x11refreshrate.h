#pragma once

#include <X11/Xlib.h>

#include <framework/platform/nativedefs.h>

// The refresh rate in hertz, rounded, of the current mode of the output that holds most of the
// area (the first active output when none does); 0 when that mode reports no timing. False when
// the server offers no XRandR or no active output.
bool x11RefreshRate(Display* display, Window root, const native::NativeRect& area, int& hertz);
