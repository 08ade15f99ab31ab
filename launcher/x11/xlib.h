#pragma once

// Xlib for the X11 backend's own files only. Its macros clash with the launcher's names
// (Status above all), so they are dropped right after the headers.
#include <launcher/windowbackend.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/Xft/Xft.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#undef Status
#undef Bool
