/*
 * Plays the user by putting keyboard and mouse events into the system's input queue with
 * SendInput, and reads pixels, pictures and titles back from windows. Keys go through strokeFor(),
 * which turns an X keysym name into a virtual key, while type() skips that table and sends
 * characters directly. Key events carry no window, so focus() has to come before them; likewise
 * button() acts wherever moveTo() last left the pointer. The object itself holds no state here.
 */
#include <tests/support/userinjector.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <map>
#include <vector>

#include <framework/platform/win32/win32system.h>

namespace {

struct KeyStroke
{
    // 0 means that the name has no key; key() then sends nothing.
    WORD virtualKey = 0;
    // Set for keys such as the arrows, which share their scan codes with the keypad and are told
    // apart by this flag.
    bool extended = false;
};

// What the keyboard sends for a key: the keypad's keys depend on Num Lock, as on real keyboards.
KeyStroke strokeFor(const std::string& keysym)
{
    static const std::map<std::string, KeyStroke> keys = {
        {"Shift_L", {VK_LSHIFT}},
        {"Shift_R", {VK_RSHIFT}},
        {"Control_L", {VK_LCONTROL}},
        {"Alt_L", {VK_LMENU}},
        {"Return", {VK_RETURN}},
        {"Escape", {VK_ESCAPE}},
        {"Tab", {VK_TAB}},
        {"BackSpace", {VK_BACK}},
        {"space", {VK_SPACE}},
        {"Num_Lock", {VK_NUMLOCK, true}},
        {"Up", {VK_UP, true}},
        {"Down", {VK_DOWN, true}},
        {"Left", {VK_LEFT, true}},
        {"Right", {VK_RIGHT, true}},
        {"Home", {VK_HOME, true}},
        {"End", {VK_END, true}},
        {"Prior", {VK_PRIOR, true}},
        {"Next", {VK_NEXT, true}},
        {"Insert", {VK_INSERT, true}},
        {"Delete", {VK_DELETE, true}},
    };
    // Indexed by the digit on the key: with Num Lock off, "KP_8" gives entry 8, VK_UP. These go
    // out without the extended flag, which is what marks them as the keypad's.
    static const WORD keypadNavigation[] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                            VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
    if(const auto it = keys.find(keysym); it != keys.end())
        return it->second;
    // The virtual key of a letter is the code of its capital, so "a" gives 0x41. The name "A" is
    // not matched: a capital is typed by holding "Shift_L" around "a".
    if(keysym.size() == 1 && keysym[0] >= 'a' && keysym[0] <= 'z')
        return {static_cast<WORD>(keysym[0] - 'a' + 'A')};
    if(keysym.size() == 1 && keysym[0] >= '0' && keysym[0] <= '9')
        return {static_cast<WORD>(keysym[0])};
    // "F4" gives VK_F1 + 3, which is VK_F4. A number outside 1 to 24, as in "F25", falls through
    // to the message below.
    if(keysym.size() >= 2 && keysym[0] == 'F' && keysym.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int number = std::stoi(keysym.substr(1));
        if(number >= 1 && number <= 24)
            return {static_cast<WORD>(VK_F1 + number - 1)};
    }
    if(keysym.size() == 4 && keysym.compare(0, 3, "KP_") == 0 && keysym[3] >= '0' && keysym[3] <= '9') {
        const int digit = keysym[3] - '0';
        // The low bit is the toggle state. It follows the key messages that this thread has taken
        // from its queue, so a Num Lock key sent just before counts only once the thread has
        // processed it.
        const bool numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
        return {static_cast<WORD>(numLock ? VK_NUMPAD0 + digit : keypadNavigation[digit])};
    }
    std::fprintf(stderr, "no virtual key for %s\n", keysym.c_str());
    return {};
}

void send(INPUT input)
{
    SendInput(1, &input, sizeof(input));
}

} // namespace

UserInjector::UserInjector() = default;
UserInjector::~UserInjector() = default;

bool UserInjector::isOpen() const
{
    return true;
}

// The keys go to the foreground window; a window shown a moment ago may not take the
// foreground at the first request, so it is asked until it has it, for a while.
void UserInjector::focus(std::uintptr_t window)
{
    const HWND target = toWindow(window);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for(;;) {
        SetForegroundWindow(target);
        SetFocus(target);
        // Giving up after ten seconds looks the same to the caller as success.
        if(GetForegroundWindow() == target || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void UserInjector::key(const std::string& keysym, bool press)
{
    const KeyStroke stroke = strokeFor(keysym);
    if(!stroke.virtualKey)
        return;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = stroke.virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(stroke.virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (stroke.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (press ? 0 : KEYEVENTF_KEYUP);
    send(input);
}

void UserInjector::tap(const std::string& keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void UserInjector::type(const std::u16string& units)
{
    // A character beyond the 16-bit range goes out as its two surrogates, each with its own press
    // and release: U+1F600 is sent as D83D, then DE00. The virtual key stays 0, as Unicode input
    // requires.
    for(const char16_t unit : units) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = unit;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
        send(input);
        input.ki.dwFlags |= KEYEVENTF_KEYUP;
        send(input);
    }
}

void UserInjector::moveTo(std::uintptr_t window, int x, int y)
{
    POINT point{x, y};
    // SetCursorPos wants screen coordinates, while x and y count from the corner of the client
    // area.
    ClientToScreen(toWindow(window), &point);
    SetCursorPos(point.x, point.y);
    // A motion of nothing through the input queue reports the new place to the window.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    send(input);
}

void UserInjector::button(int button, bool press)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    switch(button) {
    case 1: input.mi.dwFlags = press ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
    case 2: input.mi.dwFlags = press ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP; break;
    case 3: input.mi.dwFlags = press ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
    case 4:
    case 5:
        // A wheel notch is one event without a release. Sending it on the press alone makes
        // click(4) scroll one notch, not two.
        if(!press)
            return;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        // Scrolling down is a negative distance; the unsigned field carries its bit pattern.
        input.mi.mouseData = static_cast<DWORD>(button == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
        break;
    default: return;
    }
    send(input);
}

void UserInjector::click(int button)
{
    this->button(button, true);
    this->button(button, false);
}

long UserInjector::pixel(std::uintptr_t window, int x, int y)
{
    HDC deviceContext = GetDC(toWindow(window));
    if(!deviceContext)
        return -1;
    const COLORREF color = GetPixel(deviceContext, x, y);
    ReleaseDC(toWindow(window), deviceContext);
    if(color == CLR_INVALID)
        return -1;
    // A COLORREF has red in its lowest byte, so the channels are put in the opposite order: pure
    // red comes as 0x0000FF and leaves as 0xFF0000.
    return static_cast<long>(GetRValue(color)) << 16 | static_cast<long>(GetGValue(color)) << 8 | GetBValue(color);
}

bool UserInjector::screenshot(std::uintptr_t window, const std::string& file)
{
    RECT client{};
    // A minimized window has an empty client area and is turned away here, as no bitmap can be
    // made of it.
    if(!GetClientRect(toWindow(window), &client) || client.right <= 0 || client.bottom <= 0)
        return false;
    const int width = client.right;
    const int height = client.bottom;
    HDC source = GetDC(toWindow(window));
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    // Rows of 32-bit pixels need no padding, so the loop below can read the picture as one run of
    // width * height * 4 bytes.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool written = false;
    if(bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        // GDI may hold drawing calls back in a batch; the copy has to be finished before the bits
        // are read directly.
        GdiFlush();
        if(FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fprintf(out, "P6\n%d %d\n255\n", width, height);
            const auto* bgra = static_cast<const unsigned char*>(bits);
            for(int i = 0; i < width * height; ++i) {
                // Each pixel lies in memory as blue, green, red and an unused byte, while PPM
                // wants red first.
                const unsigned char rgb[3] = {bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4]};
                std::fwrite(rgb, 1, 3, out);
            }
            written = std::fclose(out) == 0;
        }
        // A bitmap can't be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(toWindow(window), source);
    return written;
}

std::string UserInjector::windowName(std::uintptr_t window)
{
    wchar_t title[512] = {};
    const int length = GetWindowTextW(toWindow(window), title, 512);
    std::string latin1;
    for(int i = 0; i < length; ++i)
        latin1 += title[i] <= 0xFF ? static_cast<char>(title[i]) : '?';
    return latin1;
}

std::uintptr_t UserInjector::findWindow(const std::string& name)
{
    std::wstring title(name.begin(), name.end());
    // Where char is signed, a byte above 0x7F widens to a wrong character: 0xE9 arrives as 0xFFE9.
    // Cutting it to its low byte gives back the Latin-1 code 0x00E9.
    for(auto& c : title)
        c = static_cast<unsigned char>(c);
    HWND window = FindWindowW(nullptr, title.c_str());
    return window && IsWindowVisible(window) ? reinterpret_cast<std::uintptr_t>(window) : 0;
}
