#pragma once

#include <launcher/error.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The seam between the launcher window's logic and the system's windows: a custom-drawn main
// window with owner-drawn buttons, asked to paint through a canvas. Coordinates are device
// pixels; the main window and every button have their own origin at 0, 0.
namespace launcher {

struct Rect
{
    int L = 0;
    int T = 0;
    int R = 0;
    int B = 0;

    int width() const { return R - L; }
    int height() const { return B - T; }
    bool operator==(const Rect& other) const { return L == other.L && T == other.T && R == other.R && B == other.B; }
};

struct Color
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const Color& other) const { return red == other.red && green == other.green && blue == other.blue; }
};

// From 0xRRGGBB.
constexpr Color rgb(uint32_t hex)
{
    return Color{static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex)};
}

// Pixels of a picture, rows from the top. The backdrop holds blue, green, red, 255 per pixel;
// a decoded artwork holds red, green, blue.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

enum class TextAlign { Left, Center, Right };
// A single line is centred vertically; a wrapped text starts at the top of its box.
enum class TextLines { Single, Wrapped };
using FontHandle = int;

// Drawing operations of one paint; errors of drawing are the backend's to ignore.
class Canvas
{
public:
    virtual ~Canvas() = default;
    // The 32-bit backdrop at the origin.
    virtual void picture(const Picture& backdrop) = 0;
    virtual void fill(const Rect& rect, Color color) = 0;
    // A frame one pixel wide just inside the rectangle.
    virtual void outline(const Rect& rect, Color color) = 0;
    virtual void text(const Rect& rect, const std::string& text, Color color, FontHandle font, TextAlign align,
                      TextLines lines) = 0;
};

enum class HitArea { Caption, Client };

struct ButtonState
{
    bool selected = false;
    bool disabled = false;
    bool focused = false;
};

// What the backend asks of the window logic, always on the window thread.
class WindowEvents
{
public:
    virtual ~WindowEvents() = default;
    virtual void paint(Canvas& canvas) = 0;
    virtual void drawButton(int id, const ButtonState& state, const Rect& bounds, Canvas& canvas) = 0;
    virtual void command(int id) = 0;
    // The user or the system asks the window to close.
    virtual void closeRequested() = 0;
    // The window moved to a monitor of another DPI; left and top are the suggested position.
    virtual void dpiChanged(int dpi, int left, int top) = 0;
    // Someone called post().
    virtual void posted() = 0;
    // Whether a point of the main window drags it.
    virtual HitArea hitTest(int x, int y) = 0;
};

class WindowBackend
{
public:
    // The id of the main window where a control id is asked for.
    static constexpr int mainWindow = 0;

    virtual ~WindowBackend() = default;

    virtual Status createWindow(const std::string& title, int width, int height, WindowEvents& events) = 0;
    virtual Status createButton(int id, const std::string& text) = 0;
    // The DPI of the window's monitor; 0 when unknown.
    virtual int windowDpi() = 0;
    // The work area of the monitor nearest to the window, in screen coordinates.
    virtual Rect workArea() = 0;
    virtual void setWindowPos(const Rect& rect) = 0;
    // rect is in the main window's coordinates.
    virtual void moveButton(int id, const Rect& rect) = 0;
    virtual void setText(int id, const std::string& text) = 0;
    virtual void enable(int id, bool enabled) = 0;
    virtual void hide(int id) = 0;
    virtual void show() = 0;
    // Asks for a paint of the main window or of a button.
    virtual void invalidate(int id) = 0;
    // height is the character height in device pixels.
    virtual FontHandle createFont(const std::string& face, int height, int weight) = 0;
    virtual void deleteFont(FontHandle font) = 0;
    virtual void minimize() = 0;
    // Ends the window; run() returns once it is gone.
    virtual void destroy() = 0;
    // Opens an address that passed the endpoint check in the user's browser.
    virtual void openURL(const std::string& address) = 0;
    // An error message box titled "Zorvanex Launcher"; works without a window.
    virtual void messageBox(const std::string& text) = 0;
    // Wakes the window thread for WindowEvents::posted; callable from any thread.
    virtual void post() = 0;
    // The message loop; returns when the window is gone.
    virtual void run() = 0;
};

// The backend of the system built for: the Win32 window on Windows, an X11 window elsewhere.
std::unique_ptr<WindowBackend> makeWindowBackend();

} // namespace launcher
