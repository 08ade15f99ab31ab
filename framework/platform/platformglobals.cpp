// The platform layer's singletons, at their rows of the construction order (see singletonorder.h).
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/platform/mouse.h>
#include <framework/platform/win32window.h>

Mouse g_mouse ZX_SINGLETON_ORDER(Mouse);
static SingletonMark s_mouseMark ZX_SINGLETON_ORDER(Mouse)("g_mouse");

WIN32Window g_window ZX_SINGLETON_ORDER(Window);
static SingletonMark s_windowMark ZX_SINGLETON_ORDER(Window)("g_window");
