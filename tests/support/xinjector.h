#pragma once

#include <cstdint>
#include <string>

// A second client on the test's private display that plays the user: focus, keys, pointer and
// buttons through the XTest extension, and pixels of the screen. Its header stays free of X
// headers, whose macros clash with the engine's key names.
class XInjector
{
public:
    XInjector();
    ~XInjector();
    XInjector(const XInjector&) = delete;
    XInjector& operator=(const XInjector&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    void focus(std::uintptr_t window);
    // Keys by keysym name ("a", "Shift_L", "KP_8", "Num_Lock").
    void key(const std::string& keysym, bool press);
    void tap(const std::string& keysym);
    // Pointer in the window's coordinates.
    void moveTo(std::uintptr_t window, int x, int y);
    void button(int button, bool press);
    void click(int button);
    // 0xRRGGBB of a screen pixel in the window's coordinates, or -1.
    long pixel(std::uintptr_t window, int x, int y);
    // Writes the window's picture as a binary PPM file.
    bool screenshot(std::uintptr_t window, const std::string& file);
    // The window's WM_NAME as Latin-1.
    std::string windowName(std::uintptr_t window);
    // A shown top-level window of that WM_NAME, from any client; 0 when there is none.
    std::uintptr_t findWindow(const std::string& name);

private:
    void sync();

    void* m_display = nullptr;
};
