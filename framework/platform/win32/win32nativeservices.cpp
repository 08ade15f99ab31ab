/*
 * Carries out the window, monitor, icon and message requests of the platform-neutral code with
 * Windows calls, converting text, rectangles and handles at the border. A class has to be
 * registered before a window of it is created, and one services object at a time can own the
 * registration. Messages taken by peekMessage go back through dispatchMessage to Windows, which
 * calls windowProcProxy; that leads to receive and on to the registered procedure. Windows also
 * calls the proxy directly for messages it sends, outside that loop. The object keeps the current
 * icon, half of an unfinished character and the last display rate between calls.
 */
#include <framework/platform/win32/win32nativeservices.h>
#include <framework/stdext/win32/widetext.h>

#include <algorithm>
#include <cstdio>

#include <framework/platform/win32/win32system.h>

namespace {

// The services that registered the window class; the class's procedure forwards to them.
Win32NativeServices* s_classOwner = nullptr;

RECT toRect(const native::NativeRect& rect)
{
    return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

native::NativeRect fromRect(const RECT& rect)
{
    return native::NativeRect{rect.left, rect.top, rect.right, rect.bottom};
}

// Windows takes a plain function here, so the object is reached through s_classOwner. A window
// that outlives the registration still gets its messages handled, by the system's default.
LRESULT CALLBACK windowProcProxy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if(!s_classOwner)
        return DefWindowProcW(window, message, wParam, lParam);
    return s_classOwner->receive(toHandle(window), message, wParam, lParam);
}

} // namespace

std::unique_ptr<NativeServices> createDefaultNativeServices()
{
    return std::make_unique<Win32NativeServices>();
}

Win32NativeServices::~Win32NativeServices()
{
    // Only the owner clears the pointer; another services object going away must not cut off the
    // messages of the one that registered.
    if(s_classOwner == this)
        s_classOwner = nullptr;
    if(m_icon)
        DestroyIcon(reinterpret_cast<HICON>(m_icon));
}

native::Handle Win32NativeServices::moduleHandle()
{
    return toHandle(GetModuleHandleW(nullptr));
}

bool Win32NativeServices::registerClass(const std::string& className, const WindowProc& procedure)
{
    // Refuses a second registration by this object as well as one while another object owns the
    // class, because the proxy can forward to just one owner.
    if(m_procedure || (s_classOwner && s_classOwner != this))
        return false;
    m_className = stdext::utf8_to_wide(className);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcProxy;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIcon(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = m_className.c_str();
    if(!RegisterClassExW(&windowClass)) {
        m_className.clear();
        return false;
    }
    // The procedure and the owner are set only after Windows accepted the class, so a failed
    // attempt leaves the object ready for another.
    m_procedure = procedure;
    s_classOwner = this;
    return true;
}

bool Win32NativeServices::unregisterClass(const std::string& className)
{
    if(!m_procedure || stdext::utf8_to_wide(className) != m_className)
        return false;
    // Windows refuses while a window of the class still exists. The object forgets the
    // registration either way, and the result only reports what Windows answered.
    const bool unregistered = UnregisterClassW(m_className.c_str(), GetModuleHandleW(nullptr));
    m_procedure = nullptr;
    m_className.clear();
    s_classOwner = nullptr;
    return unregistered;
}

native::LResult Win32NativeServices::receive(native::Handle window, uint32 message, native::WParam wParam,
                                             native::LParam lParam)
{
    // An empty device name marks the kept rate as stale. This comes before the test of the
    // procedure, so it also works without one, and the message still travels on.
    if(message == WM_DISPLAYCHANGE)
        m_frequencyDevice.clear();
    if(!m_procedure)
        return DefWindowProcW(toWindow(window), message, wParam, lParam);
    if(message == WM_CHAR)
        return receiveCharacter(window, wParam, lParam);
    return m_procedure(window, message, wParam, lParam);
}

// What an ANSI window of the system's code page would be sent: a character's bytes in that code
// page, one message a byte; a character the code page cannot hold is dropped.
native::LResult Win32NativeServices::receiveCharacter(native::Handle window, native::WParam character,
                                                      native::LParam lParam)
{
    if(!joinSurrogates(character))
        return 0;
    // The cast to uint8 keeps bytes from 0x80 up positive. In code page 1252 the euro sign is byte
    // 0x80 and arrives as 128; a signed char would be widened to a huge parameter. Under UTF-8 an
    // accented e arrives as two messages, 0xC3 and 0xA9, both with the lParam of the original.
    for(const char byte : ansiBytes(static_cast<char32_t>(character)))
        m_procedure(window, WM_CHAR, static_cast<uint8>(byte), lParam);
    return 0;
}

// Returns false while there is no whole character to deliver. U+1F600 comes as 0xD83D, which is
// stored, and then 0xDE00: 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600. The stored half is
// cleared on each call, so one followed by an ordinary letter is dropped and the letter passes,
// and a low half with nothing before it is dropped too.
bool Win32NativeServices::joinSurrogates(native::WParam& character)
{
    const auto unit = static_cast<char16_t>(character & 0xFFFF);
    const char16_t high = m_highSurrogate;
    m_highSurrogate = 0;
    if(unit >= 0xD800 && unit <= 0xDBFF) {
        m_highSurrogate = unit;
        return false;
    }
    if(unit >= 0xDC00 && unit <= 0xDFFF) {
        if(!high)
            return false;
        character = 0x10000 + ((static_cast<native::WParam>(high) - 0xD800) << 10) + (unit - 0xDC00);
    }
    return true;
}

std::string Win32NativeServices::ansiBytes(char32_t character)
{
    wchar_t units[2];
    int count = 1;
    if(character >= 0x10000) {
        // Splits the character again, since the conversion takes UTF-16: 0x1F600 less 0x10000 is
        // 0xF600, whose upper bits give 0xD83D and whose lower ten give 0xDE00.
        units[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        count = 2;
    } else
        units[0] = static_cast<wchar_t>(character);
    // No look-alike for a character the code page lacks. A UTF-8 code page takes neither the
    // flag nor the question, and holds every character.
    const UINT codePage = GetACP();
    const bool utf8 = codePage == CP_UTF8;
    BOOL lacking = FALSE;
    char bytes[8];
    const int length = WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, units, count, bytes,
                                           sizeof(bytes), nullptr, utf8 ? nullptr : &lacking);
    // For a character it lacks, the code page yields a substitute such as a question mark and sets
    // the flag, so the bytes are thrown away instead of being sent as typed text.
    if(length <= 0 || lacking)
        return {};
    return std::string(bytes, static_cast<size_t>(length));
}

native::Handle Win32NativeServices::createWindow(const std::string& className, uint32 exStyle, uint32 style,
                                                 const native::NativeRect& windowRect)
{
    if(!m_procedure || stdext::utf8_to_wide(className) != m_className)
        return 0;
    // Windows sends the first messages during this call, so the procedure runs before the caller
    // has the handle.
    const HWND window =
        CreateWindowExW(exStyle, m_className.c_str(), L"", style, windowRect.left, windowRect.top, windowRect.width(),
                        windowRect.height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return toHandle(window);
}

bool Win32NativeServices::destroyWindow(native::Handle window)
{
    const bool destroyed = DestroyWindow(toWindow(window));
    // The icon goes only after the window that shows it, and stays when the window could not be
    // destroyed.
    if(destroyed && m_icon) {
        DestroyIcon(reinterpret_cast<HICON>(m_icon));
        m_icon = 0;
    }
    // Half a character typed into the old window must not join the first one typed into the next.
    m_highSurrogate = 0;
    m_frequencyDevice.clear();
    return destroyed;
}

void Win32NativeServices::showWindow(native::Handle window, int showCommand)
{
    ShowWindow(toWindow(window), showCommand);
}

uint32 Win32NativeServices::getWindowLong(native::Handle window, int index)
{
    // The cast keeps the bits: a style with WS_POPUP set is a negative LONG but a plain 0x80000000
    // and more as uint32.
    return static_cast<uint32>(GetWindowLongW(toWindow(window), index));
}

void Win32NativeServices::setWindowLong(native::Handle window, int index, uint32 value)
{
    SetWindowLongW(toWindow(window), index, static_cast<LONG>(value));
}

bool Win32NativeServices::adjustWindowRect(native::NativeRect& rect, uint32 style, uint32 exStyle)
{
    // Grows a client area to the outer rectangle of a window without a menu. Working on a copy
    // leaves the caller's rectangle untouched on failure.
    RECT adjusted = toRect(rect);
    if(!AdjustWindowRectEx(&adjusted, style, FALSE, exStyle))
        return false;
    rect = fromRect(adjusted);
    return true;
}

bool Win32NativeServices::getClientRect(native::Handle window, native::NativeRect& rect)
{
    // These coordinates are relative to the client area, so left and top are 0, whereas
    // getWindowRect answers in screen coordinates.
    RECT client{};
    if(!GetClientRect(toWindow(window), &client))
        return false;
    rect = fromRect(client);
    return true;
}

bool Win32NativeServices::getWindowRect(native::Handle window, native::NativeRect& rect)
{
    RECT outer{};
    if(!GetWindowRect(toWindow(window), &outer))
        return false;
    rect = fromRect(outer);
    return true;
}

bool Win32NativeServices::moveWindow(native::Handle window, int x, int y, int width, int height, bool repaint)
{
    return MoveWindow(toWindow(window), x, y, width, height, repaint);
}

bool Win32NativeServices::setWindowPos(native::Handle window, native::Handle insertAfter, int x, int y, int width,
                                       int height, uint32 flags)
{
    return SetWindowPos(toWindow(window), toWindow(insertAfter), x, y, width, height, flags);
}

bool Win32NativeServices::getWindowPlacement(native::Handle window, native::WindowPlacement& placement)
{
    WINDOWPLACEMENT system{};
    // The caller has to fill in length with the size of the system's record beforehand, because
    // Windows checks it.
    system.length = placement.length;
    if(!GetWindowPlacement(toWindow(window), &system))
        return false;
    placement.flags = system.flags;
    placement.showCmd = system.showCmd;
    placement.minPosition = Point(system.ptMinPosition.x, system.ptMinPosition.y);
    placement.maxPosition = Point(system.ptMaxPosition.x, system.ptMaxPosition.y);
    placement.normalPosition = fromRect(system.rcNormalPosition);
    return true;
}

bool Win32NativeServices::setWindowPlacement(native::Handle window, const native::WindowPlacement& placement)
{
    WINDOWPLACEMENT system{};
    system.length = placement.length;
    system.flags = placement.flags;
    system.showCmd = placement.showCmd;
    system.ptMinPosition = POINT{placement.minPosition.x, placement.minPosition.y};
    system.ptMaxPosition = POINT{placement.maxPosition.x, placement.maxPosition.y};
    system.rcNormalPosition = toRect(placement.normalPosition);
    return SetWindowPlacement(toWindow(window), &system);
}

void Win32NativeServices::setWindowText(native::Handle window, const std::string& utf8Text)
{
    SetWindowTextW(toWindow(window), stdext::utf8_to_wide(utf8Text).c_str());
}

bool Win32NativeServices::setWindowIcon(native::Handle window, const Size& size, const std::vector<uint8>& bgraPixels)
{
    // Negative sides count as 0 and are refused. A 32 by 32 icon has 1024 pixels and needs at
    // least 4096 bytes; fewer would let CreateBitmap read past the end of the vector.
    const size_t pixels = static_cast<size_t>(std::max(0, size.width())) * std::max(0, size.height());
    if(!window || pixels == 0 || bgraPixels.size() < pixels * 4)
        return false;

    HBITMAP color = CreateBitmap(size.width(), size.height(), 1, 32, bgraPixels.data());
    HDC screen = GetDC(nullptr);
    HBITMAP mask = CreateCompatibleBitmap(screen, size.width(), size.height());
    ReleaseDC(nullptr, screen);
    HICON icon = nullptr;
    if(color && mask) {
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmMask = mask;
        info.hbmColor = color;
        icon = CreateIconIndirect(&info);
    }
    // CreateIconIndirect copies both bitmaps, so they are deleted whether or not an icon came out
    // of it.
    if(color)
        DeleteObject(color);
    if(mask)
        DeleteObject(mask);
    if(!icon)
        return false;

    // The window uses the icon without owning it, so it has to live until it is replaced or the
    // window is gone. SendMessageW returns after the window has switched, which is why the
    // previous icon is destroyed only below.
    SendMessageW(toWindow(window), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageW(toWindow(window), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The window no longer shows the previous icon.
    if(m_icon)
        DestroyIcon(reinterpret_cast<HICON>(m_icon));
    m_icon = toHandle(icon);
    return true;
}

native::Handle Win32NativeServices::monitorFromWindow(native::Handle window)
{
    return toHandle(MonitorFromWindow(toWindow(window), MONITOR_DEFAULTTONEAREST));
}

native::Handle Win32NativeServices::monitorFromRect(const native::NativeRect& rect)
{
    const RECT system = toRect(rect);
    return toHandle(MonitorFromRect(&system, MONITOR_DEFAULTTONEAREST));
}

bool Win32NativeServices::getMonitorInfo(native::Handle monitor, native::MonitorInfo& info)
{
    MONITORINFO system{};
    system.cbSize = sizeof(system);
    if(!GetMonitorInfoW(reinterpret_cast<HMONITOR>(monitor), &system))
        return false;
    info.monitor = fromRect(system.rcMonitor);
    info.work = fromRect(system.rcWork);
    return true;
}

bool Win32NativeServices::getDisplayFrequency(native::Handle monitor, int& hertz)
{
    // The extended record adds the device name that the display mode is asked by; cbSize tells
    // Windows which of the two records it is filling.
    MONITORINFOEXW system{};
    system.cbSize = sizeof(system);
    if(!GetMonitorInfoW(reinterpret_cast<HMONITOR>(monitor), &system))
        return false;
    // Reading the display mode takes milliseconds on some systems, too long for the frame loop
    // that asks every few seconds; a monitor's mode changes only with a WM_DISPLAYCHANGE, which
    // drops the rate kept here.
    if(!m_frequencyDevice.empty() && m_frequencyDevice == system.szDevice) {
        hertz = m_displayFrequency;
        return true;
    }
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if(!EnumDisplaySettingsW(system.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        return false;
    hertz = static_cast<int>(mode.dmDisplayFrequency);
    // The name is stored only after a successful read, so a failure is tried again next time. One
    // device is remembered, and asking about another monitor replaces it.
    m_frequencyDevice = system.szDevice;
    m_displayFrequency = hertz;
    return true;
}

Size Win32NativeServices::getScreenSize()
{
    return Size(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

bool Win32NativeServices::peekMessage(native::NativeMessage& message)
{
    MSG taken{};
    if(!PeekMessageW(&taken, nullptr, 0, 0, PM_REMOVE))
        return false;
    // Key messages post their characters now, to be taken after them.
    TranslateMessage(&taken);
    message = {toHandle(taken.hwnd), taken.message, taken.wParam, taken.lParam};
    // NativeMessage has no room for the time and the cursor position, so they are kept beside a
    // copy of the message for dispatchMessage to put back.
    m_taken = message;
    m_takenTime = taken.time;
    m_takenPoint = Point(taken.pt.x, taken.pt.y);
    return true;
}

native::LResult Win32NativeServices::dispatchMessage(const native::NativeMessage& message)
{
    MSG dispatched{};
    dispatched.hwnd = toWindow(message.window);
    dispatched.message = message.message;
    dispatched.wParam = message.wParam;
    dispatched.lParam = message.lParam;
    // A message the caller built or changed does not match the last one taken and goes out with
    // time 0 and position 0, 0.
    if(message.window == m_taken.window && message.message == m_taken.message && message.wParam == m_taken.wParam &&
       message.lParam == m_taken.lParam) {
        dispatched.time = m_takenTime;
        dispatched.pt = POINT{m_takenPoint.x, m_takenPoint.y};
    }
    return DispatchMessageW(&dispatched);
}

native::LResult Win32NativeServices::defWindowProc(native::Handle window, uint32 message, native::WParam wParam,
                                                   native::LParam lParam)
{
    return DefWindowProcW(toWindow(window), message, wParam, lParam);
}

void Win32NativeServices::messageBox(native::Handle owner, const std::string& utf8Text, const std::string& utf8Caption,
                                     uint32 flags)
{
    // Standard error first, for whoever reads the console.
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    // The box runs its own message loop until it is closed, so the window procedure can be called
    // before this returns.
    MessageBoxW(toWindow(owner), stdext::utf8_to_wide(utf8Text).c_str(), stdext::utf8_to_wide(utf8Caption).c_str(),
                flags | MB_OK);
}

// Needs no services object or window, so it works before either exists. The caption comes first
// here, unlike in messageBox, and false means that Windows could not show the box.
bool showDefaultMessageBox(const std::string& utf8Caption, const std::string& utf8Text, bool error)
{
    const UINT sign = error ? MB_ICONERROR : MB_ICONINFORMATION;
    return MessageBoxW(nullptr, stdext::utf8_to_wide(utf8Text).c_str(), stdext::utf8_to_wide(utf8Caption).c_str(),
                       MB_OK | sign) != 0;
}
