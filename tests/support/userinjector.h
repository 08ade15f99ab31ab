#pragma once

// The user at the desktop the window tests run on: the system's input queue on Windows, the
// XTest extension elsewhere. Both take the same calls and key names.
#ifdef _WIN32
#include <tests/support/win32injector.h>
using UserInjector = Win32Injector;
#else
#include <tests/support/xinjector.h>
using UserInjector = XInjector;
#endif
