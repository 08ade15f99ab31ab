/*
 * Tests the input and cursor logic of the base PlatformWindow without a native window, through a
 * stub subclass that exposes its key handlers. Tests call those handlers directly, as a system
 * backend would on key messages, and collect the resulting events through the input callback. Time
 * comes from a manual clock, so key repeats depend only on how far a test advances it. take()
 * splits the events into steps, so each check sees only what happened since the one before.
 */
#include <gtest/gtest.h>

#include <framework/platform/platformwindow.h>
#include <tests/support/stubwindow.h>
#include <tests/platform/logcapture.h>
#include <tests/support/manualclock.h>

namespace {

// The base window with its processing operations opened up.
class TestWindow : public StubWindow
{
public:
    // Stands in for the system's cursor creation. It returns the index of the new entry, so the
    // first cursor gets id 0, and cursorImages shows which pictures passed the checks made before
    // this call.
    int createCursorFromImage(const WindowImage& image, const Point& hotSpot) override
    {
        cursorImages.push_back(image.size);
        return static_cast<int>(cursorImages.size()) - 1;
    }

    using PlatformWindow::handleKeyDown;
    using PlatformWindow::handleKeyUp;
    using PlatformWindow::releaseKeys;
    using PlatformWindow::repeatHeldKeys;

    std::vector<Size> cursorImages;
};

// The part of an input event that the tests compare. The defaulted equality lets whole vectors be
// compared at once, so missing, extra or reordered events all fail.
struct Seen
{
    Fw::InputEventType type;
    Fw::Key key;
    int ticks;
    bool operator==(const Seen&) const = default;
};

// Lets GoogleTest print readable values when a comparison of events fails.
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{" << seen.type << ", " << int(seen.key) << ", " << seen.ticks << "}";
}

class PlatformWindowTest : public testing::Test
{
protected:
    PlatformWindowTest()
    {
        window.setOnInputEvent([this](const InputEvent& event) {
            events.push_back({event.type, event.keyCode, event.autoRepeatTicks});
        });
    }

    std::vector<Seen> take()
    {
        // Swapping empties events, so the next call starts afresh.
        std::vector<Seen> taken;
        taken.swap(events);
        return taken;
    }

    // Declared before the window, so the clock is built first and destroyed last.
    ManualClock clock{1000};
    TestWindow window;
    std::vector<Seen> events;
};

TEST_F(PlatformWindowTest, KeyDownGivesAnImmediatePressThenRepeatsAtLeast30MsApart)
{
    window.handleKeyDown(Fw::KeyA, false);
    EXPECT_EQ(take(), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyA, 0}, {Fw::KeyPress, Fw::KeyA, 0}}));
    EXPECT_TRUE(window.isKeyPressed(Fw::KeyA));

    // The scan runs at most every 10 ms; a key repeats once 30 ms have passed since its last press.
    struct Step
    {
        stdext::ticks_t advance;
        std::vector<Seen> expected;
    };
    // The ticks count from the key going down, not from the previous repeat: the repeat at 1069
    // reports 69, although only 30 ms have passed since the one at 1039.
    const std::vector<Step> steps = {
        {10, {}},                               // 1010: scanned, 10 ms since the press
        {19, {}},                               // 1029
        {1, {}},                                // 1030: 30 ms, but the scan ran 1 ms ago
        {9, {{Fw::KeyPress, Fw::KeyA, 39}}},    // 1039
        {20, {}},                               // 1059: 20 ms since the repeat
        {10, {{Fw::KeyPress, Fw::KeyA, 69}}},   // 1069
        {100, {{Fw::KeyPress, Fw::KeyA, 169}}}, // 1169: a slow frame gives one repeat, not three
    };
    for(const Step& step : steps) {
        clock.advance(step.advance);
        window.repeatHeldKeys();
        EXPECT_EQ(take(), step.expected) << "at " << clock.millis();
    }

    window.handleKeyUp(Fw::KeyA);
    EXPECT_EQ(take(), (std::vector<Seen>{{Fw::KeyUp, Fw::KeyA, 0}}));
    // Far more than the repeat interval passes, so silence here proves that the release ended the
    // repeating.
    clock.advance(100);
    window.repeatHeldKeys();
    EXPECT_TRUE(take().empty());
}

TEST_F(PlatformWindowTest, SystemRepeatsAndUnknownKeysAreSwallowed)
{
    window.handleKeyDown(Fw::KeyUnknown, false);
    window.handleKeyUp(Fw::KeyUnknown);
    EXPECT_TRUE(take().empty());

    window.handleKeyDown(Fw::KeySpace, false);
    take();
    // Both a repeat flagged by the system and an unflagged second press of a held key must give
    // nothing, since repeats come from repeatHeldKeys alone.
    window.handleKeyDown(Fw::KeySpace, true);
    window.handleKeyDown(Fw::KeySpace, false);
    EXPECT_TRUE(take().empty());
    window.handleKeyUp(Fw::KeyB); // never pressed
    EXPECT_TRUE(take().empty());
}

TEST_F(PlatformWindowTest, PressSerialsCountFreshPressesOnly)
{
    EXPECT_FALSE(window.isKeyPressed(Fw::KeyZ));
    // 0 stands for a key without a recorded press. All keys draw from one rising counter, so
    // serials tell which of two keys was pressed later.
    EXPECT_EQ(window.getKeyPressSerial(Fw::KeyZ), 0u);

    window.handleKeyDown(Fw::KeyA, false);
    const uint32 firstA = window.getKeyPressSerial(Fw::KeyA);
    window.handleKeyDown(Fw::KeyB, false);
    EXPECT_GT(window.getKeyPressSerial(Fw::KeyB), firstA);
    window.handleKeyUp(Fw::KeyA);
    EXPECT_EQ(window.getKeyPressSerial(Fw::KeyA), firstA) << "a release keeps the serial";
    window.handleKeyDown(Fw::KeyA, false);
    EXPECT_GT(window.getKeyPressSerial(Fw::KeyA), window.getKeyPressSerial(Fw::KeyB));

    // Focus lost while A is held: A goes up at once and its serial is cleared; the system's next
    // repeat holds it again, without a new serial.
    take();
    window.releaseKeys();
    EXPECT_EQ(take(), (std::vector<Seen>{{Fw::KeyUp, Fw::KeyA, 0}, {Fw::KeyUp, Fw::KeyB, 0}}));
    EXPECT_EQ(window.getKeyPressSerial(Fw::KeyA), 0u);
    window.handleKeyDown(Fw::KeyA, true);
    EXPECT_EQ(take(), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyA, 0}, {Fw::KeyPress, Fw::KeyA, 0}}));
    EXPECT_TRUE(window.isKeyPressed(Fw::KeyA));
    EXPECT_EQ(window.getKeyPressSerial(Fw::KeyA), 0u);
}

TEST_F(PlatformWindowTest, NumLockReleasesHeldKeypadKeysFirstInAscendingOrder)
{
    // 7 goes down before 2, yet 2 is released first: the order follows the key codes, not the
    // presses. The event of Num Lock itself comes last.
    window.handleKeyDown(Fw::KeyNumpad7, false);
    window.handleKeyDown(Fw::KeyNumpad2, false);
    window.handleKeyDown(Fw::KeyNumLock, false);
    take();
    window.handleKeyUp(Fw::KeyNumLock);
    EXPECT_EQ(take(),
              (std::vector<Seen>{
                  {Fw::KeyUp, Fw::KeyNumpad2, 0}, {Fw::KeyUp, Fw::KeyNumpad7, 0}, {Fw::KeyUp, Fw::KeyNumLock, 0}}));
    EXPECT_FALSE(window.isKeyPressed(Fw::KeyNumpad2));
}

TEST_F(PlatformWindowTest, ReleaseKeysClearsModifiersAndButtons)
{
    window.handleKeyDown(Fw::KeyNumLock, false);
    window.handleKeyDown(Fw::KeyNumpad1, false);
    take();
    window.releaseKeys();
    // Releasing Num Lock lets go of the keypad keys first here too, and Numpad1 must not be
    // reported a second time when the remaining held keys are released.
    EXPECT_EQ(take(), (std::vector<Seen>{{Fw::KeyUp, Fw::KeyNumpad1, 0}, {Fw::KeyUp, Fw::KeyNumLock, 0}}));
    EXPECT_EQ(window.getKeyboardModifiers(), 0);
    // The loop starts at -1, which is no button; the query must answer false for it as well.
    for(int button = -1; button <= 4; ++button)
        EXPECT_FALSE(window.isMouseButtonPressed(static_cast<Fw::MouseButton>(button))) << button;
}

TEST_F(PlatformWindowTest, WithoutACallbackStateStillChangesAndTheFirstRepeatWaitsForTheScan)
{
    window.setOnInputEvent(nullptr);
    window.handleKeyDown(Fw::KeyW, false);
    EXPECT_TRUE(window.isKeyPressed(Fw::KeyW));
    // The first fresh press of a new window has serial 1, with or without a listener.
    EXPECT_EQ(window.getKeyPressSerial(Fw::KeyW), 1u);

    window.setOnInputEvent([this](const InputEvent& event) {
        events.push_back({event.type, event.keyCode, event.autoRepeatTicks});
    });
    clock.advance(10);
    window.repeatHeldKeys();
    // With a callback at the time of the press, 10 ms would be too short for a repeat.
    ASSERT_EQ(take().size(), 1u) << "no timestamps were taken, so the key is due at once";
}

TEST_F(PlatformWindowTest, QueriesBeforeAnyInput)
{
    EXPECT_EQ(window.getMousePosition(), Point(0, 0));
    // The negative size marks a window that has not been given one yet, while the pointer starts
    // at the origin.
    EXPECT_EQ(window.getSize(), Size(-1, -1));
    EXPECT_EQ(window.getDisplayWidth(), 1024);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.hasFocus());
    EXPECT_EQ(window.getInputEvent().type, Fw::NoInputEvent);
}

TEST_F(PlatformWindowTest, LoadMouseCursorAcceptsOnly32By32Rgba)
{
    std::map<std::string, WindowImage> pictures = {
        {"good.png", {Size(32, 32), 4, std::vector<uint8>(32 * 32 * 4)}},
        {"small.png", {Size(16, 16), 4, std::vector<uint8>(16 * 16 * 4)}},
        {"rgb.png", {Size(32, 32), 3, std::vector<uint8>(32 * 32 * 3)}},
    };
    window.setImageLoader([&](const std::string& file) -> std::optional<WindowImage> {
        const auto it = pictures.find(file);
        if(it == pictures.end())
            return std::nullopt;
        return it->second;
    });

    LogCapture log;
    // Success returns the id from createCursorFromImage; every failure below returns -1.
    EXPECT_EQ(window.loadMouseCursor("good.png", Point(1, 2)), 0);
    EXPECT_EQ(window.loadMouseCursor("small.png", Point()), -1);
    EXPECT_EQ(window.loadMouseCursor("rgb.png", Point()), -1);
    EXPECT_EQ(window.loadMouseCursor("missing.png", Point()), -1);
    // Only the good picture reached cursor creation; the others were stopped before it.
    EXPECT_EQ(window.cursorImages.size(), 1u);
    // A picture that cannot be loaded logs a traceback as well, while a refused one logs only the
    // broken rule.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "ERROR: the cursor image must have 32x32 dimension",
                  "ERROR: the cursor image must have 4 channels",
                  "ERROR: unable to load cursor image file missing.png\nat:\n\t[C++]: PlatformWindow::loadMouseCursor",
              }));
}

} // namespace
