/*
 * Supplies the vocabulary that window logic and native backends share: constants with the numeric
 * values of the Windows API, and small structs for rectangles, placement, monitors and messages. A
 * message travels as a NativeMessage with two integer parameters, which often pack two 16-bit
 * halves; makeLParam builds such a value, and loWord and hiWord take it apart. The halves come out
 * unsigned, so a reader of coordinates or wheel turns has to convert them to a signed 16-bit type.
 */
#pragma once

#include <cstdint>

#include <framework/stdext/point.h>

// Windows-shaped message, key and style values of our own. The window's message logic is written
// against these; each native backend turns its system's events into them. Free of system headers,
// so that backends can include it next to theirs.
namespace native {

using Handle = std::uintptr_t; // 0 is the null handle
using WParam = std::uint64_t;
using LParam = std::int64_t;
using LResult = std::int64_t;

// Messages
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_ACTIVATE = 0x0006;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_CANCELMODE = 0x001F;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
// The SYS pair stands in for WM_KEYDOWN and WM_KEYUP while Alt is held, so key handling has to
// cover both pairs.
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr std::uint32_t WM_CAPTURECHANGED = 0x0215;

// WM_SIZE kinds (wParam)
constexpr int SIZE_RESTORED = 0;
constexpr int SIZE_MINIMIZED = 1;
constexpr int SIZE_MAXIMIZED = 2;
constexpr int SIZE_MAXSHOW = 3;
constexpr int SIZE_MAXHIDE = 4;

// WM_ACTIVATE (low word of wParam)
constexpr int WA_INACTIVE = 0;
constexpr int WA_ACTIVE = 1;

// WM_SETCURSOR hit test (low word of lParam)
constexpr int HTCLIENT = 1;

// Show commands
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Window styles
constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
constexpr std::uint32_t WS_MAXIMIZE = 0x01000000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
// Two bits, together 0x00C00000. A window with just a border has one of them, so a test for a
// caption has to compare the masked value with the whole constant.
constexpr std::uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr std::uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x00000100;
constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000;

constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// Window position flags and z-order
constexpr std::uint32_t SWP_NOSIZE = 0x0001;
constexpr std::uint32_t SWP_NOMOVE = 0x0002;
constexpr std::uint32_t SWP_FRAMECHANGED = 0x0020;
// These two are z-order places, not windows, passed to setWindowPos as insertAfter. They are
// non-zero, so a null check does not tell them from real handles.
constexpr Handle HWND_TOPMOST = static_cast<Handle>(-1);
constexpr Handle HWND_NOTOPMOST = static_cast<Handle>(-2);

constexpr std::uint32_t MB_ICONERROR = 0x00000010;

// Key message lParam bits
constexpr LParam KF_EXTENDED = LParam(1) << 24;
constexpr LParam KF_PREVIOUS_DOWN = LParam(1) << 30;
// LParam has 64 bits, so this is the positive value 0x80000000 and not the sign bit; test it with
// a mask, not with < 0.
constexpr LParam KF_RELEASED = LParam(1) << 31;

// getKeyState: high bit while held, low bit while toggled
constexpr std::int16_t KEY_HELD = static_cast<std::int16_t>(0x8000);
// Both bits can be set at once, as 0x8001 for Caps Lock held while on, so a state is tested with a
// mask and not for equality.
constexpr std::int16_t KEY_TOGGLED = 0x0001;

// One wheel notch. A notch towards the user is -120, which hiWord returns as 65416 until it is
// cast to a signed 16-bit type.
constexpr int WHEEL_DELTA = 120;

// Virtual keys
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// This is the Alt key; the key that opens a context menu is VK_APPS.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
// The function keys run without a gap here, but Fw::Key skips a value before KeyF6: F5 is 116 here
// and 132 there, F6 is 117 and 134. The offset is therefore 16 up to F5 and 17 from F6 on.
constexpr int VK_F6 = 0x75;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
// The characters on the OEM keys depend on the layout. On a US keyboard, 1 to 7 are semicolon,
// slash, grave, left bracket, backslash, right bracket and apostrophe.
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

// A system rectangle: right and bottom are exclusive.
struct NativeRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // No + 1 is needed, because right is exclusive: from 100 to 740 is 640 wide.
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const NativeRect&) const = default;
};

// Where a window goes when it is restored; the normal rectangle is in work-area coordinates.
struct WindowPlacement
{
    std::uint32_t length = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0;
    Point minPosition;
    Point maxPosition;
    NativeRect normalPosition;
};

struct MonitorInfo
{
    NativeRect monitor;
    NativeRect work;
};

// WM_GETMINMAXINFO's lParam points at one of these.
struct MinMaxInfo
{
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

struct NativeMessage
{
    Handle window = 0;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

constexpr std::uint16_t loWord(std::uint64_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFF);
}
constexpr std::uint16_t hiWord(std::uint64_t value)
{
    return static_cast<std::uint16_t>((value >> 16) & 0xFFFF);
}
constexpr LParam makeLParam(int low, int high)
{
    // Each half is cut to 16 bits first, so a negative low half cannot spill into the high one:
    // (-5, 10) gives 0x000AFFFB, and loWord returns 65531, which is -5 as a signed 16-bit value.
    // Halves outside -32768 to 32767 do not survive that round trip.
    return static_cast<LParam>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(low & 0xFFFF));
}

} // namespace native
