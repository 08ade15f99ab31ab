// The platform layer's singletons, in the order they must be built.
#include <framework/platform/mouse.h>
#include <framework/platform/win32window.h>

Mouse g_mouse;
WIN32Window g_window;
