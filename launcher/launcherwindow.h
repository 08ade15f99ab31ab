#pragma once

#include <launcher/core.h>
#include <launcher/guiupdatequeue.h>
#include <launcher/windowbackend.h>
#include <launcher/windowlayout.h>

#include <map>
#include <optional>
#include <string>
#include <thread>

namespace launcher {

// Button ids.
enum : int {
    s_refreshButton = 101,
    s_primaryButton = 102,
    s_websiteButton = 103,
    s_minimizeButton = 104,
    s_closeButton = 105,
    s_repairButton = 106,
};

// The launcher window's logic over a backend: its state, layout, painting, buttons and the
// answers to the window's messages. It runs on the window thread; one worker at a time runs
// an operation and reaches the window only through the update queue and the backend's post.
class LauncherWindow final : public WindowEvents
{
public:
    // engine may be none (a start-up error is shown); error is shown when given.
    LauncherWindow(Engine* engine, const Status& error, WindowBackend& backend, WindowPreview preview, Picture artwork);
    ~LauncherWindow() override;
    LauncherWindow(const LauncherWindow&) = delete;
    LauncherWindow& operator=(const LauncherWindow&) = delete;

    // Creates the window and its buttons, lays them out, shows the window and starts the
    // check. False (after a message box) when the window could not be made.
    bool open();
    // After the message loop: waits for a worker, deletes the fonts, lets go of the engine.
    void finish();

    // Starts an operation on a worker unless one runs or there is no engine.
    void doWork(const std::string& operation);
    // Queues an update and wakes the window thread; any thread.
    void sendUpdate(const guiUpdate& update);

    void paint(Canvas& canvas) override;
    void drawButton(int id, const ButtonState& state, const Rect& bounds, Canvas& canvas) override;
    void command(int id) override;
    void closeRequested() override;
    void dpiChanged(int dpi, int left, int top) override;
    void posted() override;
    HitArea hitTest(int x, int y) override;

    const std::string& phase() const { return m_phase; }
    const std::string& status() const { return m_status; }
    bool busy() const { return m_busy; }
    const WindowLayout& layout() const { return m_layout; }
    const Picture& backdrop() const { return m_backdrop; }
    std::string primaryCaption() const;
    std::string refreshCaption() const;

private:
    void applyLayout(int dpi, const std::optional<std::pair<int, int>>& position);
    void refreshControls();
    // Applies one update; false once the window is being destroyed.
    bool apply(const guiUpdate& update);
    void destroyWindow();
    void joinWorker();
    FontHandle font(const std::string& face, int size, int weight);
    void clearFonts();
    Rect box(double x, double y, double w, double h) const;
    std::string subLine() const;
    std::string versionLine() const;

    Engine* m_engine;
    WindowBackend& m_backend;
    WindowPreview m_preview;
    Picture m_artwork;
    Picture m_backdrop;
    WindowLayout m_layout;
    GuiUpdateQueue m_updates;
    std::map<std::string, FontHandle> m_fonts;
    std::thread m_worker;
    CancelContext m_context;

    bool m_busy = false;
    bool m_ready = false;
    bool m_available = false;
    bool m_installNeeded = false;
    bool m_repairNeeded = false;
    bool m_closeRequested = false;
    bool m_destroyed = false;
    int64_t m_downloadBytes = 0;
    int64_t m_diskBytes = 0;
    std::string m_phase = "verifying";
    std::string m_status = "Preparing your journey...";
    std::string m_version;
    std::string m_next;
    int m_percent = 0;
};

// Runs the window on backend until it closes; a message box tells when it cannot open, and
// the result is then false.
bool runWindow(Engine* engine, const Status& error, const WindowPreview& preview, WindowBackend& backend);
// The window entry on the system's backend.
bool guiError(Engine* engine, const Status& error, const WindowPreview& preview);

} // namespace launcher
