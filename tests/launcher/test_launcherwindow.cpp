/*
 * Drives a LauncherWindow through a recording backend that takes the place of the system's window,
 * so that button states, drawing calls, opened links and destruction can be read back. A typical
 * test publishes a release on the test server, opens the window, pumps messages until the worker
 * is idle, then compares phase, status, captions and the JSON reports in the installation folder.
 * To look at a state in the middle of an operation, holdLatest() keeps the server's answer back:
 * it must be called before the operation starts, and the gate must open before a test waits for
 * the worker to end.
 */
#include <tests/launcher/environmentfixture.h>
#include <tests/launcher/windowfixture.h>

namespace launcher {
namespace {

using test::readFile;
using test::writeFile;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

class Window : public test::WindowTest
{};

// The file's mode where the system keeps one; 0600 otherwise, so that only a wrong mode fails.
unsigned permissions(const fs::path& path)
{
    return test::modeBits(path).value_or(0600);
}

TEST_F(Window, TheStartCheckLeadsToInstallThenPlay)
{
    publishLatest("1.3.0", 20);
    LauncherWindow& window = openWithEngine();
    EXPECT_EQ(m_backend.title, "Zorvanex Launcher");
    EXPECT_EQ(m_backend.buttonOrder, (std::vector<int>{102, 103, 101, 106, 104, 105}));
    EXPECT_TRUE(m_backend.shown);
    EXPECT_FALSE(button(s_websiteButton).hidden);
    // The check starts at once.
    EXPECT_EQ(window.phase(), "verifying");
    EXPECT_EQ(window.status(), "Checking installed files...");
    EXPECT_EQ(button(s_primaryButton).text, "VERIFYING...");
    EXPECT_FALSE(button(s_primaryButton).enabled);
    EXPECT_EQ(button(s_refreshButton).text, "CANCEL");
    EXPECT_TRUE(button(s_refreshButton).enabled);
    EXPECT_FALSE(button(s_repairButton).enabled);

    // The expectations above have to come before this wait, since the verifying state is gone once
    // the check has ended.
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "install");
    EXPECT_EQ(window.status(), "Ready to install. Click Install to download the game.");
    EXPECT_EQ(button(s_primaryButton).text, "INSTALL");
    EXPECT_TRUE(button(s_primaryButton).enabled);
    EXPECT_EQ(button(s_refreshButton).text, "REFRESH");
    EXPECT_FALSE(button(s_repairButton).enabled);
    // The figures of the last operation that measured the release.
    auto figures = [this] { return subLine().rfind("Download ", 0) == 0; };
    test::RecordingCanvas canvas = m_backend.paint();
    EXPECT_NE(canvas.findText("Installed version unavailable"), nullptr);
    EXPECT_TRUE(figures());

    window.command(s_primaryButton);
    EXPECT_EQ(window.phase(), "updating");
    EXPECT_EQ(window.status(), "Preparing update...");
    EXPECT_EQ(button(s_primaryButton).text, "UPDATING...");
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "ready");
    EXPECT_EQ(window.status(), "Ready to play.");
    EXPECT_EQ(button(s_primaryButton).text, "PLAY");
    EXPECT_TRUE(button(s_repairButton).enabled);
    canvas = m_backend.paint();
    EXPECT_NE(canvas.findText("Version 1.3.0  /  Zorvanex"), nullptr);
    EXPECT_TRUE(figures());
    nlohmann::json report = statusReport();
    // The full key list is compared, so a technicalError left in the report of a successful update
    // would fail here.
    EXPECT_EQ(keys(report), (Strings{"installedVerified", "installedVersion", "message", "nextVersion", "ok", "phase",
                                     "updateAvailable"}));
    EXPECT_EQ(report["phase"], "ready");
    EXPECT_EQ(report["installedVersion"], "1.3.0");
    EXPECT_EQ(report["installedVerified"], true);
    // Both window reports are the user's own.
    EXPECT_EQ(permissions(m_root / "launcher-status.json"), 0600u);
    EXPECT_EQ(permissions(m_root / "launcher-layout.json"), 0600u);

    // Refresh checks again; a newer release then offers an update.
    window.command(s_refreshButton);
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "current");
    EXPECT_EQ(window.status(), "Client is up to date");
    EXPECT_EQ(button(s_primaryButton).text, "PLAY");
    // The installed release is current, so there is nothing to download, yet the line still gives
    // the disk space from the check.
    EXPECT_EQ(subLine().rfind("Download 0.0 MB  |  Additional disk space ", 0), 0u) << subLine();
    publishLatest("1.4.0", 21);
    window.command(s_refreshButton);
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "available");
    EXPECT_EQ(button(s_primaryButton).text, "UPDATE");
    EXPECT_TRUE(figures());
    EXPECT_EQ(statusReport()["nextVersion"], "1.4.0");
}

// A repair downloads only the damaged files, and needs the room of a whole release besides; a
// repair with nothing to mend measures nothing.
TEST_F(Window, ARepairShowsWhatItDownloadsAndTheRoomItNeeds)
{
    // The window counts 1048576 bytes to the megabyte, so this file alone shows as exactly 3.0 MB.
    const std::string large(3 * 1048576, 'a');
    tools::GeneratedRelease release = publishLatest("1.3.0", 20, {{"data/large.dat", large}});
    int64_t sizes = 0;
    for(const auto& [path, bytes] : release.files)
        sizes += static_cast<int64_t>(bytes.size());
    char disk[32];
    // The expected room is the size of every file in the release plus 16777216 bytes. That extra
    // adds 16.0 to the figure, which is rounded to one decimal just as the window shows it.
    std::snprintf(disk, sizeof disk, "%.1f", static_cast<double>(sizes + 16777216) / 1048576);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    // The new content has the same length as the old, so the damage shows in the bytes and not in
    // the file size.
    writeFile(m_root / installedFolder() / "data/large.dat", std::string(large.size(), 'b'));

    const std::string figures = std::string("Download 3.0 MB  |  Additional disk space ") + disk + " MB";
    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "repair");
    // The check alone already measures the repair: the figures are there before the repair button
    // is used.
    EXPECT_EQ(subLine(), figures);

    window.command(s_repairButton);
    EXPECT_EQ(button(s_primaryButton).text, "UPDATING...");
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "ready");
    EXPECT_EQ(subLine(), figures);

    window.command(s_repairButton);
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "ready");
    // The files are whole again, so this repair has no figures and the line returns to its default
    // text.
    EXPECT_EQ(subLine(), "Enter a world shaped by ancient magic.");
}

TEST_F(Window, OfflineAndDamagedInstallationsGiveTheirPhases)
{
    struct Case
    {
        const char* name;
        // Installing needs the server, so it is done before latest.json is removed; the window
        // then finds the server without a release in each case.
        bool install;
        bool damage;
        // Both of the installation's records of its release, "current.json" and the receipt.
        bool damageRecords;
        std::string phase;
        std::string status;
        std::string caption;
        bool repairEnabled;
    };
    const Case cases[] = {
        {"intact", true, false, false, "offline", "Unable to check for updates. You can play your installed version.",
         "PLAY", true},
        {"empty", false, false, false, "error", "Unable to prepare the client. Check your connection and retry.",
         "RETRY", false},
        {"damaged", true, true, false, "repair", "Managed game files need repair. Click Repair to restore them.",
         "REPAIR", true},
        {"damaged records", true, false, true, "repair",
         "Managed game files need repair. Click Repair to restore them.", "REPAIR", true},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A root and an engine per case keep the damage of one case out of the next.
        test::TempDir root;
        auto engine = newEngine(root.path().string(), settings());
        ASSERT_TRUE(engine);
        if(c.install) {
            publishLatest("1.3.0", 20);
            Result result;
            ASSERT_FALSE(engine->update(result)) << result.error;
        }
        if(c.damage) {
            Pointer pointer;
            decode(readFile(root / "current.json"), pointer);
            // The release folder carries the generation's name if the pointer has one, and the
            // manifest digest otherwise.
            std::string folder = pointer.generation.empty() ? pointer.manifest : pointer.generation;
            writeFile(root / ("releases/" + folder) / "init.lua", "changed");
        }
        if(c.damageRecords) {
            // A lone brace is not valid JSON. Both files are broken so that neither can supply the
            // release in place of the other.
            writeFile(root / "current.json", "{");
            writeFile(root / "trusted-release.json", "{");
        }
        // From here on the server answers 404 for the latest release, which is the technical error
        // expected in all four cases.
        m_server.remove("/updates/latest.json");

        test::RecordingWindowBackend backend;
        // Declared after the engine and the backend it points to, so that it is destroyed before
        // them.
        LauncherWindow window(&*engine, std::nullopt, backend, {}, test::tinyArtwork());
        ASSERT_TRUE(window.open());
        // The fixture's idle() is not used because this window and backend are local to the loop.
        ASSERT_TRUE(backend.pumpUntil([&] { return !window.busy(); }));
        EXPECT_EQ(window.phase(), c.phase);
        EXPECT_EQ(window.status(), c.status);
        EXPECT_EQ(backend.buttons[s_primaryButton].text, c.caption);
        EXPECT_EQ(backend.buttons[s_repairButton].enabled, c.repairEnabled);
        nlohmann::json report = nlohmann::json::parse(readFile(root / "launcher-status.json"));
        EXPECT_EQ(report["technicalError"], "update server returned HTTP 404");
        EXPECT_EQ(report["ok"], false);
        EXPECT_EQ(report.size(), 8u);
        window.finish();
    }
}

// The installed files are checked before the release server is asked: while the server keeps
// the check waiting, the window shows the installed version, not a file check.
TEST_F(Window, AWaitForTheServerShowsTheInstalledVersion)
{
    publishLatest("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    // The check starts as soon as the window opens, so the answer must be held before that.
    holdLatest();
    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(m_gate->reachedWithin(std::chrono::seconds(10)));
    // The worker's request can reach the server before the window has handled the updates sent
    // earlier, so messages are pumped until the file check's text is replaced.
    ASSERT_TRUE(m_backend.pumpUntil([&] { return window.status() != "Checking installed files..."; }));
    EXPECT_EQ(window.status(), "Preparing your journey...");
    EXPECT_TRUE(window.busy());
    EXPECT_NE(m_backend.paint().findText("Version 1.3.0  /  Zorvanex"), nullptr);
    m_gate->open();
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "current");
}

TEST_F(Window, CancellingAnUpdateKeepsTheInstalledRelease)
{
    publishLatest("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    // Published after 1.3.0 was installed, so the window's first check finds an update to offer.
    publishLatest("1.4.0", 21);
    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(idle());
    ASSERT_EQ(button(s_primaryButton).text, "UPDATE");

    // Held only now: done earlier, it would have stopped the start check and idle() could not have
    // succeeded.
    holdLatest();
    window.command(s_primaryButton);
    // Cancelling after the request has arrived makes sure that a running operation is cancelled,
    // not one that has yet to begin.
    ASSERT_TRUE(m_gate->reachedWithin(std::chrono::seconds(10)));
    EXPECT_EQ(button(s_refreshButton).text, "CANCEL");
    // While the worker is busy the refresh button's command cancels instead of checking again.
    window.command(s_refreshButton);
    EXPECT_EQ(window.status(), "Canceling safely...");
    // The cancelled worker is still inside the held request; it can end once the server answers.
    m_gate->open();
    ASSERT_TRUE(idle());
    EXPECT_EQ(window.phase(), "error");
    EXPECT_EQ(window.status(), "Update canceled. Your installed version is unchanged.");
    // A failed operation clears the available flag; the installed release still plays.
    EXPECT_EQ(button(s_primaryButton).text, "PLAY");
    EXPECT_EQ(statusReport()["technicalError"], "operation cancelled");
    EXPECT_EQ(statusReport()["installedVersion"], "1.3.0");
}

TEST_F(Window, ClosingDuringAnUpdateWaitsForTheWorker)
{
    publishLatest("1.3.0", 20);
    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(idle());
    holdLatest();
    window.command(s_primaryButton);
    ASSERT_TRUE(m_gate->reachedWithin(std::chrono::seconds(10)));
    window.command(s_closeButton);
    EXPECT_EQ(window.status(), "Canceling update safely...");
    // Closing during the update just asks for cancellation. The window has to outlive the worker,
    // so it is not destroyed while the gate is shut.
    EXPECT_FALSE(m_backend.destroyed);
    m_gate->open();
    // No second close command is sent: the first is remembered and carried out when the worker
    // ends.
    ASSERT_TRUE(m_backend.pumpUntil([this] { return m_backend.destroyed; }));
    // The outcome of the cancelled update is in the report although the window is already gone.
    EXPECT_EQ(statusReport()["phase"], "error");
    EXPECT_EQ(statusReport()["message"], "Update canceled. Your installed version is unchanged.");
}

TEST_F(Window, ARunningClientKeepsTheWindowAndHidesTheProgress)
{
    publishLatest("1.3.0", 20);
    // Keeps the worker busy with the start check, so that its own result cannot replace the
    // updates this test sends.
    holdLatest();
    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(m_gate->reachedWithin(std::chrono::seconds(10)));

    // Finds the bar by its fill colour. All matches are returned, so a bar drawn twice or not at
    // all fails the comparison.
    auto progressBar = [this] {
        std::vector<Rect> bars;
        for(const test::DrawCall& call : m_backend.paint().calls)
            if(call.kind == test::DrawCall::Kind::Fill && call.color == rgb(0xA463EC))
                bars.push_back(call.rect);
        return bars;
    };
    // The bar starts at 40 and is 820 wide when full: 50 percent ends at 40 + 410 = 450. One
    // percent would end at 48, but the bar is at least 16 wide and ends at 56; 150 is held to 100
    // and ends at 860.
    for(auto [percent, right] : {std::pair{0, 56}, {1, 56}, {50, 450}, {150, 860}}) {
        guiUpdate update;
        update.Text = "Checking";
        update.Percent = percent;
        window.sendUpdate(update);
        m_backend.pump(std::chrono::seconds(5));
        EXPECT_EQ(progressBar(), (std::vector<Rect>{Rect{40, 518, right, 522}})) << percent;
    }

    guiUpdate running;
    running.Text = "Client running. Close the client to return here.";
    running.Percent = 100;
    window.sendUpdate(running);
    m_backend.pump(std::chrono::seconds(5));
    EXPECT_EQ(window.phase(), "running");
    EXPECT_EQ(button(s_primaryButton).text, "CLIENT RUNNING");
    EXPECT_FALSE(button(s_refreshButton).enabled);
    EXPECT_EQ(button(s_refreshButton).text, "REFRESH");
    EXPECT_TRUE(progressBar().empty());
    // During an update a close request cancels and waits; with the client running it is refused
    // and the window stays.
    window.closeRequested();
    EXPECT_EQ(window.status(), "Close the game before exiting the launcher.");
    EXPECT_FALSE(m_backend.destroyed);
}

TEST_F(Window, AConfirmedClientStartClosesTheWindow)
{
    publishLatest("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    auto lock = platform::lockRoot(m_root.path().string());
    ASSERT_TRUE(lock);
    // The engine receives the lock that the test took, and the test remains the one to close it at
    // the end.
    m_engine->installationLock = *lock;
    test::Environment env;
    env.set("ZX_FAKE_CLIENT", "run:1500");
    // Without a display the client is ready once it holds its lock.
    env.unset("DISPLAY");

    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(idle());
    ASSERT_EQ(button(s_primaryButton).text, "PLAY");
    window.command(s_primaryButton);
    // There is no close command here: the confirmed start destroys the window by itself.
    ASSERT_TRUE(m_backend.pumpUntil([this] { return m_backend.destroyed; }));
    nlohmann::json report = statusReport();
    // After a client start the report shrinks to four keys, without a message or anything about
    // updates.
    EXPECT_EQ(keys(report), (Strings{"installedVerified", "installedVersion", "ok", "phase"}));
    EXPECT_EQ(report["phase"], "client-started");
    EXPECT_EQ(report["installedVersion"], "1.3.0");
    // The window is finished before the lock is closed, because its engine still holds the same
    // lock value.
    m_window->finish();
    platform::closeLock(*lock);
}

// A name in a foreign code page (Latin-1 here) reaches the report as U+FFFD: writing the report
// never ends the window.
TEST_F(Window, ANameThatIsNotUtf8IsReportedWithAReplacementCharacter)
{
#ifdef _WIN32
    GTEST_SKIP() << "file names are UTF-16 on Windows: every name converts";
#endif
    publishLatest("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(idle());
    ASSERT_EQ(button(s_primaryButton).text, "PLAY");
    // Appears between the check and PLAY.
    Pointer pointer;
    ASSERT_FALSE(decode(readFile(m_root / "current.json"), pointer));
    const std::string folder = pointer.generation.empty() ? pointer.manifest : pointer.generation;
    // Byte E9 opens a three-byte sequence in UTF-8, and the full stop after it cannot continue
    // one, so the name is invalid as UTF-8.
    writeFile(m_root / ("releases/" + folder) / "caf\xE9.txt", "planted");

    window.command(s_primaryButton);
    ASSERT_TRUE(idle());
    // PLAY examines the release folder again before starting the client and stops at the planted
    // file. The invalid byte becomes the three bytes EF BF BD in the report.
    EXPECT_EQ(statusReport()["technicalError"], "unexpected runtime file: caf\xEF\xBF\xBD.txt");
    EXPECT_EQ(statusReport()["ok"], false);
}

TEST_F(Window, WithoutAnEngineOnlyTheErrorIsShown)
{
    // An error takes the engine's place; the window turns its technical wording into the status
    // expected below.
    LauncherWindow& window = openWindow({}, nullptr, fail("another launcher/client is using this installation"));
    EXPECT_EQ(window.phase(), "error");
    EXPECT_EQ(window.status(), "This installation is already open. Return to the running launcher or game.");
    EXPECT_EQ(button(s_primaryButton).text, "RETRY");
    EXPECT_FALSE(button(s_primaryButton).enabled);
    EXPECT_FALSE(button(s_refreshButton).enabled);
    EXPECT_FALSE(button(s_repairButton).enabled);
    EXPECT_TRUE(button(s_websiteButton).hidden);
    // The commands are sent directly, past the disabled and hidden buttons, so the window itself
    // must ignore them: no work starts and no page opens.
    window.command(s_primaryButton);
    window.command(s_websiteButton);
    EXPECT_FALSE(window.busy());
    EXPECT_TRUE(m_backend.opened.empty());
    test::RecordingCanvas canvas = m_backend.paint();
    EXPECT_EQ(canvas.findText("Install: your personal game folder"), nullptr);
    ASSERT_NE(canvas.findText(window.status()), nullptr);
    EXPECT_EQ(canvas.findText(window.status())->color, rgb(0xF4BD89));
    EXPECT_FALSE(fs::exists(m_root / "launcher-layout.json"));
    // With no worker to wait for, the window is destroyed within this call.
    window.closeRequested();
    EXPECT_TRUE(m_backend.destroyed);
}

TEST_F(Window, TopButtonsMinimiseOpenTheWebsiteAndDrawTheirState)
{
    m_engine->Website = "https://www.zorvanex.example/news";
    LauncherWindow& window = openWithEngine();
    ASSERT_TRUE(idle());
    window.command(s_websiteButton);
    EXPECT_EQ(m_backend.opened, (Strings{"https://www.zorvanex.example/news"}));
    // The address is changed while the window is open and is read anew for the next command. A
    // file address is refused, so the count of opened pages stays at 1.
    m_engine->Website = "file:///etc/passwd";
    window.command(s_websiteButton);
    EXPECT_EQ(m_backend.opened.size(), 1u);
    window.command(s_minimizeButton);
    EXPECT_TRUE(m_backend.minimized);
    // At scale 1 the caption band ends at x 550 and y 44. The point at x 560 is therefore among
    // the top buttons, and the one at y 50 is below the band.
    EXPECT_EQ(window.hitTest(10, 10), HitArea::Caption);
    EXPECT_EQ(window.hitTest(560, 10), HitArea::Client);
    EXPECT_EQ(window.hitTest(10, 50), HitArea::Client);

    // With the third flag set, a fourth call follows the two coloured ones and the caption: a
    // rectangle 4 inside the edges of the 300 by 64 button.
    test::RecordingCanvas primary = m_backend.drawButton(s_primaryButton, ButtonState{false, false, true});
    ASSERT_EQ(primary.calls.size(), 4u);
    EXPECT_EQ(primary.calls[0].color, rgb(0x6832A4));
    EXPECT_EQ(primary.calls[1].color, rgb(0xC293F1));
    // This test publishes no release, so the check has failed and the button offers a retry.
    EXPECT_EQ(primary.calls[2].text, "RETRY");
    EXPECT_EQ(primary.calls[2].color, rgb(0xFFF3DC));
    EXPECT_EQ(primary.calls[3].rect, (Rect{4, 4, 296, 60}));
    EXPECT_EQ(m_backend.fonts[primary.calls[2].font].height, 21);
    test::RecordingCanvas close = m_backend.drawButton(s_closeButton, ButtonState{true, false, false});
    EXPECT_EQ(close.calls[0].color, rgb(0x46226F));
    EXPECT_EQ(close.calls[2].text, "\xC3\x97");
    // Disabled buttons are dimmer than enabled ones: a top button loses no more than its
    // caption's brightness, the primary button keeps a muted box.
    test::RecordingCanvas repair = m_backend.drawButton(s_repairButton, ButtonState{false, true, false});
    // Both calls use the same colour, so a disabled top button shows no outline around its
    // caption.
    EXPECT_EQ(repair.calls[0].color, rgb(0x0D0A15));
    EXPECT_EQ(repair.calls[1].color, rgb(0x0D0A15));
    EXPECT_EQ(repair.calls[2].color, rgb(0x675E74));
    test::RecordingCanvas disabledPrimary = m_backend.drawButton(s_primaryButton, ButtonState{false, true, false});
    EXPECT_EQ(disabledPrimary.calls[0].color, rgb(0x251834));
    EXPECT_EQ(disabledPrimary.calls[1].color, rgb(0x4D3363));
    EXPECT_EQ(disabledPrimary.calls[2].color, rgb(0x9D89AF));
}

TEST_F(Window, LayoutFollowsThePreviewAndIsReported)
{
    struct Case
    {
        // A preview DPI of 96, 120 or 144 replaces the system's when the window opens, and 0
        // leaves the system's in force.
        WindowPreview preview;
        // A system DPI of 0 counts as 96, as the last case shows.
        int systemDpi;
        // The window is centred in this area. In the first case 900 by 580 in 1366 by 728 leaves
        // (1366 - 900) / 2 = 233 and (728 - 580) / 2 = 74. A preview size replaces the area's size
        // but keeps its origin, which gives 10 + 233 = 243 in the fourth case.
        Rect area;
        // Where the scaled window does not fit, the scale shrinks to leave 32 free. At 120 DPI the
        // height would be 725 in an area of 680, so the scale becomes 648 / 580 and the width
        // 1006. The scale stops at 0.65: an area of 600 by 400 gets 585 by 377.
        Rect window;
        // The preview flag tells that a preview was asked for, not that it was used: it is true
        // for the refused 200 and 600x400 as well.
        std::string report;
    };
    const Case cases[] = {
        {{96, ""},
         144,
         {0, 0, 1366, 728},
         {233, 74, 1133, 654},
         R"({"dpi":96,"height":580,"preview":true,"scale":1.0,"width":900,"workHeight":728,"workWidth":1366})"},
        {{120, ""},
         96,
         {0, 0, 1280, 680},
         {137, 16, 1143, 664},
         R"({"dpi":120,"height":648,"preview":true,"scale":1.1172413793103448,"width":1006,"workHeight":680,"workWidth":1280})"},
        {{144, ""},
         96,
         {0, 0, 1920, 1040},
         {285, 85, 1635, 955},
         R"({"dpi":144,"height":870,"preview":true,"scale":1.5,"width":1350,"workHeight":1040,"workWidth":1920})"},
        {{0, "1366x728"},
         96,
         {10, 20, 1930, 1060},
         {243, 94, 1143, 674},
         R"({"dpi":96,"height":580,"preview":true,"scale":1.0,"width":900,"workHeight":728,"workWidth":1366})"},
        // An unusable preview: the real work area and the window's own DPI.
        {{200, "600x400"},
         144,
         {0, 0, 1920, 1040},
         {285, 85, 1635, 955},
         R"({"dpi":144,"height":870,"preview":true,"scale":1.5,"width":1350,"workHeight":1040,"workWidth":1920})"},
        {{0, ""},
         0,
         {0, 0, 600, 400},
         {7, 11, 592, 388},
         R"({"dpi":96,"height":377,"preview":false,"scale":0.65,"width":585,"workHeight":400,"workWidth":600})"},
    };
    for(const Case& c : cases) {
        test::RecordingWindowBackend backend;
        backend.dpi = c.systemDpi;
        backend.area = c.area;
        LauncherWindow window(&*m_engine, std::nullopt, backend, c.preview, test::tinyArtwork());
        ASSERT_TRUE(window.open());
        EXPECT_EQ(backend.windowRect, c.window) << c.report;
        const std::string text = readFile(m_root / "launcher-layout.json");
        // Parsing and dumping again removes the file's spacing and sorts the keys, so the values
        // are compared here and the indentation separately below.
        EXPECT_EQ(nlohmann::json::parse(text).dump(), c.report);
        EXPECT_EQ(text.substr(0, 11), "{\n  \"dpi\": ");
        // The backdrop is made at the window's final size, after any shrinking.
        EXPECT_EQ(window.backdrop().width, c.window.width());
        EXPECT_EQ(window.backdrop().height, c.window.height());
        window.finish();
    }
}

TEST_F(Window, ADpiChangeMovesTheButtonsAndRemakesTheFonts)
{
    LauncherWindow& window = openWithEngine(WindowPreview{0, ""});
    ASSERT_TRUE(idle());
    m_backend.paint();
    // Counted after a paint, so that fonts made while drawing are included; the DPI change must
    // delete this many.
    const size_t fonts = m_backend.fonts.size();
    ASSERT_GT(fonts, 0u);
    window.dpiChanged(144, 40, 30);
    EXPECT_EQ(m_backend.deletedFonts.size(), fonts);
    // The last two arguments become the new top left corner. At 144 DPI the size is 1350 by 870,
    // so the right edge is 40 + 1350 and the bottom edge 30 + 870.
    EXPECT_EQ(m_backend.windowRect, (Rect{40, 30, 1390, 900}));
    // Rectangles are the layout at scale 1 times 1.5: here 300, 352, 600, 416.
    EXPECT_EQ(button(s_primaryButton).rect, (Rect{450, 528, 900, 624}));
    EXPECT_EQ(button(s_closeButton).rect, (Rect{1269, 6, 1344, 60}));
    test::RecordingCanvas canvas = m_backend.paint();
    ASSERT_NE(canvas.findText("ZORVANEX"), nullptr);
    EXPECT_EQ(m_backend.fonts[canvas.findText("ZORVANEX")->font].height, 114);
    EXPECT_EQ(canvas.findText("ZORVANEX")->rect, (Rect{90, 219, 1260, 357}));
    // The picture has to be drawn first, or it would cover the text; the last call spans the whole
    // window.
    EXPECT_EQ(canvas.calls.front().kind, test::DrawCall::Kind::Picture);
    EXPECT_EQ(canvas.calls.back().rect, (Rect{0, 0, 1350, 870}));
    EXPECT_NE(canvas.findText("ZORVANEX | LOCAL TEST"), nullptr);
    // The header band left of the top buttons: y below 66 and x below 825 at this scale.
    EXPECT_EQ(window.hitTest(824, 65), HitArea::Caption);
    EXPECT_EQ(window.hitTest(824, 66), HitArea::Client);
    EXPECT_EQ(window.hitTest(825, 10), HitArea::Client);

    // A preview DPI outside 96, 120 and 144 is used after a change.
    test::RecordingWindowBackend backend;
    LauncherWindow preview(&*m_engine, std::nullopt, backend, WindowPreview{200, ""}, test::tinyArtwork());
    ASSERT_TRUE(preview.open());
    EXPECT_EQ(preview.layout().dpi, 96);
    preview.dpiChanged(120, 0, 0);
    // Opening settled on 96 instead of the preview's 200, but after the change 200 wins over the
    // 120 passed in.
    EXPECT_EQ(preview.layout().dpi, 200);
    preview.finish();
}

TEST_F(Window, AWindowThatCannotOpenSaysSo)
{
    // The backend refuses to create the window, so runWindow returns false and tells the user
    // through a message instead of failing silently.
    m_backend.failCreate = true;
    EXPECT_FALSE(runWindow(&*m_engine, std::nullopt, {}, m_backend));
    EXPECT_EQ(m_backend.messages, (Strings{"The launcher window could not be opened."}));
}

} // namespace
} // namespace launcher
