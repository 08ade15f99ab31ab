// The window's logic reads the system's messages with the values of nativedefs.h: they must be
// the system's own. The names are captured before the system's headers turn them into macros.
#include <cstddef>
#include <cstdint>

#include <framework/platform/nativedefs.h>

// The list is expanded twice, before the system's header to capture our values and after it to
// compare them, so a name has to exist both in native and in windows.h or the build stops. A
// constant added to nativedefs.h is compared only once it is entered here. Of the function keys
// and the numpad digits only some are listed, and those between them are not compared. A //
// comment cannot stand between the entries: the backslash that continues the macro would join the
// following entry to the comment.
#define ZX_SYSTEM_VALUES(X)                                                                                            \
    X(WM_MOVE)                                                                                                         \
    X(WM_SIZE)                                                                                                         \
    X(WM_ACTIVATE)                                                                                                     \
    X(WM_SETFOCUS)                                                                                                     \
    X(WM_KILLFOCUS)                                                                                                    \
    X(WM_CLOSE)                                                                                                        \
    X(WM_CANCELMODE)                                                                                                   \
    X(WM_SETCURSOR)                                                                                                    \
    X(WM_GETMINMAXINFO)                                                                                                \
    X(WM_KEYDOWN)                                                                                                      \
    X(WM_KEYUP)                                                                                                        \
    X(WM_CHAR)                                                                                                         \
    X(WM_SYSKEYDOWN)                                                                                                   \
    X(WM_SYSKEYUP)                                                                                                     \
    X(WM_MOUSEMOVE)                                                                                                    \
    X(WM_LBUTTONDOWN)                                                                                                  \
    X(WM_LBUTTONUP)                                                                                                    \
    X(WM_RBUTTONDOWN)                                                                                                  \
    X(WM_RBUTTONUP)                                                                                                    \
    X(WM_MBUTTONDOWN)                                                                                                  \
    X(WM_MBUTTONUP)                                                                                                    \
    X(WM_MOUSEWHEEL)                                                                                                   \
    X(WM_CAPTURECHANGED)                                                                                               \
    X(SIZE_RESTORED)                                                                                                   \
    X(SIZE_MINIMIZED)                                                                                                  \
    X(SIZE_MAXIMIZED)                                                                                                  \
    X(SIZE_MAXSHOW)                                                                                                    \
    X(SIZE_MAXHIDE)                                                                                                    \
    X(WA_INACTIVE)                                                                                                     \
    X(WA_ACTIVE)                                                                                                       \
    X(HTCLIENT)                                                                                                        \
    X(SW_HIDE)                                                                                                         \
    X(SW_SHOWNORMAL)                                                                                                   \
    X(SW_SHOWMINIMIZED)                                                                                                \
    X(SW_SHOWMAXIMIZED)                                                                                                \
    X(SW_SHOW)                                                                                                         \
    X(SW_MINIMIZE)                                                                                                     \
    X(SW_RESTORE)                                                                                                      \
    X(WS_OVERLAPPED)                                                                                                   \
    X(WS_POPUP)                                                                                                        \
    X(WS_MINIMIZE)                                                                                                     \
    X(WS_MAXIMIZE)                                                                                                     \
    X(WS_BORDER)                                                                                                       \
    X(WS_DLGFRAME)                                                                                                     \
    X(WS_CAPTION)                                                                                                      \
    X(WS_SYSMENU)                                                                                                      \
    X(WS_THICKFRAME)                                                                                                   \
    X(WS_MINIMIZEBOX)                                                                                                  \
    X(WS_MAXIMIZEBOX)                                                                                                  \
    X(WS_OVERLAPPEDWINDOW)                                                                                             \
    X(WS_EX_TOPMOST)                                                                                                   \
    X(WS_EX_WINDOWEDGE)                                                                                                \
    X(WS_EX_APPWINDOW)                                                                                                 \
    X(GWL_STYLE)                                                                                                       \
    X(GWL_EXSTYLE)                                                                                                     \
    X(SWP_NOSIZE)                                                                                                      \
    X(SWP_NOMOVE)                                                                                                      \
    X(SWP_FRAMECHANGED)                                                                                                \
    X(MB_ICONERROR)                                                                                                    \
    X(WHEEL_DELTA)                                                                                                     \
    X(VK_BACK)                                                                                                         \
    X(VK_TAB)                                                                                                          \
    X(VK_CLEAR)                                                                                                        \
    X(VK_RETURN)                                                                                                       \
    X(VK_SHIFT)                                                                                                        \
    X(VK_CONTROL)                                                                                                      \
    X(VK_MENU)                                                                                                         \
    X(VK_PAUSE)                                                                                                        \
    X(VK_CAPITAL)                                                                                                      \
    X(VK_ESCAPE)                                                                                                       \
    X(VK_SPACE)                                                                                                        \
    X(VK_PRIOR)                                                                                                        \
    X(VK_NEXT)                                                                                                         \
    X(VK_END)                                                                                                          \
    X(VK_HOME)                                                                                                         \
    X(VK_LEFT)                                                                                                         \
    X(VK_UP)                                                                                                           \
    X(VK_RIGHT)                                                                                                        \
    X(VK_DOWN)                                                                                                         \
    X(VK_SNAPSHOT)                                                                                                     \
    X(VK_INSERT)                                                                                                       \
    X(VK_DELETE)                                                                                                       \
    X(VK_LWIN)                                                                                                         \
    X(VK_RWIN)                                                                                                         \
    X(VK_APPS)                                                                                                         \
    X(VK_NUMPAD0)                                                                                                      \
    X(VK_NUMPAD9)                                                                                                      \
    X(VK_MULTIPLY)                                                                                                     \
    X(VK_ADD)                                                                                                          \
    X(VK_SEPARATOR)                                                                                                    \
    X(VK_SUBTRACT)                                                                                                     \
    X(VK_DECIMAL)                                                                                                      \
    X(VK_DIVIDE)                                                                                                       \
    X(VK_F1)                                                                                                           \
    X(VK_F4)                                                                                                           \
    X(VK_F5)                                                                                                           \
    X(VK_F6)                                                                                                           \
    X(VK_F12)                                                                                                          \
    X(VK_NUMLOCK)                                                                                                      \
    X(VK_SCROLL)                                                                                                       \
    X(VK_LSHIFT)                                                                                                       \
    X(VK_RSHIFT)                                                                                                       \
    X(VK_LCONTROL)                                                                                                     \
    X(VK_RCONTROL)                                                                                                     \
    X(VK_LMENU)                                                                                                        \
    X(VK_RMENU)                                                                                                        \
    X(VK_OEM_1)                                                                                                        \
    X(VK_OEM_PLUS)                                                                                                     \
    X(VK_OEM_COMMA)                                                                                                    \
    X(VK_OEM_MINUS)                                                                                                    \
    X(VK_OEM_PERIOD)                                                                                                   \
    X(VK_OEM_2)                                                                                                        \
    X(VK_OEM_3)                                                                                                        \
    X(VK_OEM_4)                                                                                                        \
    X(VK_OEM_5)                                                                                                        \
    X(VK_OEM_6)                                                                                                        \
    X(VK_OEM_7)

// For WM_MOVE this declares ours_WM_MOVE with the value of native::WM_MOVE. The new name matters
// because it survives the system's header: once WM_MOVE is a macro, native::WM_MOVE would turn
// into native:: followed by a number and no longer compile. The type long long holds both the
// styles that use the top bit, such as WS_POPUP with 0x80000000, and negative indexes such as
// GWL_STYLE with -16, so neither changes sign or loses bits on the way to the comparison.
#define ZX_CAPTURE(name) constexpr long long ours_##name = static_cast<long long>(native::name);
// This expansion has to stay above the include of windows.h, and no header included before it may
// bring windows.h in, nativedefs.h among them. Otherwise the listed names would already be macros
// and the qualified names in ZX_CAPTURE would break. The constants made here exist for the
// assertions below, which are settled while compiling, so the file adds no work at run time.
ZX_SYSTEM_VALUES(ZX_CAPTURE)
#undef ZX_CAPTURE

constexpr auto oursTopmost = static_cast<std::intptr_t>(native::HWND_TOPMOST);
// The two z-order values stay out of the list because the system defines them as numbers cast to
// HWND. A static_cast from a pointer to long long does not compile, and such a cast is no constant
// expression either, so ZX_CHECK could not take them. They are captured as integers of pointer
// width, where a handle with all bits set reads as -1 in 32-bit and 64-bit builds alike, and are
// compared with written numbers further down.
constexpr auto oursNotTopmost = static_cast<std::intptr_t>(native::HWND_NOTOPMOST);
// The system has no name for this bit of a key's state, so there is nothing for ZX_CHECK to
// compare it with, and it gets an assertion of its own. Widening to long long keeps the sign of
// the native constant, and that assertion depends on the sign.
constexpr long long oursKeyHeld = native::KEY_HELD;

#include <windows.h>

// The operands of ## are not expanded, so ours_##name is our value while name becomes the system's.
#define ZX_CHECK(name) static_assert(ours_##name == static_cast<long long>(name), #name " differs from the system's");
// For WM_MOVE this becomes an assertion that ours_WM_MOVE equals the system's number, with the
// text "WM_MOVE differs from the system's". The text shows the name and not the number because #
// does not expand its operand either. The comparison is between values, not bit patterns: a style
// with the top bit set that was declared as a negative number on our side would fail here. Macros
// that trim windows.h, such as NOVIRTUALKEYCODES or NOWINMESSAGES, would remove names this line
// needs, so they cannot be defined for this file.
ZX_SYSTEM_VALUES(ZX_CHECK)
#undef ZX_CHECK

// The system's z-order handles are the small negative numbers -1 and -2.
static_assert(oursTopmost == -1 && oursNotTopmost == -2);
// GetKeyState returns a SHORT whose top bit is set while the key is down. The cast turns 0x8000,
// which is 32768 as an int, into the 16-bit value -32768, and our constant has to be that negative
// number. A plain 32768 would fail here although its low 16 bits are the same, because both sides
// are widened with their sign before they are compared.
static_assert(oursKeyHeld == static_cast<SHORT>(0x8000));
// Message parameters, results and handles travel through our integer types and back, and they can
// carry pointers, as the lParam of WM_GETMINMAXINFO does. All four are 4 bytes wide in a 32-bit
// build and 8 in a 64-bit one, so a type of fixed width on our side would fail in one of the two.
// A narrower type would cut off the upper half of a pointer. Only the widths are compared, so our
// types may differ from the system's in being signed or unsigned.
static_assert(sizeof(native::WParam) == sizeof(WPARAM) && sizeof(native::LParam) == sizeof(LPARAM) &&
              sizeof(native::LResult) == sizeof(LRESULT) && sizeof(native::Handle) == sizeof(HWND));

// WM_GETMINMAXINFO's lParam is read through our record.
static_assert(sizeof(native::MinMaxInfo) == sizeof(MINMAXINFO));
// Equal sizes do not prove equal order, since swapping two points would leave the size as it was.
// The system's record holds five points of 8 bytes, and the minimum track size is the fourth, at
// offset 24 of 40. With another offset, a value meant for the minimum size would land in a
// neighbouring field. This is the one field whose place is compared, so code that starts to use
// another field of the record needs a line like this for it.
static_assert(offsetof(native::MinMaxInfo, minTrackSize) == offsetof(MINMAXINFO, ptMinTrackSize));
