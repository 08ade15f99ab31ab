#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <tests/app/process/clientprocess.h>
#include <tests/net/nettestsupport.h>
#include <tests/support/tempdir.h>
#include <tests/support/xinjector.h>
#include <tools/sample/samplegameserver.h>
#include <tools/sample/sampleworld.h>

namespace {

// A binary PPM screenshot read back: 0xRRGGBB per pixel.
class Screenshot
{
public:
    explicit Screenshot(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic >> m_width >> m_height >> maxValue;
        in.get();
        if(magic != "P6" || maxValue != 255 || m_width <= 0 || m_height <= 0)
            return;
        m_bytes.resize(size_t(m_width) * m_height * 3);
        in.read(reinterpret_cast<char*>(m_bytes.data()), std::streamsize(m_bytes.size()));
        if(!in)
            m_bytes.clear();
    }

    bool isValid() const { return !m_bytes.empty(); }
    long at(int x, int y) const
    {
        const size_t i = (size_t(y) * m_width + x) * 3;
        return long(m_bytes[i]) << 16 | long(m_bytes[i + 1]) << 8 | m_bytes[i + 2];
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_bytes;
};

// Waits until the screen pixel has the colour; false after the deadline.
bool waitForPixel(XInjector& injector, std::uintptr_t window, int x, int y, long color)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while(injector.pixel(window, x, y) != color) {
        if(std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Copies the sample into the directory, titles its window and makes the client print "running"
// once it runs.
void copyRunningSample(const test::TempDir& dir, const std::string& title)
{
    std::filesystem::copy(ZX_SAMPLE_DIR, dir.path(), std::filesystem::copy_options::recursive);
    std::ofstream(dir.file("init.lua"), std::ios::app)
        << "\ng_window.setTitle(\"" << title << "\")\n"
        << "function g_app.onRun() print(\"running\") io.stdout:flush() end\n";
}

// The client over the sample's copy. Without a window manager the window never reports itself
// shown; the trace switch keeps the frame loop drawing. The client draws on Mesa's default
// software renderer, llvmpipe.
ClientProcess::Options drawingSample(const test::TempDir& dir)
{
    return {{},
            dir.path().string(),
            {{"PLAYER_SUBPIXEL_TRACE", "1"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}},
            false};
}

} // namespace

// The sample's window, made from its style sheet, as the running client shows it under the
// private display: a screenshot holds the styled widgets at their anchored and laid-out
// places, hovering the close button applies its state block and clicking it ends the client.
TEST(SampleWindow, ScreenshotShowsTheStyledWidgetsAndTheCloseButtonEndsTheClient)
{
    test::TempDir dir;
    copyRunningSample(dir, "ZorvanexSampleWindow");
    ClientProcess client(drawingSample(dir));
    ASSERT_TRUE(client.waitForLine("running")) << client.output();
    EXPECT_NE(client.output().find("showcase: window shown"), std::string::npos) << client.output();

    XInjector injector;
    ASSERT_TRUE(injector.isOpen()) << "no display";
    const std::uintptr_t window = waitForWindow(injector, "ZorvanexSampleWindow");
    ASSERT_NE(window, 0u) << client.output();
    // The 600 x 480 window centres the 360 x 240 panel at 120,120.
    injector.moveTo(window, 5, 5);
    ASSERT_TRUE(waitForPixel(injector, window, 200, 260, 0x202830)) << std::hex << injector.pixel(window, 200, 260);

    const std::string file = dir.file("sample-window.ppm");
    ASSERT_TRUE(injector.screenshot(window, file));
    const Screenshot shot(file);
    ASSERT_TRUE(shot.isValid());
    const std::map<std::string, std::pair<std::pair<int, int>, long>> probes = {
        {"outside", {{10, 10}, 0x000000}},
        {"panel border", {{121, 200}, 0xc8a040}},
        {"panel", {{200, 260}, 0x202830}},
        {"header", {{300, 140}, 0x305070}},
        {"header border", {{300, 159}, 0xc8a040}},
        {"red swatch", {{170, 209}, 0xc03030}},
        {"green swatch", {{240, 209}, 0x30a040}},
        {"blue swatch", {{310, 209}, 0x3050c0}},
        {"between swatches", {{205, 209}, 0x202830}},
        {"button", {{400, 330}, 0x3a6ea5}},
        {"button border", {{348, 330}, 0x1c3550}},
    };
    for(const auto& [name, probe] : probes)
        EXPECT_EQ(shot.at(probe.first.first, probe.first.second), probe.second) << name;

    injector.moveTo(window, 400, 330);
    EXPECT_TRUE(waitForPixel(injector, window, 400, 330, 0x5b8fc7))
        << "the hover block, " << std::hex << injector.pixel(window, 400, 330);
    injector.click(1);
    ASSERT_TRUE(client.waitForLine("showcase: close clicked")) << client.output();
    EXPECT_EQ(client.finish(), 0) << client.output();
}

// The sample's map module over a world generated into the work directory: the map widget and
// the minimap along the bottom of the window show the field's grass around its centre, the
// minimap also the pond to the south-east.
TEST(SampleWindow, ScreenshotShowsTheGeneratedWorldInTheMapAndTheMinimap)
{
    test::TempDir dir;
    copyRunningSample(dir, "ZorvanexSampleMap");
    ASSERT_TRUE(sampleworld::write(dir.file("world")));
    ClientProcess client(drawingSample(dir));
    ASSERT_TRUE(client.waitForLine("running")) << client.output();
    EXPECT_NE(client.output().find("mapview: world shown"), std::string::npos) << client.output();

    XInjector injector;
    ASSERT_TRUE(injector.isOpen()) << "no display";
    const std::uintptr_t window = waitForWindow(injector, "ZorvanexSampleMap");
    ASSERT_NE(window, 0u) << client.output();
    injector.moveTo(window, 5, 5);
    const long grass = long(sampleworld::kGrass[0]) << 16 | long(sampleworld::kGrass[1]) << 8 | sampleworld::kGrass[2];
    // The 300 x 104 map widget at 8,368 centres its 139 x 102 map rect at 157,419.
    ASSERT_TRUE(waitForPixel(injector, window, 157, 419, grass)) << std::hex << injector.pixel(window, 157, 419);

    const std::string file = dir.file("sample-map.ppm");
    ASSERT_TRUE(injector.screenshot(window, file));
    const Screenshot shot(file);
    ASSERT_TRUE(shot.isValid());
    // Minimap colours: index 24 is (0, 204, 0), index 5 (0, 0, 255); at zoom 1 a tile is 2
    // pixels, so the pond's middle, 22 tiles from the centre both ways, is 44 pixels away.
    const std::map<std::string, std::pair<std::pair<int, int>, long>> probes = {
        {"map centre", {{157, 419}, grass}},        {"map left", {{95, 380}, grass}},
        {"map right", {{220, 460}, grass}},         {"map frame", {{87, 419}, 0x000000}},
        {"minimap centre", {{539, 419}, 0x00cc00}}, {"minimap pond", {{583, 463}, 0x0000ff}},
        {"panel border", {{300, 475}, 0xc8a040}},   {"showcase panel", {{200, 260}, 0x202830}},
    };
    for(const auto& [name, probe] : probes)
        EXPECT_EQ(shot.at(probe.first.first, probe.first.second), probe.second)
            << name << " " << std::hex << shot.at(probe.first.first, probe.first.second);
    client.sendSignal(SIGTERM);
    client.finish();
}

// The sample logged in to its game server, as scripts/run.sh starts both: the map follows the
// player, and one press of the up arrow walks the player a tile north on the server.
TEST(SampleWindow, TheLoggedInSampleWalksNorthOnTheUpArrow)
{
    const nettest::TestPki pki;
    ASSERT_TRUE(pki.ok());
    SampleGameServer server(pki.certFile("good"), pki.keyFile("good"));
    ASSERT_NE(server.port(), 0);

    test::TempDir dir;
    std::filesystem::copy(ZX_SAMPLE_DIR, dir.path(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(sampleworld::write(dir.file("world")));
    // Over the one that scripts/run.sh leaves in the sample.
    std::filesystem::copy_file(pki.caFile(), dir.file("transport-ca.pem"),
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir.file("init.lua"), std::ios::app) << R"(
g_window.setTitle("ZorvanexSampleGame")
)";
    ClientProcess client({{"--game-port", std::to_string(server.port()), "--game-rsa", server.rsaModulus()},
                          dir.path().string(),
                          {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}},
                          false});
    ASSERT_TRUE(client.waitForLine("mapview: logged in")) << client.output();

    XInjector injector;
    ASSERT_TRUE(injector.isOpen()) << "no display";
    const std::uintptr_t window = waitForWindow(injector, "ZorvanexSampleGame");
    ASSERT_NE(window, 0u) << client.output();
    injector.focus(window);
    // The player's walk timer runs from its arrival; a press before it allows a step is lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    injector.tap("Up");

    std::vector<std::string> moves;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while(moves.empty() && std::chrono::steady_clock::now() < deadline) {
        for(const std::string& line : server.poll())
            if(line.rfind("player at ", 0) == 0 || line.rfind("step refused ", 0) == 0)
                moves.push_back(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string north =
        "player at " + std::to_string(sampleworld::kCenter) + " " + std::to_string(sampleworld::kCenter - 1) + " 7";
    EXPECT_EQ(moves, std::vector<std::string>{north}) << client.output();
    EXPECT_TRUE(server.faults().empty()) << server.faults().front();
    // With the sample's looks the asset check passes and the arena says Hello.
    const auto helloBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while(!server.arenaHelloSeen() && std::chrono::steady_clock::now() < helloBy) {
        server.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(server.arenaHelloSeen()) << client.output();
    client.sendSignal(SIGTERM);
    EXPECT_EQ(client.finish(), 0) << client.output();
    // The sample ships what the arena needs: its styles, ability bar, pictures and looks.
    const std::string& output = client.output();
    EXPECT_NE(output.find("ZAZ Arena client ready; arena mode requires server admission (Arena Master)."),
              std::string::npos)
        << output;
    for(const char* fault :
        {"ZAZ Arena could not be initialised", "the game assets lack the arena outfits", "Unable to load texture"})
        EXPECT_EQ(output.find(fault), std::string::npos) << fault << "\n" << output;
}
