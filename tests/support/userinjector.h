#pragma once

#include <cstdint>
#include <string>

// The user at the desktop the window tests run on: focus, keys, pointer and buttons, and pixels,
// titles and windows of the screen. One class with a backend per window system in zx_test_user:
// x11/xinjector.cpp is a second client on the test's private X display that plays the user
// through the XTest extension; win32/win32injector.cpp goes through the system's input queue. Its
// header stays free of the systems' headers, whose macros clash with the engine's names.
class UserInjector
{
public:
    UserInjector();
    ~UserInjector();
    UserInjector(const UserInjector&) = delete;
    UserInjector& operator=(const UserInjector&) = delete;

    // Whether it reached the desktop (on Windows it always does).
    bool isOpen() const;

    void focus(std::uintptr_t window);
    // Keys by X keysym name ("a", "Shift_L", "KP_8", "Num_Lock", "Up", "F4", "Alt_L").
    void key(const std::string& keysym, bool press);
    void tap(const std::string& keysym);
    // Characters typed as the system's Unicode input, one UTF-16 unit a key: Windows only.
    void type(const std::u16string& units);
    // Pointer in the window's coordinates.
    void moveTo(std::uintptr_t window, int x, int y);
    // Buttons as X numbers them: 1 left, 2 middle, 3 right, 4 and 5 the wheel up and down.
    void button(int button, bool press);
    void click(int button);
    // 0xRRGGBB of a screen pixel in the window's coordinates, or -1.
    long pixel(std::uintptr_t window, int x, int y);
    // Writes the window's picture (its client area on Windows) as a binary PPM file.
    bool screenshot(std::uintptr_t window, const std::string& file);
    // The window's title (WM_NAME on X) as Latin-1.
    std::string windowName(std::uintptr_t window);
    // A shown top-level window of that title, from any program; 0 when there is none.
    std::uintptr_t findWindow(const std::string& name);

private:
    // The X backend's display connection; none on Windows.
    void* m_display = nullptr;
};
