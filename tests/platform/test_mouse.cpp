/*
 * Drives a Mouse attached to a WIN32Window that runs on fake native services, and checks which
 * cursor the window ends up showing. The fixture's image loader answers from pictures held in
 * memory, so a name becomes a picture, then a native cursor, without reading an image file. Each
 * test starts with A and B registered, in that order. The tests then push and pop names and read
 * the outcome through shown(), which maps the last handle set back to its creation index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <framework/platform/fake/fakenativeservices.h>
#include <framework/platform/mouse.h>
#include <framework/platform/win32window.h>
#include <framework/core/resourcemanager.h>
#include <tests/platform/logcapture.h>
#include <tests/support/tempdir.h>

namespace {

// Pictures the loader knows, by the last part of their file name.
const std::map<std::string, WindowImage>& pictures()
{
    // Each pixel buffer holds width * height * channels bytes. The last two pictures break one
    // rule each, size or channel count, so a refusal can be traced to a single cause.
    static const std::map<std::string, WindowImage> known = {
        {"arrow.png", {Size(32, 32), 4, std::vector<uint8>(32 * 32 * 4, 0xFF)}},
        {"text.png", {Size(32, 32), 4, std::vector<uint8>(32 * 32 * 4, 0)}},
        {"hand.png", {Size(32, 32), 4, std::vector<uint8>(32 * 32 * 4, 0x10)}},
        {"small.png", {Size(16, 16), 4, std::vector<uint8>(16 * 16 * 4, 0)}},
        {"rgb.png", {Size(32, 32), 3, std::vector<uint8>(32 * 32 * 3, 0)}},
    };
    return known;
}

class MouseTest : public testing::Test
{
protected:
    MouseTest()
    {
        auto services = std::make_unique<FakeNativeServices>();
        // The raw pointer is taken before the move, since the moved-from unique_ptr is null. The
        // window then owns the services, and fake only observes them.
        fake = services.get();
        window.setNativeServices(std::move(services));
        window.init();
        window.setImageLoader([this](const std::string& file) -> std::optional<WindowImage> {
            // The path is recorded before the lookup, so a request is logged with the exact path
            // passed in even when no picture matches.
            requested.push_back(file);
            const std::string name = std::filesystem::path(file).filename().string();
            // A name without a dot gets ".png" added: "/cursors/text" is reduced to "text" and
            // then found as "text.png".
            const auto it = pictures().find(name.find('.') == std::string::npos ? name + ".png" : name);
            if(it == pictures().end())
                return std::nullopt;
            return it->second;
        });
        mouse.setWindow(&window);
        // The loader must be in place by now, because adding a cursor loads its picture. shown()
        // relies on this order: A is created at index 0 and B at index 1.
        mouse.addCursor("A", "arrow.png", Point(1, 1));
        mouse.addCursor("B", "text.png", Point(2, 2));
    }
    ~MouseTest() override { window.terminate(); }

    // The cursor the window shows now: the default arrow, or which of the loaded ones.
    std::string shown() const
    {
        // With nothing set yet the handle counts as 0, which matches neither the arrow nor a
        // created cursor and so reads as "none".
        const native::Handle cursor = fake->cursorsSet().empty() ? 0 : fake->cursorsSet().back();
        if(cursor == FakeNativeServices::kArrowCursor)
            return "default";
        const auto& created = fake->createdCursors();
        for(size_t i = 0; i < created.size(); ++i) {
            if(created[i].handle == cursor)
                return i == 0 ? "A" : i == 1 ? "B" : "#" + std::to_string(i);
        }
        return "none";
    }

    WIN32Window window;
    FakeNativeServices* fake = nullptr;
    Mouse mouse;
    std::vector<std::string> requested;
};

TEST_F(MouseTest, TheStackShowsTheLastPushedCursor)
{
    struct Step
    {
        std::string action;
        std::string name;
        std::string shown;
        bool changed;
    };
    // The rows share one stack. After the three pushes of A and the one of B it holds B, A, A;
    // popping A leaves B, A, and the empty name then leaves B. The last row shows that an
    // unregistered name also takes the most recent push, unlike a registered name that is not on
    // the stack.
    const std::vector<Step> steps = {
        {"pop", "A", "none", false}, // an empty stack: nothing, not even the default
        {"pop", "", "none", false},
        {"push", "A", "A", true},
        {"push", "B", "B", true},
        {"pop", "A", "B", true}, // the older A goes, B stays shown
        {"pop", "A", "B", true}, // a known name not on the stack changes nothing
        {"push", "A", "A", true},
        {"push", "A", "A", true},
        {"pop", "A", "A", true}, // one A stays
        {"pop", "", "B", true},  // an empty name takes the most recent push
        {"pop", "unknown", "default", false},
    };
    for(const Step& step : steps) {
        if(step.action == "push")
            EXPECT_TRUE(mouse.pushCursor(step.name));
        else
            mouse.popCursor(step.name);
        EXPECT_EQ(shown(), step.shown) << step.action << " " << step.name;
        EXPECT_EQ(mouse.isCursorChanged(), step.changed) << step.action << " " << step.name;
    }
    // A refused push must leave the stack empty, so the changed flag stays false.
    EXPECT_FALSE(mouse.pushCursor("unknown"));
    EXPECT_FALSE(mouse.isCursorChanged());
}

TEST_F(MouseTest, RefusedPicturesLeaveTheNameUnknown)
{
    LogCapture log;
    mouse.addCursor("small", "small.png", Point());
    mouse.addCursor("rgb", "rgb.png", Point());
    EXPECT_FALSE(mouse.pushCursor("small"));
    EXPECT_FALSE(mouse.pushCursor("rgb"));
    // Each refusal logs two lines: first the reason, then the name that stays unregistered.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ERROR: the cursor image must have 32x32 dimension",
                                                     "ERROR: unable to load cursor small",
                                                     "ERROR: the cursor image must have 4 channels",
                                                     "ERROR: unable to load cursor rgb"}));
}

TEST_F(MouseTest, AddingANameAgainPointsItAtTheNewCursor)
{
    mouse.addCursor("A", "hand.png", Point(3, 3));
    EXPECT_TRUE(mouse.pushCursor("A"));
    // The new cursor is the third one created, hence index 2. The first cursor is not replaced in
    // the created list, only the name moves.
    EXPECT_EQ(shown(), "#2");
    EXPECT_EQ(fake->createdCursors().size(), 3u);
}

TEST_F(MouseTest, LoadCursorsStopsAtTheFirstBadEntryAndKeepsTheEarlierOnes)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "cursors");
    {
        // The inner block closes the stream, so the whole list is on disk before it is read.
        // "broken" lacks its hot-spot, and "late" is valid but comes after it.
        std::ofstream out(dir.file("cursors/list.qzml"));
        out << "Cursors\n"
               "  pointer\n"
               "    image: hand.png\n"
               "    hot-spot: 4 5\n"
               "  text\n"
               "    image: text\n"
               "    hot-spot: 15 15\n"
               "  broken\n"
               "    image: arrow.png\n"
               "  late\n"
               "    image: arrow.png\n"
               "    hot-spot: 0 0\n";
    }
    g_resources.init(nullptr);
    ASSERT_TRUE(g_resources.addSearchPath(dir.dir()));

    LogCapture log;
    // Drops the two requests made by the fixture's constructor, so only those of the list remain.
    requested.clear();
    mouse.loadCursors("/cursors/list");
    EXPECT_TRUE(mouse.pushCursor("pointer"));
    EXPECT_TRUE(mouse.pushCursor("text"));
    EXPECT_FALSE(mouse.pushCursor("broken"));
    EXPECT_FALSE(mouse.pushCursor("late"));
    // The picture of "broken" is not requested either, so its missing hot-spot is noticed before
    // any loading.
    EXPECT_EQ(requested, (std::vector<std::string>{"/cursors/hand.png", "/cursors/text"}))
        << "pictures are resolved against the list's directory";
    EXPECT_EQ(fake->createdCursors().back().hotSpot, Point(15, 15));
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(log.lines()[0].rfind("ERROR: unable to load cursors file: ", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("hot-spot"), std::string::npos) << log.lines()[0];

    mouse.loadCursors("/cursors/missing");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].rfind("ERROR: unable to load cursors file: ", 0), 0u);
    // g_resources is global, so it is shut down here to keep the search path into the temporary
    // directory from reaching later tests.
    g_resources.terminate();
}

TEST_F(MouseTest, TerminateForgetsTheNamesAndPressedAsksTheWindow)
{
    // The press goes in as a window message, and the mouse must report the state the window
    // derived from it.
    fake->send(native::WM_RBUTTONDOWN);
    EXPECT_TRUE(mouse.isPressed(Fw::MouseRightButton));
    EXPECT_FALSE(mouse.isPressed(Fw::MouseLeftButton));

    mouse.terminate();
    EXPECT_FALSE(mouse.pushCursor("A"));
}

} // namespace
