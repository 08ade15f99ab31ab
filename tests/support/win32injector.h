#pragma once

#include <cstdint>
#include <string>

// The user at a Windows desktop, for the window tests: focus, keys, characters, pointer and
// buttons through the system's input queue (SendInput), and pixels, titles and windows of the
// screen. The same calls as XInjector's, with the same key names, so that one test serves both.
// Its header stays free of the system's headers, whose macros clash with the engine's names.
class Win32Injector
{
public:
    bool isOpen() const { return true; }

    void focus(std::uintptr_t window);
    // Keys by X keysym name ("a", "Shift_L", "KP_8", "Num_Lock", "Up", "F4", "Alt_L").
    void key(const std::string& keysym, bool press);
    void tap(const std::string& keysym);
    // Characters typed as the system's Unicode input, one UTF-16 unit a key.
    void type(const std::u16string& units);
    // Pointer in the window's coordinates.
    void moveTo(std::uintptr_t window, int x, int y);
    // Buttons as X numbers them: 1 left, 2 middle, 3 right, 4 and 5 the wheel up and down.
    void button(int button, bool press);
    void click(int button);
    // 0xRRGGBB of a screen pixel in the window's coordinates, or -1.
    long pixel(std::uintptr_t window, int x, int y);
    // Writes the window's client area as a binary PPM file.
    bool screenshot(std::uintptr_t window, const std::string& file);
    // The window's title as Latin-1.
    std::string windowName(std::uintptr_t window);
    // A shown top-level window of that title, from any program; 0 when there is none.
    std::uintptr_t findWindow(const std::string& name);
};
