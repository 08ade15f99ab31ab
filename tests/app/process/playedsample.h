#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <tests/app/process/clientprocess.h>
#include <tests/app/process/samplesession.h>
#include <tests/app/process/screenshot.h>
#include <tests/app/process/serverpump.h>
#include <tests/support/tempdir.h>
#include <tests/support/userinjector.h>
#include <tools/sample/samplegameserver.h>

// The game screen in the 1024 x 768 window the sample asks for: the map widget fills what the
// 200-pixel side panel and the 176 + 18 pixels of console and key hint leave, less a margin
// of 4, and draws its 15 x 11 tiles centred in it at the height it has.
constexpr int kMapLeft = 4, kMapTop = 4, kMapWidth = 1024 - 200 - 8, kMapHeight = 768 - 176 - 18 - 8;
constexpr int kViewCenterX = kMapLeft + (kMapWidth - 1) / 2;
constexpr int kViewCenterY = kMapTop + (kMapHeight - 1) / 2;
constexpr double kTilePixels = double(kMapHeight) / 11;
// The sample's stone panels and the gold rim of its windows.
constexpr long kStone = 0x1c1a18;
constexpr long kRim = 0xb08a40;
// The level ring's reached part and its track.
constexpr long kRingGold = 0xe0b040;
constexpr long kRingTrack = 0x403422;
// What no screen covers.
constexpr long kBackdrop = 0x0c0b0a;

// The console's lines, below its tabs and above its chat line, left of the side panel.
constexpr int kConsoleLeft = 4, kConsoleRight = 1024 - 200 - 4, kConsoleLinesTop = 617, kConsoleLinesBottom = 738;
// How many pixels of the console's open tab show the light grey of the server's texts.
int consoleTextPixels(const Screenshot& shot);

// The sample as scripts/run.sh starts it: its game server on this machine, the client over a
// copy of the work directory with the world generated into it, under the test's display.
class PlayedSample : public ::testing::Test
{
protected:
    void SetUp() override;

    std::string sampleFile(const std::string& name) const;
    void type(const std::string& text);
    void withKey(const std::string& modifier, const std::string& key);
    // Replaces the focused field's text and presses Enter.
    void enterInField(const std::string& text);
    // Waits until the screen pixel has the colour; false after a generous deadline.
    bool waitForPixel(int x, int y, long color);
    void clickAt(int x, int y);
    // Kept in ZX_KEEP_SCREENSHOTS too when that names a folder.
    Screenshot screenshot(const std::string& name);
    // Takes screenshots until one shows what is looked for; false after a deadline.
    bool waitForScreen(const std::string& name, const std::function<bool(const Screenshot&)>& shows);
    // Logs in with the prefilled account: the password field has the focus.
    void logIn();

    test::TempDir m_dir;
    std::unique_ptr<SampleSession> m_session;
    ServerPump* m_pump = nullptr;
    std::unique_ptr<ClientProcess> m_client;
    UserInjector m_injector;
    std::uintptr_t m_window = 0;
};
