#pragma once

#include <framework/core/application.h>
#include <framework/core/displaysync.h>
#include <framework/core/framecounter.h>
#include <framework/core/frametrace.h>
#include <framework/graphics/declarations.h>
#include <framework/platform/inputevent.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/size.h>

class FrameHooks;
class PlatformWindow;

// The client's application: the window and its callbacks, the user interface, graphics and
// sound, and the frame loop. The loop draws the background pane at its own rate and the
// foreground pane only when due or asked for, laying its cached image over the background in
// between.
class GraphicalApplication : public Application
{
public:
    static constexpr int kDefaultPaneFps = 60;
    // Below this many microseconds to the next frame the loop does not sleep.
    static constexpr int kMinSleepMicros = 300;
    static constexpr int kHiddenSleepMillis = 11;

    GraphicalApplication();

    void init(std::vector<std::string>& args) override;
    void deinit() override;
    void terminate() override;
    void run() override;
    void poll() override;
    void close() override;

    // One turn of the frame loop: poll, draw when due, measure, pace.
    void frameLoopTurn();

    void handleResize(const Size& size);
    void handleInputEvent(const InputEvent& event);

    void repaint() { m_mustRepaint = true; }
    // Whether a repaint was asked for since the last frame drew the foreground.
    bool isRepaintPending() const { return m_mustRepaint; }
    bool isOnInputEvent() const { return m_onInputEvent; }

    void setForegroundPaneMaxFps(int maxFps) { m_foregroundFrameCounter.setMaxFps(maxFps); }
    void setBackgroundPaneMaxFps(int maxFps) { m_backgroundFrameCounter.setMaxFps(maxFps); }
    int getForegroundPaneMaxFps() const { return m_foregroundFrameCounter.getMaxFps(); }
    int getBackgroundPaneMaxFps() const { return m_backgroundFrameCounter.getMaxFps(); }
    int getForegroundPaneFps() const { return m_foregroundFrameCounter.getFps(); }
    int getBackgroundPaneFps() const { return m_backgroundFrameCounter.getFps(); }

    void setDisplaySync(bool on) { m_displaySync.setEnabled(on); }
    bool isDisplaySync() const { return m_displaySync.isEnabled(); }
    int getDisplayRefreshRate() const { return m_displaySync.getRefreshRate(); }
    std::string getPresentationMode() const { return DisplaySync::modeName(m_displaySync.mode()); }

    // The window the application drives: g_window unless a test installs another before init.
    void setWindow(PlatformWindow* window) { m_window = window; }
    PlatformWindow& getWindow() const { return *m_window; }
    // The mode that takes part in the loop above the user interface (the arena); may be null.
    void setFrameHooks(FrameHooks* hooks) { m_frameHooks = hooks; }

    const FrameTrace& getFrameTrace() const { return m_frameTrace; }

private:
    // Display sync's view of whichever window the application drives.
    class WindowSurface : public DisplaySurface
    {
    public:
        explicit WindowSurface(GraphicalApplication& app) : m_app(app) {}
        int queryRefreshRate() override;
        bool waitDisplayFlush() override;
        void setVerticalSync(bool enable) override;

    private:
        GraphicalApplication& m_app;
    };

    void installWindowCallbacks();
    void handleClose();
    void handleFocusChange(bool focused);
    void drawFrame();
    void drawForegroundDue(bool arenaOwnsFrame, bool cacheForeground);
    void drawForegroundNotDue(bool arenaOwnsFrame, bool cacheForeground);
    void drawBothPanes();
    void drawBackgroundWithCache(const Rect& rect);
    void recordFrameTiming(int64 frameStart, int64 swapStart, int64 swapEnd, bool foreground);

    bool m_onInputEvent = false;
    bool m_mustRepaint = false;
    FrameCounter m_backgroundFrameCounter;
    FrameCounter m_foregroundFrameCounter;
    TexturePtr m_foregroundCache;
    WindowSurface m_windowSurface{*this};
    DisplaySync m_displaySync{m_windowSurface, m_backgroundFrameCounter};
    int64 m_lastPresentAt = 0;
    FrameTrace m_frameTrace;
    PlatformWindow* m_window;
    FrameHooks* m_frameHooks = nullptr;
};

extern GraphicalApplication g_app;
