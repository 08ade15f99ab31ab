#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include <framework/core/timer.h>
#include <framework/platform/inputevent.h>
#include <framework/platform/windowimage.h>
#include <framework/stdext/point.h>
#include <framework/stdext/size.h>

// The client's one window, apart from the system it runs on: geometry and visibility flags,
// keyboard and mouse-button state, the reused input event, the engine's own key repeat, and the
// four callbacks through which the application hears about input, resizes, close requests and
// focus changes. An implementation turns system messages into the processing operations below
// and delivers input events only through the input callback.
class PlatformWindow
{
public:
    using OnFocusChangeCallback = std::function<void(bool focused)>;
    using OnCloseCallback = std::function<void()>;
    using OnResizeCallback = std::function<void(const Size&)>;
    using OnInputEventCallback = std::function<void(const InputEvent&)>;

    // The engine's key repeat: the shortest gap between two KeyPress events of one key, and how
    // often the held keys are looked at.
    static constexpr stdext::ticks_t kKeyRepeatInterval = 30;
    static constexpr stdext::ticks_t kKeyRepeatScanInterval = 10;

    PlatformWindow();
    virtual ~PlatformWindow() = default;

    virtual void init() = 0;
    virtual void terminate() = 0;
    virtual void move(const Point& pos) = 0;
    virtual void resize(const Size& size) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void maximize() = 0;
    virtual void poll() = 0;
    virtual void swapBuffers() = 0;
    virtual void showMouse() = 0;
    virtual void hideMouse() = 0;
    virtual void displayFatalError(const std::string& message) {}
    virtual void setMouseCursor(int cursorId) = 0;
    virtual void restoreMouseCursor() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setMinimumSize(const Size& minimumSize) = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    virtual void setVerticalSync(bool enable) = 0;
    virtual int queryRefreshRate() { return 0; }
    virtual bool waitDisplayFlush() { return false; }
    virtual void setIcon(const std::string& file) = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual Size getDisplaySize() = 0;
    virtual std::string getClipboardText() = 0;
    virtual std::string getPlatformType() = 0;
    virtual int createCursorFromImage(const WindowImage& image, const Point& hotSpot) = 0;

    // A cursor id for the 32 x 32 RGBA picture, or -1 (logged) when it cannot be used.
    int loadMouseCursor(const std::string& file, const Point& hotSpot);

    void setOnFocusChange(const OnFocusChangeCallback& callback) { m_onFocusChange = callback; }
    void setOnClose(const OnCloseCallback& callback) { m_onClose = callback; }
    void setOnResize(const OnResizeCallback& callback) { m_onResize = callback; }
    void setOnInputEvent(const OnInputEventCallback& callback) { m_onInputEvent = callback; }

    // How icon and cursor pictures are decoded; without one every picture fails to load.
    void setImageLoader(const WindowImageLoader& loader) { m_imageLoader = loader; }

    Size getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    Point getPosition() const { return m_position; }
    int getX() const { return m_position.x; }
    int getY() const { return m_position.y; }
    Size getUnmaximizedSize() const { return m_unmaximizedSize; }
    Point getUnmaximizedPos() const { return m_unmaximizedPos; }
    Size getMinimumSize() const { return m_minimumSize; }
    Point getMousePosition() const { return m_inputEvent.mousePos; }
    int getKeyboardModifiers() const { return m_inputEvent.keyboardModifiers; }
    // A key never seen reads as released (and is recorded so).
    bool isKeyPressed(Fw::Key key) { return m_keysState[key]; }
    uint32 getKeyPressSerial(Fw::Key key) { return m_keyPressSerials[key]; }
    bool isMouseButtonPressed(Fw::MouseButton button) const;
    bool isVisible() const { return m_visible; }
    bool hasFocus() const { return m_focused; }
    bool isFullscreen() const { return m_fullscreen; }
    bool isMaximized() const { return m_maximized; }
    int getDisplayWidth() { return getDisplaySize().width(); }
    int getDisplayHeight() { return getDisplaySize().height(); }
    const InputEvent& getInputEvent() const { return m_inputEvent; }

protected:
    void handleKeyDown(Fw::Key key, bool isAutoRepeat);
    void handleKeyUp(Fw::Key key);
    void releaseKeys();
    void repeatHeldKeys();
    void rememberUnmaximizedGeometry();

    // Calls the input callback with the event record, when one is installed.
    void fireInputEvent();
    std::optional<WindowImage> loadImage(const std::string& file);

    std::map<int, Fw::Key> m_keyMap;
    std::map<Fw::Key, bool> m_keysState;
    std::map<Fw::Key, uint32> m_keyPressSerials;
    uint32 m_pressSerialCounter = 0;
    std::map<Fw::Key, stdext::ticks_t> m_firstKeysPress;
    std::map<Fw::Key, stdext::ticks_t> m_lastKeysPress;
    Timer m_keyPressTimer;

    Size m_size;
    Size m_minimumSize;
    Point m_position;
    Size m_unmaximizedSize;
    Point m_unmaximizedPos;
    InputEvent m_inputEvent;
    std::array<bool, 4> m_mouseButtonStates{};

    bool m_visible = false;
    bool m_focused = false;
    bool m_fullscreen = false;
    bool m_maximized = false;

    OnFocusChangeCallback m_onFocusChange;
    OnCloseCallback m_onClose;
    OnResizeCallback m_onResize;
    OnInputEventCallback m_onInputEvent;
    WindowImageLoader m_imageLoader;
};
