/*
 * Stands in for a platform window so that code written against PlatformWindow can run without a
 * real one: calls that would change the window are ignored, and queries answer with fixed values.
 */
#pragma once

#include <string>

#include <framework/platform/platformwindow.h>

// A window with every system operation a no-op, on a display of 1024 x 768, for tests to build
// their windows on.
class StubWindow : public PlatformWindow
{
public:
    void init() override {}
    void terminate() override {}
    void move(const Point&) override {}
    void resize(const Size&) override {}
    void show() override {}
    void hide() override {}
    void maximize() override {}
    void poll() override {}
    void swapBuffers() override {}
    void showMouse() override {}
    void hideMouse() override {}
    void setMouseCursor(int) override {}
    void restoreMouseCursor() override {}
    void setTitle(const std::string&) override {}
    void setMinimumSize(const Size&) override {}
    void setFullscreen(bool) override {}
    void setVerticalSync(bool) override {}
    void setIcon(const std::string&) override {}
    void setClipboardText(const std::string&) override {}
    Size getDisplaySize() override { return Size(1024, 768); }
    // setClipboardText stores nothing, so this gives an empty text even right after a text was
    // set.
    std::string getClipboardText() override { return std::string(); }
    std::string getPlatformType() override { return "test"; }
    // No image is turned into a cursor: the answer is -1 each time, and setMouseCursor ignores
    // whatever number it is given.
    int createCursorFromImage(const WindowImage&, const Point&) override { return -1; }
};
