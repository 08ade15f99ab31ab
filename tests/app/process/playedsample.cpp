#include <tests/app/process/playedsample.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>


using namespace std::chrono_literals;

int consoleTextPixels(const Screenshot& shot)
{
    // The server's text colour, #e8e8e8, and the grey of its letters' smoothed edges.
    return shot.countIn(kConsoleLeft, kConsoleLinesTop, kConsoleRight, kConsoleLinesBottom, [](long rgb) {
        const long grey = rgb & 0xff;
        return grey >= 0xa0 && rgb == (grey << 16 | grey << 8 | grey);
    });
}

void PlayedSample::SetUp()
{
    std::filesystem::copy(ZX_SAMPLE_DIR, m_dir.path() / "sample", std::filesystem::copy_options::recursive);
    m_session = std::make_unique<SampleSession>(m_dir.path() / "sample");
    if(!m_session->unavailable().empty())
        GTEST_SKIP() << m_session->unavailable();
    ASSERT_EQ(m_session->failure(), "");
    m_pump = &m_session->pump();
    // The server's port and login key in the environment, as scripts/run.sh hands them over.
    m_client = std::make_unique<ClientProcess>(
        ClientProcess::Options{{},
                               sampleFile(""),
                               // Without a window manager the window never reports itself shown; the trace switch
                               // keeps the frame loop drawing.
                               {{"ZX_GAME_PORT", std::to_string(m_session->port())},
                                {"ZX_GAME_RSA", m_session->rsaModulus()},
                                {"PLAYER_SUBPIXEL_TRACE", "1"},
                                {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                {"GALLIUM_DRIVER", "llvmpipe"}},
                               false});
    ASSERT_TRUE(m_client->waitForLine("login: window shown")) << m_client->output();
    ASSERT_TRUE(m_injector.isOpen()) << "no display";
    m_window = waitForWindow(m_injector, "Zorvanex");
    ASSERT_NE(m_window, 0u) << m_client->output();
    m_injector.focus(m_window);
}

std::string PlayedSample::sampleFile(const std::string& name) const
{
    return (m_dir.path() / "sample" / name).string();
}

void PlayedSample::type(const std::string& text)
{
    for(char c : text)
        m_injector.tap(c == ' ' ? "space" : std::string(1, c));
}

void PlayedSample::withKey(const std::string& modifier, const std::string& key)
{
    m_injector.key(modifier, true);
    m_injector.tap(key);
    m_injector.key(modifier, false);
}

void PlayedSample::enterInField(const std::string& text)
{
    withKey("Control_L", "a");
    type(text);
    m_injector.tap("Return");
}

bool PlayedSample::waitForPixel(int x, int y, long color)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while(m_injector.pixel(m_window, x, y) != color) {
        if(std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

void PlayedSample::clickAt(int x, int y)
{
    m_injector.moveTo(m_window, x, y);
    std::this_thread::sleep_for(100ms);
    m_injector.click(1);
}

Screenshot PlayedSample::screenshot(const std::string& name)
{
    const std::string file = (m_dir.path() / (name + ".ppm")).string();
    EXPECT_TRUE(m_injector.screenshot(m_window, file));
    if(const char* keep = std::getenv("ZX_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(file, std::filesystem::path(keep) / (name + ".ppm"),
                                   std::filesystem::copy_options::overwrite_existing);
    return Screenshot(file);
}

void PlayedSample::logIn()
{
    enterInField("sample");
    // A machine loaded enough may cut the first connection; a player presses OK and tries
    // once more.
    if(!m_client->waitForLine("game screen: shown for Hero", 90s) &&
       m_client->output().find("message: Connection error") != std::string::npos) {
        m_injector.tap("Return");
        std::this_thread::sleep_for(500ms);
        enterInField("sample");
        ASSERT_TRUE(m_client->waitForLine("game screen: shown for Hero")) << m_client->output();
    }
    ASSERT_NE(m_client->output().find("game screen: shown for Hero"), std::string::npos) << m_client->output();
    // The key's 600 digits stay out of what the player reads.
    EXPECT_EQ(m_client->output().find(m_session->rsaModulus()), std::string::npos) << m_client->output();
    // The side panel's stone drawn shows that frames of the game screen reach the display.
    ASSERT_TRUE(waitForPixel(1010, 700, kStone)) << std::hex << m_injector.pixel(m_window, 1010, 700);
    // The player's walk timer runs from its arrival; a key before it allows a step is lost.
    std::this_thread::sleep_for(1500ms);
}

bool PlayedSample::waitForScreen(const std::string& name, const std::function<bool(const Screenshot&)>& shows)
{
    const auto deadline = std::chrono::steady_clock::now() + 6s;
    do {
        if(shows(screenshot(name)))
            return true;
    } while(std::chrono::steady_clock::now() < deadline);
    return false;
}
