/*
 * Runs the real WIN32Window against FakeNativeServices, which plays the part of the Windows API.
 * Tests feed it messages, with send for direct delivery or with post followed by poll for the
 * queue, and then look at two sides: the events and state the window reports, and the calls and
 * state the fake recorded. The fixture collects input, resize, close and focus callbacks in
 * separate members. Coordinates rest on a fake monitor of 1920 x 1080 whose work area is 1040
 * high, and on the fake's frame sizes.
 */
#include <gtest/gtest.h>

#include <framework/platform/fake/fakenativeservices.h>
#include <framework/platform/win32window.h>
#include <tests/platform/logcapture.h>
#include <tests/support/manualclock.h>

using namespace native;

namespace {

class Win32WindowTest : public testing::Test
{
protected:
    Win32WindowTest()
    {
        auto services = std::make_unique<FakeNativeServices>();
        // Kept before the move because the window takes ownership; the pointer stays usable only
        // while the window holds the services.
        fake = services.get();
        window.setNativeServices(std::move(services));
        // The callbacks are set after init, so whatever creating the window reports does not show
        // up in the tests.
        window.init();
        window.setOnInputEvent([this](const InputEvent& event) { events.push_back(event); });
        window.setOnResize([this](const Size& size) { resizes.push_back(size); });
        window.setOnClose([this] { ++closes; });
        window.setOnFocusChange([this](bool focused) { focusChanges.push_back(focused); });
    }
    ~Win32WindowTest() override { window.terminate(); }

    // Hands over the events since the last call and leaves the list empty for the next step.
    std::vector<InputEvent> take()
    {
        std::vector<InputEvent> taken;
        taken.swap(events);
        return taken;
    }

    // Also consumes the events, so their other fields are gone afterwards.
    std::vector<Fw::InputEventType> takeTypes()
    {
        std::vector<Fw::InputEventType> types;
        for(const InputEvent& event : take())
            types.push_back(event.type);
        return types;
    }

    // Shows the window at the given client size and forgets what that reported.
    void showAt(const Size& size)
    {
        // A restored size message also makes the window visible. Its report is dropped so that a
        // test sees only its own resizes.
        fake->send(WM_SIZE, SIZE_RESTORED, makeLParam(size.width(), size.height()));
        resizes.clear();
    }

    // Built before the window and destroyed after it, so the window never outlives its time
    // source.
    ManualClock clock{5000};
    WIN32Window window;
    FakeNativeServices* fake = nullptr;
    std::vector<InputEvent> events;
    std::vector<Size> resizes;
    std::vector<bool> focusChanges;
    int closes = 0;
};

TEST_F(Win32WindowTest, InitCreatesAHiddenCentredWindowWithACurrentContext)
{
    EXPECT_TRUE(fake->isClassRegistered());
    EXPECT_NE(fake->window(), 0u);
    EXPECT_FALSE(fake->isShown());
    EXPECT_EQ(fake->showCommand(), SW_HIDE);
    EXPECT_EQ(fake->style(), WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(fake->exStyle(), WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    EXPECT_EQ(fake->currentContext(), FakeNativeServices::kContext);

    // 600 x 480 centred on 1920 x 1080, the frame around it.
    EXPECT_EQ(window.getSize(), Size(600, 480));
    EXPECT_EQ(window.getPosition(), Point(660, 300));
    EXPECT_EQ(window.getUnmaximizedPos(), Point(660, 300));
    // Positions and sizes of the window refer to the client area, while the native rectangle
    // includes the frame. The client area starts at (1920 - 600) / 2 = 660 and (1080 - 480) / 2 =
    // 300. Only the top has its own frame size; the bottom border is as thick as the sides.
    const NativeRect expected{660 - FakeNativeServices::kFrameSide, 300 - FakeNativeServices::kFrameTop,
                              1260 + FakeNativeServices::kFrameSide, 780 + FakeNativeServices::kFrameSide};
    EXPECT_EQ(fake->windowRect(), expected);
    EXPECT_EQ(window.getPlatformType(), "WIN32-WGL");
}

TEST_F(Win32WindowTest, VirtualKeysTranslateThroughTheTable)
{
    struct Case
    {
        int virtualKey;
        bool extended;
        Fw::Key expected;
    };
    // The extended flag marks the dedicated navigation keys. Without it, codes such as VK_UP may
    // come from the keypad, which the next test covers.
    const std::vector<Case> cases = {
        {VK_ESCAPE, false, Fw::KeyEscape},
        {VK_BACK, false, Fw::KeyBackspace},
        {VK_RETURN, false, Fw::KeyEnter},
        {VK_SNAPSHOT, true, Fw::KeyPrintScreen},
        {VK_NEXT, true, Fw::KeyPageDown},
        {VK_UP, true, Fw::KeyArrowUp},
        {VK_CAPITAL, false, Fw::KeyCapsLock},
        {VK_RWIN, true, Fw::KeyMeta},
        {VK_APPS, true, Fw::KeyMenu},
        {'0', false, Fw::Key0},
        {'9', false, Fw::Key9},
        {'A', false, Fw::KeyA},
        {'Z', false, Fw::KeyZ},
        {VK_OEM_1, false, Fw::KeySemicolon},
        {VK_OEM_PLUS, false, Fw::KeyEqual},
        {VK_OEM_3, false, Fw::KeyGrave},
        {VK_OEM_5, false, Fw::KeyBackslash},
        {VK_OEM_7, false, Fw::KeyApostrophe},
        {VK_F1, false, Fw::KeyF1},
        {VK_F5, false, Fw::KeyF5},
        {VK_F6, false, Fw::KeyF6},
        {VK_F12, false, Fw::KeyF12},
        // Modifiers are in the table but never keys; keys outside the table are none.
        {VK_CONTROL, false, Fw::KeyUnknown},
        {VK_RCONTROL, true, Fw::KeyUnknown},
        {VK_LSHIFT, false, Fw::KeyUnknown},
        {VK_MENU, false, Fw::KeyUnknown},
        {VK_MULTIPLY, false, Fw::KeyUnknown},
        {0x7C, false, Fw::KeyUnknown},
    };
    for(const Case& c : cases)
        EXPECT_EQ(window.translateVirtualKey(c.virtualKey, c.extended ? KF_EXTENDED : 0), c.expected) << c.virtualKey;
}

TEST_F(Win32WindowTest, KeypadKeysFollowNumLockAndTheExtendedFlag)
{
    // Num Lock off: the keypad's navigation keys are keypad digits; the dedicated keys stay.
    const std::vector<std::pair<int, Fw::Key>> keypad = {
        {VK_INSERT, Fw::KeyNumpad0}, {VK_END, Fw::KeyNumpad1},   {VK_DOWN, Fw::KeyNumpad2},  {VK_NEXT, Fw::KeyNumpad3},
        {VK_LEFT, Fw::KeyNumpad4},   {VK_CLEAR, Fw::KeyNumpad5}, {VK_RIGHT, Fw::KeyNumpad6}, {VK_HOME, Fw::KeyNumpad7},
        {VK_UP, Fw::KeyNumpad8},     {VK_PRIOR, Fw::KeyNumpad9},
    };
    for(const auto& [virtualKey, key] : keypad)
        EXPECT_EQ(window.translateVirtualKey(virtualKey, 0), key) << virtualKey;
    EXPECT_EQ(window.translateVirtualKey(VK_UP, KF_EXTENDED), Fw::KeyArrowUp);

    // Num Lock on, or only held: no key.
    fake->setKeyState(VK_NUMLOCK, false, true);
    EXPECT_EQ(window.translateVirtualKey(VK_UP, 0), Fw::KeyUnknown);
    fake->setKeyState(VK_NUMLOCK, true, false);
    EXPECT_EQ(window.translateVirtualKey(VK_UP, 0), Fw::KeyUnknown);
    EXPECT_EQ(window.translateVirtualKey(VK_UP, KF_EXTENDED), Fw::KeyArrowUp);

    // With Num Lock on keypad 8 reports the numeric-pad key: no key event, only its character.
    fake->setKeyState(VK_NUMLOCK, false, true);
    fake->send(WM_KEYDOWN, VK_NUMPAD0 + 8, 0);
    // This key gives no event either, so the single event below can only come from WM_CHAR.
    fake->send(WM_KEYDOWN, VK_SEPARATOR, 0);
    fake->send(WM_CHAR, '8', 0);
    const std::vector<InputEvent> seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, Fw::KeyText);
    EXPECT_EQ(seen[0].keyText, "8");
}

TEST_F(Win32WindowTest, KeyMessagesCarryTheModifiersOfTheirTime)
{
    fake->setKeyState(VK_CONTROL, true);
    fake->setKeyState(VK_SHIFT, true);
    fake->send(WM_KEYDOWN, VK_CONTROL, 0); // the modifier itself gives no event
    fake->send(WM_KEYDOWN, 'S', 0);
    std::vector<InputEvent> seen = take();
    // A fresh key gives two events, the key going down and its first press.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, Fw::KeyDown);
    EXPECT_EQ(seen[0].keyCode, Fw::KeyS);
    EXPECT_EQ(seen[0].keyboardModifiers, Fw::KeyboardCtrlModifier | Fw::KeyboardShiftModifier);
    // The literal pins the numeric value of Ctrl and Shift combined, which a comparison by name
    // alone would not.
    EXPECT_EQ(window.getKeyboardModifiers(), 5);

    // Losing the focus releases the key and clears the modifiers until the next message.
    fake->send(WM_KILLFOCUS);
    seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, Fw::KeyUp);
    EXPECT_EQ(window.getKeyboardModifiers(), 0);
    fake->setKeyState(VK_SHIFT, false);
    // S is already up, so this message serves to read the modifiers again: Shift was let go
    // meanwhile and only Ctrl remains.
    fake->send(WM_KEYUP, 'S', KF_PREVIOUS_DOWN | KF_RELEASED);
    EXPECT_EQ(window.getKeyboardModifiers(), Fw::KeyboardCtrlModifier);
}

TEST_F(Win32WindowTest, PlatformRepeatsKeepTheSerialAndTheEngineRepeatsFromPoll)
{
    fake->send(WM_KEYDOWN, 'D', 0);
    const uint32 serial = window.getKeyPressSerial(Fw::KeyD);
    // The previous-down flag marks a repeat made by the system. It must neither add events nor
    // count as a new press, hence just two events in total.
    fake->send(WM_KEYDOWN, 'D', KF_PREVIOUS_DOWN);
    EXPECT_EQ(window.getKeyPressSerial(Fw::KeyD), serial);
    EXPECT_EQ(takeTypes(), (std::vector<Fw::InputEventType>{Fw::KeyDown, Fw::KeyPress}));

    // Exactly the repeat interval. poll scans the held keys, so the repeat needs no further
    // message.
    clock.advance(30);
    window.poll();
    const std::vector<InputEvent> seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, Fw::KeyPress);
    EXPECT_EQ(seen[0].autoRepeatTicks, 30);
}

TEST_F(Win32WindowTest, AltF4ClosesThroughOnCloseOnlyAndF4AloneIsAKey)
{
    fake->setKeyState(VK_MENU, true);
    // Bit 29 of a system key message tells that Alt is held. The message is posted, so it takes
    // the same way through poll as real input.
    fake->post(WM_SYSKEYDOWN, VK_F4, LParam(1) << 29);
    window.poll();
    EXPECT_EQ(closes, 1);
    // The combination is used up by the close request: no key event appears and F4 is not left
    // marked as held.
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(window.isKeyPressed(Fw::KeyF4));

    // Other keys with Alt are keys.
    fake->send(WM_SYSKEYDOWN, 'X', LParam(1) << 29);
    EXPECT_TRUE(window.isKeyPressed(Fw::KeyX));

    fake->setKeyState(VK_MENU, false);
    take();
    fake->send(WM_KEYDOWN, VK_F4, 0);
    const std::vector<InputEvent> seen = take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].keyCode, Fw::KeyF4);
    // Pins the number behind the key name, so renumbering the enum would fail here.
    EXPECT_EQ(int(seen[0].keyCode), 131);
    EXPECT_EQ(closes, 1);
}

TEST_F(Win32WindowTest, SizeMessagesClampForceAndTrackVisibility)
{
    struct Step
    {
        int kind;
        int width;
        int height;
        Size size;
        bool resized;
        bool visible;
        bool maximized;
    };
    // The rows run on one window, each starting from the state the row before left. Sizes are
    // clamped to 32 x 32 at the bottom and 7680 x 4320 at the top. Minimizing hides the window but
    // keeps 800 x 600, so the maximize after it has an unchanged size and is still reported
    // because the window was not visible.
    const std::vector<Step> steps = {
        {SIZE_MAXSHOW, 700, 500, Size(600, 480), false, false, false}, // ignored while not visible
        {SIZE_RESTORED, 10000, 10000, Size(7680, 4320), true, true, false},
        {SIZE_RESTORED, 1, 1, Size(32, 32), true, true, false},
        {SIZE_RESTORED, 32, 32, Size(32, 32), true, true, false}, // restored is forced
        {SIZE_MAXSHOW, 32, 32, Size(32, 32), false, true, false}, // other kinds only on change
        {SIZE_MAXSHOW, 800, 600, Size(800, 600), true, true, false},
        {SIZE_MINIMIZED, 0, 0, Size(800, 600), false, false, false},
        {SIZE_MAXIMIZED, 800, 600, Size(800, 600), true, true, true}, // restoring from minimized, same size
        {SIZE_RESTORED, 640, 480, Size(640, 480), true, true, false},
    };
    for(const Step& step : steps) {
        // Cleared for each row, so the check tells whether this message caused a report, not how
        // many there were.
        resizes.clear();
        fake->send(WM_SIZE, step.kind, makeLParam(step.width, step.height));
        EXPECT_EQ(window.getSize(), step.size) << step.kind << " " << step.width;
        EXPECT_EQ(!resizes.empty(), step.resized) << step.kind << " " << step.width;
        EXPECT_EQ(window.isVisible(), step.visible) << step.kind << " " << step.width;
        EXPECT_EQ(window.isMaximized(), step.maximized) << step.kind << " " << step.width;
    }
}

TEST_F(Win32WindowTest, MouseMovesWrapAndClampToTheClientArea)
{
    showAt(Size(600, 480));
    struct Case
    {
        int x;
        int y;
        Point expected;
    };
    // Coordinates arrive as unsigned words, so values from 32767 upwards count as negative and
    // become 0, while 32766 is still a large positive value and is cut to the client size. The
    // upper limit is the size itself, 600 and not 599.
    const std::vector<Case> cases = {
        {100, 50, Point(100, 50)},
        {0xFFFF, 20, Point(0, 20)}, // dragged off the left edge: -1 as an unsigned word
        {30, 0xFFF0, Point(30, 0)}, // off the top
        {32767, 10, Point(0, 10)},
        {700, 900, Point(600, 480)}, // off the right and bottom: the client size
        {32766, 32766, Point(600, 480)},
    };
    Point previous(0, 0);
    for(const Case& c : cases) {
        fake->send(WM_MOUSEMOVE, 0, makeLParam(c.x, c.y));
        const std::vector<InputEvent> seen = take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, Fw::MouseMove);
        EXPECT_EQ(seen[0].mousePos, c.expected) << c.x << "," << c.y;
        // The movement is the difference of the clamped positions: from (0, 20) to (30, 0) it is
        // (30, -20), whatever raw values the message carried.
        EXPECT_EQ(seen[0].mouseMoved, c.expected - previous);
        previous = c.expected;
    }
    EXPECT_EQ(window.getMousePosition(), previous);
}

TEST_F(Win32WindowTest, ButtonsCaptureThePointerUntilTheLastOneIsReleased)
{
    fake->send(WM_LBUTTONDOWN);
    // The capture keeps mouse messages coming while a button is held, even when the pointer leaves
    // the window, so a release outside is not missed.
    EXPECT_EQ(fake->capture(), fake->window());
    fake->send(WM_RBUTTONDOWN);
    EXPECT_TRUE(window.isMouseButtonPressed(Fw::MouseLeftButton));
    EXPECT_TRUE(window.isMouseButtonPressed(Fw::MouseRightButton));

    fake->send(WM_LBUTTONUP);
    EXPECT_EQ(fake->capture(), fake->window()) << "the right button is still held";
    EXPECT_FALSE(window.isMouseButtonPressed(Fw::MouseLeftButton));
    fake->send(WM_RBUTTONUP);
    EXPECT_EQ(fake->capture(), 0u);

    const std::vector<InputEvent> seen = take();
    // Two presses, then two releases in the order they were sent; taking and dropping the capture
    // adds no events.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, Fw::MousePress);
    EXPECT_EQ(seen[0].mouseButton, Fw::MouseLeftButton);
    EXPECT_EQ(seen[1].mouseButton, Fw::MouseRightButton);
    EXPECT_EQ(seen[3].type, Fw::MouseRelease);
    EXPECT_EQ(seen[3].mouseButton, Fw::MouseRightButton);

    // Another window taking the capture clears the buttons; this one taking it does not.
    fake->send(WM_MBUTTONDOWN);
    fake->send(WM_CAPTURECHANGED, 0, static_cast<LParam>(fake->window()));
    EXPECT_TRUE(window.isMouseButtonPressed(Fw::MouseMidButton));
    // The message's last parameter names the window that gains the capture. Any handle other than
    // this window's own will do here.
    fake->send(WM_CAPTURECHANGED, 0, 0x77);
    EXPECT_FALSE(window.isMouseButtonPressed(Fw::MouseMidButton));
}

TEST_F(Win32WindowTest, WheelDirectionFollowsTheSignedDelta)
{
    // Gives the pointer a known place, so the wheel events can be shown to keep it.
    fake->send(WM_MOUSEMOVE, 0, makeLParam(40, 40));
    take();
    // Only a delta above 0 counts as up, so 0 falls to down.
    for(const auto& [delta, direction] : std::vector<std::pair<int, Fw::MouseWheelDirection>>{
            {120, Fw::MouseWheelUp}, {-120, Fw::MouseWheelDown}, {0, Fw::MouseWheelDown}, {1, Fw::MouseWheelUp}}) {
        // The delta sits in the high word. Narrowing it to 16 bits first keeps the sign from
        // spilling over: -120 becomes 0xFF88. The position of 900, 900 is deliberately far from
        // the stored one.
        fake->send(WM_MOUSEWHEEL, static_cast<WParam>(static_cast<uint16>(delta)) << 16, makeLParam(900, 900));
        const std::vector<InputEvent> seen = take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, Fw::MouseWheel);
        EXPECT_EQ(seen[0].wheelDirection, direction) << delta;
        EXPECT_EQ(seen[0].mouseButton, Fw::MouseMidButton);
        EXPECT_EQ(seen[0].mousePos, Point(40, 40)) << "the wheel does not move the pointer";
    }
}

TEST_F(Win32WindowTest, ActivationSetsFocusReleasesKeysAndTellsTheApplication)
{
    fake->send(WM_KEYDOWN, 'Q', 0);
    fake->send(WM_LBUTTONDOWN);
    take();
    fake->send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(window.hasFocus());
    EXPECT_FALSE(window.isKeyPressed(Fw::KeyQ));
    // Only the key is reported as released; the held mouse button gives no release event.
    EXPECT_EQ(takeTypes(), (std::vector<Fw::InputEventType>{Fw::KeyUp}));

    fake->send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(window.hasFocus());
    // The left button had taken the capture, and it must not outlast the loss of focus.
    EXPECT_EQ(fake->capture(), 0u);
    EXPECT_EQ(focusChanges, (std::vector<bool>{true, false}));
}

TEST_F(Win32WindowTest, MouseCursorsAreChosenByIdAndShownOverTheClientArea)
{
    showAt(Size(600, 480));
    const WindowImage picture{Size(32, 32), 4, std::vector<uint8>(32 * 32 * 4, 0)};
    // Ids are handed out in order of creation and start at 0.
    ASSERT_EQ(window.createCursorFromImage(picture, Point(1, 1)), 0);
    ASSERT_EQ(window.createCursorFromImage(picture, Point(2, 2)), 1);
    const Handle second = fake->createdCursors()[1].handle;

    // One negative id, the first id past the end and one far beyond: none may change the cursor.
    for(const int id : {-1, 2, 100})
        window.setMouseCursor(id);
    EXPECT_TRUE(fake->cursorsSet().empty());

    window.setMouseCursor(1);
    EXPECT_EQ(fake->cursorsSet().back(), second);
    window.hideMouse();
    // Hiding sets handle 0 but keeps the choice, so showing the mouse brings the second cursor
    // back.
    EXPECT_EQ(fake->cursorsSet().back(), 0u);
    window.showMouse();
    EXPECT_EQ(fake->cursorsSet().back(), second);
    window.restoreMouseCursor();
    EXPECT_EQ(fake->cursorsSet().back(), FakeNativeServices::kArrowCursor);
    const size_t shown = fake->cursorsSet().size();
    window.restoreMouseCursor(); // nothing chosen: nothing to do
    EXPECT_EQ(fake->cursorsSet().size(), shown);

    // Outside the client area, or in the background, the choice waits for WM_SETCURSOR.
    fake->setPointer(Point(-5, 10));
    window.setMouseCursor(0);
    fake->setPointer(Point(5, 10));
    fake->setForeground(0);
    window.setMouseCursor(0);
    EXPECT_EQ(fake->cursorsSet().size(), shown);
    // 1 tells the system that the cursor has been dealt with. For a hit code other than the client
    // area the answer is 0, which leaves the cursor to the system.
    EXPECT_EQ(fake->send(WM_SETCURSOR, fake->window(), makeLParam(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(fake->cursorsSet().back(), fake->createdCursors()[0].handle);
    EXPECT_EQ(fake->send(WM_SETCURSOR, fake->window(), makeLParam(2, WM_MOUSEMOVE)), 0);

    window.terminate();
    // Only the two cursors created here are destroyed; the system's arrow is not counted among
    // them.
    EXPECT_EQ(fake->destroyedCursors().size(), 2u);
}

TEST_F(Win32WindowTest, CursorPlanesShowWhiteTransparentAndBlack)
{
    std::vector<uint8> pixels(32 * 32 * 4, 0x80); // every other pixel: some colour, shown black
    // Writes the value with its highest byte first, so the leading two digits become the first
    // channel in memory and the last two the fourth.
    const auto setPixel = [&](int index, uint32 rgba) {
        for(int byte = 0; byte < 4; ++byte)
            pixels[index * 4 + byte] = static_cast<uint8>(rgba >> (24 - 8 * byte));
    };
    setPixel(0, 0xFFFFFFFF);  // white
    setPixel(1, 0x00000000);  // transparent
    setPixel(2, 0x00FFFFFF);  // black: not all bits set
    setPixel(9, 0xFFFFFFFF);  // second byte of the first row
    setPixel(32, 0x00000000); // first pixel of the second row
    ASSERT_EQ(window.createCursorFromImage({Size(32, 32), 4, pixels}, Point(3, 4)), 0);

    const FakeNativeServices::CreatedCursor& cursor = fake->createdCursors().at(0);
    EXPECT_EQ(cursor.hotSpot, Point(3, 4));
    EXPECT_EQ(cursor.size, Size(32, 32));
    // One bit for each pixel: 32 * 32 / 8 = 128 bytes, or 4 bytes a row.
    ASSERT_EQ(cursor.andPlane.size(), 128u);
    ASSERT_EQ(cursor.xorPlane.size(), 128u);
    // White goes into the XOR plane, transparent into the AND plane, and black into neither. The
    // leftmost pixel is the highest bit, so pixel 0 is 0x80 and pixel 1 is 0x40 in byte 0. Pixel 9
    // is 0x40 in byte 1, and pixel 32 opens the second row as 0x80 in byte 4.
    EXPECT_EQ(cursor.xorPlane[0], 0x80);
    EXPECT_EQ(cursor.andPlane[0], 0x40);
    EXPECT_EQ(cursor.xorPlane[1], 0x40);
    EXPECT_EQ(cursor.andPlane[4], 0x80);
    // Each plane has two bytes with a bit set, so 126 zero bytes prove that no other pixel left a
    // mark.
    EXPECT_EQ(std::count(cursor.xorPlane.begin(), cursor.xorPlane.end(), 0), 126);
    EXPECT_EQ(std::count(cursor.andPlane.begin(), cursor.andPlane.end(), 0), 126);
}

TEST_F(Win32WindowTest, FullScreenTakesTheMonitorAndLeavingRestoresThePlacement)
{
    window.show();
    const NativeRect before = fake->windowRect();
    window.setFullscreen(true);
    EXPECT_TRUE(window.isFullscreen());
    // The mask picks three style bits, of which only the popup bit may remain: caption and sizing
    // frame are gone.
    EXPECT_EQ(fake->style() & (WS_POPUP | WS_CAPTION | WS_THICKFRAME), WS_POPUP);
    EXPECT_TRUE(fake->isTopmost());
    // The whole monitor of 1080 lines is covered, not just the work area of 1040.
    EXPECT_EQ(fake->windowRect(), (NativeRect{0, 0, 1920, 1080}));
    EXPECT_EQ(window.getSize(), Size(1920, 1080));
    EXPECT_FALSE(window.isMaximized()) << "size messages in full screen leave the flag alone";
    EXPECT_EQ(window.getUnmaximizedSize(), Size(600, 480));

    // The count of native placement calls reveals a repeated switch even if it would end at the
    // same rectangle.
    const size_t calls = fake->windowPosCalls().size();
    window.setFullscreen(true);
    EXPECT_EQ(fake->windowPosCalls().size(), calls) << "entering twice changes nothing";

    window.setFullscreen(false);
    EXPECT_FALSE(window.isFullscreen());
    EXPECT_EQ(fake->windowRect(), before);
    EXPECT_EQ(fake->style(), WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(fake->isTopmost());
    EXPECT_EQ(window.getSize(), Size(600, 480));
}

TEST_F(Win32WindowTest, LeavingFullScreenKeepsTheWindowInsideAWorkArea)
{
    window.show();
    window.setFullscreen(true);
    // The desktop shrank while in full screen: the old place no longer fits.
    fake->setMonitors({{{0, 0, 800, 600}, {0, 40, 800, 600}}});
    window.setFullscreen(false);
    const NativeRect rect = fake->windowRect();
    // Only the bounds are checked, frame included, so the exact spot inside the work area is left
    // open.
    EXPECT_GE(rect.left, 0);
    EXPECT_GE(rect.top, 40);
    EXPECT_LE(rect.right, 800);
    EXPECT_LE(rect.bottom, 600);
}

TEST_F(Win32WindowTest, FullScreenWhileMaximizedKeepsTheFlagAndRestoresMaximized)
{
    window.show();
    window.maximize();
    EXPECT_TRUE(window.isMaximized());
    window.setFullscreen(true);
    // The flag describes the state to return to, so covering the monitor must not clear it.
    EXPECT_TRUE(window.isMaximized());
    window.setFullscreen(false);
    EXPECT_TRUE(window.isMaximized());
    // The fake is asked as well, because the flag alone would not show that the native window was
    // maximized again.
    EXPECT_TRUE(fake->isMaximizedState());
}

TEST_F(Win32WindowTest, ResizeAndMoveRespectTheMinimumTheWorkAreaAndHiding)
{
    const size_t calls = fake->windowPosCalls().size();
    // One side below the minimum of 600 x 480 is enough to refuse the whole request; the size is
    // not raised to the minimum instead.
    window.resize(Size(599, 800));
    window.resize(Size(800, 479));
    EXPECT_EQ(fake->windowPosCalls().size(), calls) << "below the minimum size";

    window.resize(Size(800, 600));
    EXPECT_EQ(window.getSize(), Size(800, 600));
    EXPECT_FALSE(fake->isShown()) << "a hidden window stays hidden";
    EXPECT_EQ(fake->showCommand(), SW_HIDE);

    window.move(Point(5000, 5000));
    EXPECT_FALSE(fake->isShown());
    const NativeRect rect = fake->windowRect();
    // The target lies far outside, so the window is pulled back until its frame touches the right
    // edge and the work area's bottom at 1040.
    EXPECT_EQ(rect.right, 1920);
    EXPECT_EQ(rect.bottom, 1040);
    EXPECT_EQ(window.getSize(), Size(800, 600));

    // With a lower minimum, a size that would have been refused above is accepted.
    window.setMinimumSize(Size(100, 100));
    window.resize(Size(300, 200));
    EXPECT_EQ(window.getSize(), Size(300, 200));
    MinMaxInfo info;
    // The system asks for its limits through a structure passed by address, which the window fills
    // in.
    fake->send(WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    // The system wants the outer size, so the frame is added to the client minimum: both sides in
    // width, the top and one border in height.
    EXPECT_EQ(info.minTrackSize, Point(100 + 2 * FakeNativeServices::kFrameSide,
                                       100 + FakeNativeServices::kFrameTop + FakeNativeServices::kFrameSide));
}

TEST_F(Win32WindowTest, MaximizeWhileHiddenWaitsForShow)
{
    window.maximize();
    // Only the flag changes for now. show() later turns it into the command that shows the window
    // maximized.
    EXPECT_TRUE(window.isMaximized());
    EXPECT_FALSE(fake->isShown());
    window.show();
    EXPECT_EQ(fake->showCommand(), SW_SHOWMAXIMIZED);
    // A maximized window fills the work area, so the client height is 1040, while the normal size
    // is remembered separately.
    EXPECT_EQ(window.getSize(), Size(1920, 1040));
    EXPECT_EQ(window.getUnmaximizedSize(), Size(600, 480));
    window.poll();
    EXPECT_EQ(window.getUnmaximizedSize(), Size(600, 480)) << "kept while maximized";
}

TEST_F(Win32WindowTest, ShowRestoresAMinimizedWindow)
{
    window.show();
    // Minimizes behind the window's back, as a user would, so it learns of the change only from
    // the messages that follow.
    fake->showWindow(fake->window(), SW_MINIMIZE);
    ASSERT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(fake->showCommand(), SW_SHOWNORMAL);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.getSize(), Size(600, 480));
}

TEST_F(Win32WindowTest, ClipboardCarriesLatin1TextOfAnyLength)
{
    // The engine's strings are Latin-1 and the clipboard holds UTF-16, so the single byte E9 has
    // to become U+00E9 and return as one byte.
    window.setClipboardText("caf\xE9");
    EXPECT_EQ(fake->clipboardContents(), std::u16string(u"caf\u00E9"));
    EXPECT_EQ(window.getClipboardText(), "caf\xE9");
    // The clipboard is shared by all programs, so it must be closed again after both writing and
    // reading.
    EXPECT_FALSE(fake->isClipboardOpen());

    const std::string longText(5000, 'x');
    window.setClipboardText(longText);
    EXPECT_EQ(window.getClipboardText(), longText);
    // Characters of two and three UTF-8 bytes, and pairs of units, in texts longer than the
    // converter's room.
    for(const size_t count : {2048, 5000}) {
        window.setClipboardText(std::string(count, '\xE9'));
        EXPECT_EQ(window.getClipboardText(), std::string(count, '\xE9')) << count;
    }
    std::u16string wide = u"abc";
    // Each round adds four units: one character of three UTF-8 bytes, a surrogate pair, and one
    // character that Latin-1 can hold. Only the last survives, which leaves 1400 of them after
    // "abc".
    for(int i = 0; i < 1400; ++i)
        wide += u"\u4E2D\U0001F600\u00FC";
    fake->setClipboardContents(wide);
    EXPECT_EQ(window.getClipboardText(), "abc" + std::string(1400, '\xFC'));

    // Another program's text loses what Latin-1 cannot hold; non-text data reads as empty.
    fake->setClipboardContents(u"a\u20ACb\u00FC");
    EXPECT_EQ(window.getClipboardText(), "ab\xFC");
    // The explicit length of 7 keeps the embedded zero and what follows it; reading stops at the
    // zero.
    fake->setClipboardContents(std::u16string(u"one\0two", 7));
    EXPECT_EQ(window.getClipboardText(), "one");
    fake->setClipboardContents(std::nullopt);
    EXPECT_EQ(window.getClipboardText(), "");

    fake->setClipboardContents(u"kept");
    fake->setClipboardOpenFails(true);
    // The clipboard cannot be opened, so the write is dropped and the read gives an empty text.
    // The earlier contents must come through untouched.
    window.setClipboardText("lost");
    EXPECT_EQ(window.getClipboardText(), "");
    fake->setClipboardOpenFails(false);
    EXPECT_EQ(window.getClipboardText(), "kept");
}

TEST_F(Win32WindowTest, IconsNeedFourChannelsAndAreHandedOverAsBgra)
{
    LogCapture log;
    // No image loader is set yet, which counts as a failed load and gives the first expected log
    // line.
    window.setIcon("icon");
    window.setImageLoader([](const std::string& file) -> std::optional<WindowImage> {
        if(file == "rgb")
            return WindowImage{Size(1, 1), 3, {1, 2, 3}};
        return WindowImage{Size(2, 1), 4, {1, 2, 3, 4, 5, 6, 7, 8}};
    });
    window.setIcon("rgb");
    EXPECT_TRUE(fake->iconPixels().empty());
    window.setIcon("icon");
    EXPECT_EQ(fake->iconSize(), Size(2, 1));
    // The first and third channel change places in each pixel and the fourth stays: 1, 2, 3, 4
    // becomes 3, 2, 1, 4.
    EXPECT_EQ(fake->iconPixels(), (std::vector<uint8>{3, 2, 1, 4, 7, 6, 5, 8}));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"ERROR: unable to load icon file icon\nat:\n\t[C++]: WIN32Window::setIcon",
                                        "ERROR: the app icon must have 4 channels"}));
}

TEST_F(Win32WindowTest, DisplayServicesAnswerFromTheSystem)
{
    EXPECT_EQ(window.getDisplaySize(), Size(1920, 1080));
    EXPECT_EQ(window.getDisplayHeight(), 1080);
    EXPECT_EQ(window.queryRefreshRate(), 60);
    // Windows uses a frequency of 1 for the hardware's default rate, which says nothing about the
    // real one. It is reported as 0, just like a failed query.
    fake->setDisplayFrequency(1);
    EXPECT_EQ(window.queryRefreshRate(), 0);
    fake->setDisplayFrequency(std::nullopt);
    EXPECT_EQ(window.queryRefreshRate(), 0);
    EXPECT_FALSE(window.waitDisplayFlush());

    window.setVerticalSync(true);
    EXPECT_EQ(fake->swapInterval(), 1);
    window.setVerticalSync(false);
    EXPECT_EQ(fake->swapInterval(), 0);
    // Without swap control the request has no effect, so the interval stays at the 0 set just
    // before.
    fake->setSwapControlAvailable(false);
    window.setVerticalSync(true);
    EXPECT_EQ(fake->swapInterval(), 0);

    window.swapBuffers();
    EXPECT_EQ(fake->swapCount(), 1);
    window.setTitle("Mor\xF0un");
    // The title is Latin-1 and must be converted: the byte F0 reads back as C3 B0 in UTF-8. The
    // fatal error's text goes through the same change, E9 becoming C3 A9.
    EXPECT_EQ(fake->windowText(), "Mor\xC3\xB0un");
    window.displayFatalError("bad \xE9");
    EXPECT_EQ(fake->messageBoxes(), (std::vector<std::string>{"FATAL ERROR: bad \xC3\xA9"}));
}

TEST_F(Win32WindowTest, CloseMessagesOnlyAskAndTerminateReleasesEverything)
{
    fake->post(WM_CLOSE);
    window.poll();
    EXPECT_EQ(closes, 1);
    // The close message only informs the application, which decides when to terminate; the native
    // window must still exist.
    EXPECT_NE(fake->window(), 0u);

    window.terminate();
    EXPECT_EQ(fake->window(), 0u);
    EXPECT_EQ(fake->currentContext(), 0u);
    EXPECT_FALSE(fake->isClassRegistered());
    // The fixture's destructor calls terminate once more, so repeated calls have to work in any
    // case.
    window.terminate(); // twice is harmless
}

} // namespace
