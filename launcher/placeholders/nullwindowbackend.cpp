// Stand-in for the system's window backend, until it lands: no window opens, and message
// boxes go to standard error.
#include <launcher/windowbackend.h>

#include <iostream>

namespace launcher {
namespace {

// Both creation calls fail with a status the caller can report; the other calls do nothing or
// return fixed values, except messageBox, which still reaches the user.
class NullWindowBackend final : public WindowBackend
{
public:
    Status createWindow(const std::string&, int, int, WindowEvents&) override
    {
        return fail("no window system is available");
    }
    Status createButton(int, const std::string&) override { return fail("no window system is available"); }
    int windowDpi() override { return 0; }
    Rect workArea() override { return Rect{0, 0, 1280, 1024}; }
    void setWindowPos(const Rect&) override {}
    void moveButton(int, const Rect&) override {}
    void setText(int, const std::string&) override {}
    void enable(int, bool) override {}
    void hide(int) override {}
    void show() override {}
    void invalidate(int) override {}
    FontHandle createFont(const std::string&, int, int) override { return 0; }
    void deleteFont(FontHandle) override {}
    void minimize() override {}
    void destroy() override {}
    void openURL(const std::string&) override {}
    void messageBox(const std::string& text) override { std::cerr << "Zorvanex Launcher: " << text << "\n"; }
    void post() override {}
    // Returns at once, as there are no messages to wait for; the WindowEvents given to
    // createWindow is not kept, so it is never called back.
    void run() override {}
};

} // namespace

// The caller owns the result; each call makes a new backend, and these share no state.
std::unique_ptr<WindowBackend> makeWindowBackend()
{
    return std::make_unique<NullWindowBackend>();
}

} // namespace launcher
