/*
 * Runs the launcher's window: it turns button presses into engine operations, shows their progress
 * and draws the whole surface. One operation at a time runs on a worker thread, which does not
 * touch the window state; it queues updates and posts a wake-up, and the window thread then takes
 * them from the queue and applies them. The phase text together with the busy, ready and needed
 * flags decides captions, colours and which buttons respond. Drawing uses the coordinates of a 900
 * by 580 design that the current layout scales to pixels. Shutdown has to cancel and join the
 * worker before the engine is let go.
 */
#include <launcher/artwork.h>
#include <launcher/backdrop.h>
#include <launcher/endpoint.h>
#include <launcher/launcherwindow.h>
#include <launcher/statustexts.h>
#include <launcher/windowworker.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace launcher {
namespace {

constexpr const char* s_title = "Zorvanex Launcher";
constexpr const char* s_layoutName = "launcher-layout.json";
constexpr const char* s_uiFace = "Segoe UI";
constexpr const char* s_titleFace = "Georgia";
constexpr const char* s_tagline = "A N C I E N T   R E A L M S   \xC2\xB7   E N D L E S S   R O A D S";

// Position and size are design units, scaled by applyLayout when it places the buttons.
struct ButtonSpec
{
    int id;
    const char* text;
    double x, y, w, h;
};

// In the order of creation.
constexpr ButtonSpec s_buttons[] = {
    {s_primaryButton, "VERIFYING...", 300, 352, 300, 64}, {s_websiteButton, "Website", 564, 4, 96, 36},
    {s_refreshButton, "Refresh", 660, 4, 104, 36},        {s_repairButton, "Verify / Repair", 418, 4, 142, 36},
    {s_minimizeButton, "Minimize", 800, 4, 44, 36},       {s_closeButton, "Close", 846, 4, 50, 36},
};

Color statusColor(const std::string& phase)
{
    if(phase == "error")
        return rgb(0xF4BD89);
    if(phase == "current")
        return rgb(0x96CEA0);
    if(phase == "offline")
        return rgb(0xDECBA0);
    // Shared by the remaining phases, such as verifying, updating and running.
    return rgb(0xCCC0DC);
}

// Counts 1048576 bytes to the megabyte, so 1572864 gives "1.5".
std::string megabytes(int64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1048576);
    return text;
}

} // namespace

LauncherWindow::LauncherWindow(Engine* engine, const Status& error, WindowBackend& backend, WindowPreview preview,
                               Picture artwork)
    : m_engine(engine), m_backend(backend), m_preview(std::move(preview)), m_artwork(std::move(artwork))
{
    // This message lasts when there is no engine. With one, the check started by open replaces it
    // at once.
    if(error) {
        m_status = friendlyError(error, false);
        m_phase = "error";
    }
}

LauncherWindow::~LauncherWindow()
{
    // Harmless after an earlier finish: the worker is joined, the font cache empty and the engine
    // pointer null by then.
    finish();
}

bool LauncherWindow::open()
{
    if(m_engine)
        m_engine->Progress = [this](const std::string& text, int percent) {
            guiUpdate update;
            update.Text = text;
            update.Percent = percent;
            sendUpdate(update);
        };
    bool made = !m_backend.createWindow(s_title, 900, 580, *this);
    // After the first failure made stays false and no further buttons are created.
    for(const ButtonSpec& button : s_buttons)
        made = made && !m_backend.createButton(button.id, button.text);
    if(!made) {
        m_backend.messageBox("The launcher window could not be opened.");
        return false;
    }
    if(!m_engine || m_engine->Website.empty())
        m_backend.hide(s_websiteButton);

    // A preview may ask for 96, 120 or 144; other values, including an unset 0, give way to the
    // window's real DPI.
    int dpi = m_preview.dpi;
    if(dpi != 96 && dpi != 120 && dpi != 144)
        dpi = m_backend.windowDpi();
    // Layout and button states are settled before the window is shown, so it does not appear
    // unplaced.
    applyLayout(dpi == 0 ? 96 : dpi, std::nullopt);
    refreshControls();
    m_backend.show();
    doWork("check");
    return true;
}

// The worker is joined first because it still uses the engine and its progress callback; only then
// may both be let go. Calling this twice is fine.
void LauncherWindow::finish()
{
    joinWorker();
    clearFonts();
    if(m_engine) {
        m_engine->Progress = [](const std::string&, int) {};
        m_engine = nullptr;
    }
}

void LauncherWindow::joinWorker()
{
    if(!m_worker.joinable())
        return;
    // The window thread no longer drains the queue: a final update must not wait for room.
    m_context.cancel();
    m_updates.close();
    m_worker.join();
}

// Starts an operation unless one is running or there is no engine. The busy flag is set here and
// cleared by the final update in apply, both on the window thread, so a second press in between
// has no effect.
void LauncherWindow::doWork(const std::string& operation)
{
    if(m_busy || !m_engine)
        return;
    // The previous worker has sent its final update and is about to end.
    if(m_worker.joinable())
        m_worker.join();
    m_busy = true;
    m_percent = 0;
    if(operation == "update" || operation == "repair") {
        m_phase = "updating";
        m_status = "Preparing update...";
    } else {
        m_phase = "verifying";
        m_status = "Checking installed files...";
    }
    // A new context for each operation, since the previous one may have been cancelled and would
    // stop this one at its start.
    m_context = CancelContext::cancellable();
    m_engine->Context = m_context;
    refreshControls();
    Engine* engine = m_engine;
    // Operation and engine pointer are copied into the thread. The captured this stays valid
    // because finish joins the thread before the window object goes away.
    m_worker = std::thread([this, operation, engine] {
        runOperation(operation, *engine, [this](const guiUpdate& update) { sendUpdate(update); });
    });
}

void LauncherWindow::sendUpdate(const guiUpdate& update)
{
    // Queued before the wake-up is posted, so that the window thread finds the update when it
    // responds.
    m_updates.push(update);
    m_backend.post();
}

// Empties the queue in one go, so a later wake-up may find nothing left, which is harmless. Once
// the window is destroyed, the remaining updates are not applied.
void LauncherWindow::posted()
{
    while(!m_destroyed) {
        auto update = m_updates.tryPop();
        if(!update || !apply(*update))
            return;
    }
}

// Returns false when the update led to the window being destroyed, which ends the loop in posted.
bool LauncherWindow::apply(const guiUpdate& update)
{
    if(update.closesAfterLaunch()) {
        destroyWindow();
        return false;
    }
    if(update.Done) {
        m_busy = false;
        m_ready = update.Ready;
        m_available = update.Available;
        m_installNeeded = update.InstallNeeded;
        m_repairNeeded = update.RepairNeeded;
        m_downloadBytes = update.DownloadBytes;
        m_diskBytes = update.DiskBytes;
        m_version = update.Version;
        m_next = update.Next;
        m_phase = update.Phase;
        // A close asked for during the operation was put off until its final update; now the
        // worker no longer needs the window.
        if(m_closeRequested) {
            destroyWindow();
            return false;
        }
    } else if(update.Text.rfind("Client running", 0) == 0) {
        // The text is what tells that the game is running. This phase blocks closing and
        // cancelling until the operation's final update sets another one.
        m_phase = "running";
    } else if(!update.Version.empty()) {
        // Progress updates without a version leave the one already shown in place.
        m_version = update.Version;
    }
    m_status = update.Text;
    m_percent = update.Percent;
    refreshControls();
    return true;
}

void LauncherWindow::destroyWindow()
{
    m_destroyed = true;
    m_backend.destroy();
}

// Closes at once when idle. While the game runs the request is refused with a message; during
// other work it cancels the operation and leaves the closing to apply, which sees the final
// update.
void LauncherWindow::closeRequested()
{
    if(m_busy && m_phase == "running") {
        m_status = "Close the game before exiting the launcher.";
    } else if(m_busy) {
        m_closeRequested = true;
        m_status = "Canceling update safely...";
        m_context.cancel();
    } else {
        destroyWindow();
        return;
    }
    m_backend.invalidate(WindowBackend::mainWindow);
}

void LauncherWindow::command(int id)
{
    switch(id) {
    case s_refreshButton:
        // The same button cancels while busy and checks again when idle, matching refreshCaption.
        if(m_busy) {
            m_context.cancel();
            m_status = "Canceling safely...";
            m_backend.invalidate(WindowBackend::mainWindow);
        } else {
            doWork("check");
        }
        break;
    case s_primaryButton:
        // Outstanding work goes before play: if an update is available and the client is ready
        // too, the button updates. Keep this in step with primaryCaption, which promises the
        // action to the user.
        if(m_available || m_installNeeded || m_repairNeeded)
            doWork("update");
        else if(m_ready)
            doWork("play");
        else
            doWork("check");
        break;
    case s_websiteButton:
        // The address is checked again right before opening, under the rules that the development
        // setting selects.
        if(m_engine && checkedURL(m_engine->Website, m_engine->Development))
            m_backend.openURL(m_engine->Website);
        break;
    case s_minimizeButton: m_backend.minimize(); break;
    case s_closeButton: closeRequested(); break;
    case s_repairButton: doWork("repair"); break;
    default: break;
    }
}

void LauncherWindow::dpiChanged(int dpi, int left, int top)
{
    applyLayout(m_preview.dpi != 0 ? m_preview.dpi : dpi, std::make_pair(left, top));
}

// The header band left of 550 units acts as the title bar. At scale 1.5 that is y below 66 and x
// below 825 pixels.
HitArea LauncherWindow::hitTest(int x, int y)
{
    bool header = y < roundScaled(44 * m_layout.scale) && x < roundScaled(550 * m_layout.scale);
    return header ? HitArea::Caption : HitArea::Client;
}

// The layout is computed first because the backdrop, the window size, the button boxes and the
// fonts depend on its scale. Without a position, placement is left to placeWindow.
void LauncherWindow::applyLayout(int dpi, const std::optional<std::pair<int, int>>& position)
{
    Rect area = previewWorkArea(m_backend.workArea(), m_preview.workArea);
    m_layout = fitLayout(dpi, area.width(), area.height());
    // Cached fonts were made for the old scale, and their keys do not contain it, so they would be
    // reused at the wrong size.
    clearFonts();
    m_backdrop = makeBackdrop(m_artwork, m_layout.width, m_layout.height);
    m_backend.setWindowPos(placeWindow(area, m_layout.width, m_layout.height, position));
    for(const ButtonSpec& button : s_buttons)
        m_backend.moveButton(button.id, box(button.x, button.y, button.w, button.h));
    if(m_engine)
        m_engine->replaceMetadata(s_layoutName, encodeLayoutReport(dpi, m_layout, area, m_preview.active()), 0600);
    m_backend.invalidate(WindowBackend::mainWindow);
}

std::string LauncherWindow::primaryCaption() const
{
    // Comes before the busy test, since a running client also keeps the operation busy.
    if(m_phase == "running")
        return "CLIENT RUNNING";
    if(m_busy)
        return m_phase == "updating" ? "UPDATING..." : "VERIFYING...";
    if(m_installNeeded)
        return "INSTALL";
    if(m_repairNeeded)
        return "REPAIR";
    if(m_available)
        return "UPDATE";
    if(m_ready)
        return "PLAY";
    // No work is known and nothing is ready to play; pressing the button runs the check again.
    return "RETRY";
}

// A running client is not cancellable from here, so the button keeps offering a refresh.
std::string LauncherWindow::refreshCaption() const
{
    return m_busy && m_phase != "running" ? "CANCEL" : "REFRESH";
}

void LauncherWindow::refreshControls()
{
    const bool engine = m_engine != nullptr;
    m_backend.setText(s_primaryButton, primaryCaption());
    m_backend.enable(s_primaryButton, !m_busy && engine);
    // Stays enabled during other work because it then serves to cancel; a running client is the
    // exception.
    m_backend.enable(s_refreshButton, engine && m_phase != "running");
    m_backend.setText(s_refreshButton, refreshCaption());
    // Repair needs something to verify, so it stays disabled until a check has found a ready or a
    // damaged installation.
    m_backend.enable(s_repairButton, !m_busy && engine && (m_ready || m_repairNeeded));
    m_backend.invalidate(s_refreshButton);
    m_backend.invalidate(WindowBackend::mainWindow);
    m_backend.invalidate(s_primaryButton);
}

Rect LauncherWindow::box(double x, double y, double w, double h) const
{
    return launcher::box(m_layout.scale, x, y, w, h);
}

// Returns a cached font or creates it on first use. The key holds the unscaled size: "Segoe
// UI/12/600" at scale 1.5 stands for a font of size 18. Handles belong to this cache, so callers
// must not delete them.
FontHandle LauncherWindow::font(const std::string& face, int size, int weight)
{
    std::string key = face + "/" + std::to_string(size) + "/" + std::to_string(weight);
    auto found = m_fonts.find(key);
    if(found != m_fonts.end())
        return found->second;
    FontHandle handle = m_backend.createFont(face, roundScaled(size * m_layout.scale), weight);
    m_fonts.emplace(key, handle);
    return handle;
}

void LauncherWindow::clearFonts()
{
    for(const auto& [key, handle] : m_fonts)
        m_backend.deleteFont(handle);
    m_fonts.clear();
}

std::string LauncherWindow::subLine() const
{
    // The last operation's figures: what it fetched or would fetch, and the room a whole release
    // takes. An operation that measured nothing leaves them at 0.
    if(m_diskBytes <= 0)
        return "Enter a world shaped by ancient magic.";
    return "Download " + megabytes(m_downloadBytes) + " MB  |  Additional disk space " + megabytes(m_diskBytes) + " MB";
}

std::string LauncherWindow::versionLine() const
{
    if(m_version.empty())
        return "Installed version unavailable";
    return "Version " + m_version + "  /  Zorvanex";
}

// Paints from back to front: backdrop, header band, texts, progress bar and, last, the border, so
// that later parts lie on top. It reads the state that apply and doWork leave behind and changes
// nothing except the font cache.
void LauncherWindow::paint(Canvas& canvas)
{
    using Align = TextAlign;
    using Lines = TextLines;
    if(!m_backdrop.pixels.empty())
        canvas.picture(m_backdrop);
    canvas.fill(box(0, 0, 900, 44), rgb(0x0D0A15));
    canvas.fill(box(0, 44, 900, 1), rgb(0x402F4D));
    canvas.text(box(24, 0, 280, 44), "Z O R V A N E X", rgb(0xDCD0E6), font(s_uiFace, 12, 600), Align::Left,
                Lines::Single);
    canvas.text(box(100, 114, 700, 34), "L A U N C H E R", rgb(0xE6D9C1), font(s_titleFace, 24, 400), Align::Center,
                Lines::Single);
    canvas.text(box(60, 146, 780, 92), "ZORVANEX", rgb(0xF4E3BD), font(s_titleFace, 76, 400), Align::Center,
                Lines::Single);
    canvas.fill(box(388, 251, 124, 1), rgb(0xB58958));
    canvas.text(box(80, 269, 740, 27), s_tagline, rgb(0xDBCDE8), font(s_uiFace, 13, 500), Align::Center, Lines::Single);
    canvas.text(box(80, 303, 740, 26), subLine(), rgb(0xBEB1CA), font(s_uiFace, 13, 400), Align::Center, Lines::Single);
    if(m_engine)
        canvas.text(box(40, 420, 820, 20), "Install: your personal game folder", rgb(0xBEB1CA), font(s_uiFace, 11, 400),
                    Align::Center, Lines::Single);
    canvas.fill(box(32, 444, 836, 1), rgb(0x433052));
    canvas.text(box(40, 461, 820, 46), m_status, statusColor(m_phase), font(s_uiFace, 14, 400), Align::Center,
                Lines::Wrapped);
    if(m_busy && m_phase != "running") {
        // At least 2, so that a bar is visible from the start: 0 percent draws 16.4 of the 820
        // units, 45 percent draws 369.
        int percent = std::clamp(m_percent, 2, 100);
        canvas.fill(box(40, 518, 820, 4), rgb(0x322344));
        canvas.fill(box(40, 518, percent * 820 / 100.0, 4), rgb(0xA463EC));
    }
    canvas.text(box(40, 538, 580, 26), versionLine(), rgb(0xA192B3), font(s_uiFace, 12, 400), Align::Left,
                Lines::Single);
    // Without an engine, as when the window merely shows a start-up error, the built-in setting
    // decides the label.
    const std::string development = m_engine ? m_engine->Development : BuildSettings::builtIn().development;
    canvas.text(box(660, 538, 200, 26), development == "true" ? "ZORVANEX | LOCAL TEST" : "ZORVANEX", rgb(0xA192B3),
                font(s_uiFace, 11, 500), Align::Right, Lines::Single);
    // The layout size is already in pixels, so this frame does not go through box.
    canvas.outline(Rect{0, 0, m_layout.width, m_layout.height}, rgb(0x513A5E));
}

void LauncherWindow::drawButton(int id, const ButtonState& state, const Rect& bounds, Canvas& canvas)
{
    const bool primary = id == s_primaryButton;
    // A disabled button is its enabled look dimmed: the primary button keeps a muted box, the
    // top buttons (plain captions on the header band) only a dim caption.
    Color fill = state.selected              ? rgb(0x46226F)
                 : state.disabled && primary ? rgb(0x251834)
                 : primary                   ? rgb(0x6832A4)
                                             : rgb(0x0D0A15);
    Color frame = state.disabled && primary ? rgb(0x4D3363) : primary ? rgb(0xC293F1) : rgb(0x0D0A15);
    canvas.fill(bounds, fill);
    canvas.outline(bounds, frame);

    std::string caption;
    switch(id) {
    // Built by the same function as the text set in refreshControls, so the drawn caption and the
    // control's text agree.
    case s_refreshButton: caption = refreshCaption(); break;
    case s_websiteButton: caption = "WEBSITE"; break;
    case s_minimizeButton: caption = "\xE2\x80\x94"; break;
    case s_closeButton: caption = "\xC3\x97"; break;
    case s_repairButton: caption = "VERIFY / REPAIR"; break;
    default: caption = primaryCaption(); break;
    }
    // The minimize and close signs are single characters and need a larger size than the worded
    // captions of the top buttons.
    int size = id == s_minimizeButton || id == s_closeButton ? 20 : primary ? 21 : 11;
    Color color = state.disabled ? (primary ? rgb(0x9D89AF) : rgb(0x675E74)) : primary ? rgb(0xFFF3DC) : rgb(0xC1B2D3);
    canvas.text(bounds, caption, color, font(s_uiFace, size, 600), TextAlign::Center, TextLines::Single);
    if(state.focused) {
        // The focus frame lies 4 scaled units inside the button, clear of its outer frame.
        int inset = roundScaled(4 * m_layout.scale);
        canvas.outline(Rect{bounds.L + inset, bounds.T + inset, bounds.R - inset, bounds.B - inset}, rgb(0xD9BBF6));
    }
}

bool runWindow(Engine* engine, const Status& error, const WindowPreview& preview, WindowBackend& backend)
{
    // Decoded before a window exists, so a failure needs just a message box and no clean-up.
    auto artwork = decodeArtwork(builtInArtwork());
    if(!artwork) {
        backend.messageBox("Launcher artwork could not be loaded.");
        return false;
    }
    LauncherWindow window(engine, error, backend, preview, std::move(*artwork));
    bool opened = window.open();
    if(opened)
        backend.run();
    // The worker is stopped and the fonts are returned here, whether or not the window opened,
    // while the backend is still alive.
    window.finish();
    return opened;
}

bool guiError(Engine* engine, const Status& error, const WindowPreview& preview)
{
    // Where the window cannot open, the technical text still reaches whoever started us.
    if(error)
        std::cerr << "ZorvanexLauncher: " << error->text << "\n";
    // Owned here and passed by reference, so it outlives the window that runWindow creates on it.
    auto backend = makeWindowBackend();
    return runWindow(engine, error, preview, *backend);
}

} // namespace launcher
