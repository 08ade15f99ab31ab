// The window and its input through the system's own services: the same cases on every backend.
#include <tests/platform/display/windowtest.h>

#include <GL/glew.h>

#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>

namespace test {
namespace {

// Follows one colour through the window: cleared into the back buffer, read back through GL,
// swapped, then read from outside by the injector.
TEST_F(WindowTest, OpensWithACurrentContextAndShowsWhatWasClearedTo)
{
    // The sizes are exact, so the case needs a 1280x1024 display and a window that opens at
    // 600x480.
    EXPECT_EQ(window.getSize(), Size(600, 480));
    EXPECT_EQ(window.getDisplaySize(), Size(1280, 1024));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr) << "no current GL context";
    EXPECT_STRNE(version, "");

    // Vertical sync may be unavailable here; asking must do no harm.
    window.setVerticalSync(true);

    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The read comes before the swap, as a swap leaves the back buffer's content undefined.
    glReadBuffer(GL_BACK);
    unsigned char rgba[4] = {};
    glReadPixels(300, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, give or take one for rounding. In hex they are
    // 33, 66 and 99, the 0x336699 looked for on screen below.
    EXPECT_NEAR(rgba[0], 51, 1);
    EXPECT_NEAR(rgba[1], 102, 1);
    EXPECT_NEAR(rgba[2], 153, 1);
    window.swapBuffers();
    glFinish();

    const std::uintptr_t handle = window.windowHandle();
    // The swap may reach the screen a little later, so the pixel is polled for instead of read
    // once.
    ASSERT_TRUE(pumpUntil([&] { return injector.pixel(handle, 300, 240) == 0x336699; }))
        << std::hex << injector.pixel(handle, 300, 240);
    // A pixel near the corner shows that the whole client area was filled, not just its middle.
    EXPECT_EQ(injector.pixel(handle, 1, 1), 0x336699);
    EXPECT_TRUE(injector.screenshot(handle, std::string(ZX_TEST_BINARY_DIR) + "/window.ppm"));

    // The name is in Latin-1, where F0 is one character. The escape ends before the u, which is no
    // hex digit.
    window.setTitle("Mor\xF0un");
    EXPECT_EQ(injector.windowName(handle), "Mor\xF0un");
}

// Draws the same picture with each engine in turn and compares one pixel inside the rectangle and
// one outside it.
TEST_F(WindowTest, BothPaintersDrawIntoTheWindowsBackBuffer)
{
    g_graphics.init();
    g_graphics.resize(window.getSize());
    const Graphics::PainterEngine engines[] = {Graphics::PainterEngineOpenGL1, Graphics::PainterEngineOpenGL2};
    for(const Graphics::PainterEngine engine : engines) {
        // Stops the test on failure, since g_painter would not be the engine the messages name.
        ASSERT_TRUE(g_graphics.selectPainterEngine(engine)) << engine;
        g_painter->resetState();
        g_painter->clear(Color(20, 40, 60, 255));
        g_painter->setColor(Color(255, 128, 0, 255));
        g_painter->drawFilledRect(Rect(10, 10, 50, 30));
        g_painter->resetState();
        glFinish();
        // The back buffer, before the swap: once shown, the front buffer need not read back.
        glReadBuffer(GL_BACK);
        unsigned char inside[4] = {}, outside[4] = {};
        const int height = window.getSize().height();
        // GL counts rows from the bottom and the painter from the top, so the row is flipped: at
        // height 480, painter row 20 is GL row 459 and row 100 is 379.
        glReadPixels(20, height - 1 - 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
        glReadPixels(100, height - 1 - 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
        EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2]}), (std::vector<int>{255, 128, 0})) << engine;
        EXPECT_EQ((std::vector<int>{outside[0], outside[1], outside[2]}), (std::vector<int>{20, 40, 60})) << engine;
    }
    window.swapBuffers();
    const std::uintptr_t handle = window.windowHandle();
    // Only the last engine's picture is swapped to the screen. 0xFF8000 is its 255, 128, 0 in hex.
    EXPECT_TRUE(pumpUntil([&] { return injector.pixel(handle, 20, 20) == 0xFF8000; }))
        << std::hex << injector.pixel(handle, 20, 20);
    g_graphics.terminate();
}

// Each list is compared as a whole, so an extra, missing or reordered event fails as well as a
// wrong one.
TEST_F(WindowTest, KeysArriveAsInputEvents)
{
    focus();
    injector.tap("a");
    EXPECT_EQ(take(4), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyA, ""},
                                          {Fw::KeyPress, Fw::KeyA, ""},
                                          {Fw::KeyText, 0, "a"},
                                          {Fw::KeyUp, Fw::KeyA, ""}}));

    // Modifiers travel in the events, never as keys of their own.
    injector.key("Shift_L", true);
    injector.key("a", true);
    // The key code stays KeyA under Shift; only the text changes, to a capital.
    ASSERT_EQ(take(3),
              (std::vector<Seen>{{Fw::KeyDown, Fw::KeyA, ""}, {Fw::KeyPress, Fw::KeyA, ""}, {Fw::KeyText, 0, "A"}}));
    EXPECT_EQ(last.keyboardModifiers, Fw::KeyboardShiftModifier);
    injector.key("a", false);
    injector.key("Shift_L", false);
    // Two keys were released but one event is expected, as Shift gives none.
    EXPECT_EQ(take(1), (std::vector<Seen>{{Fw::KeyUp, Fw::KeyA, ""}}));

    injector.tap("Up");
    // An arrow key types nothing, so there is no KeyText between press and release.
    EXPECT_EQ(take(3), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyArrowUp, ""},
                                          {Fw::KeyPress, Fw::KeyArrowUp, ""},
                                          {Fw::KeyUp, Fw::KeyArrowUp, ""}}));

    // Num Lock off: keypad 8 is a keypad key; on: it types its digit only.
    injector.tap("KP_8");
    EXPECT_EQ(take(3), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyNumpad8, ""},
                                          {Fw::KeyPress, Fw::KeyNumpad8, ""},
                                          {Fw::KeyUp, Fw::KeyNumpad8, ""}}));
    injector.tap("Num_Lock");
    EXPECT_EQ(take(3), (std::vector<Seen>{{Fw::KeyDown, Fw::KeyNumLock, ""},
                                          {Fw::KeyPress, Fw::KeyNumLock, ""},
                                          {Fw::KeyUp, Fw::KeyNumLock, ""}}));
    injector.tap("KP_8");
    EXPECT_EQ(take(1), (std::vector<Seen>{{Fw::KeyText, 0, "8"}}));
    // Switches Num Lock off again, as its state belongs to the display and would change later
    // keypad input. The three events this makes are thrown away.
    injector.tap("Num_Lock");
    take(3);

    // F4 alone is a key; with Alt held it asks to close and is no key.
    injector.tap("F4");
    EXPECT_EQ(take(3), (std::vector<Seen>{
                           {Fw::KeyDown, Fw::KeyF4, ""}, {Fw::KeyPress, Fw::KeyF4, ""}, {Fw::KeyUp, Fw::KeyF4, ""}}));
    EXPECT_EQ(closes, 0);
    injector.key("Alt_L", true);
    injector.tap("F4");
    injector.key("Alt_L", false);
    ASSERT_TRUE(pumpUntil([&] { return closes == 1; }));
    // One more poll, so that a key event trailing the close request would be seen by the check for
    // emptiness.
    window.poll();
    EXPECT_TRUE(events.empty());
}

TEST_F(WindowTest, PointerButtonsAndWheelArriveAsInputEvents)
{
    focus();
    const std::uintptr_t handle = window.windowHandle();
    injector.moveTo(handle, 100, 50);
    ASSERT_TRUE(pumpUntil([&] { return window.getMousePosition() == Point(100, 50); }));
    EXPECT_EQ(last.type, Fw::MouseMove);
    // Drops the moves, so that the next list holds button events alone.
    events.clear();

    // The injector numbers buttons 1 left, 2 middle and 3 right, as the expected list shows.
    injector.click(1);
    injector.click(3);
    injector.click(2);
    EXPECT_EQ(take(6), (std::vector<Seen>{{Fw::MousePress, Fw::MouseLeftButton, ""},
                                          {Fw::MouseRelease, Fw::MouseLeftButton, ""},
                                          {Fw::MousePress, Fw::MouseRightButton, ""},
                                          {Fw::MouseRelease, Fw::MouseRightButton, ""},
                                          {Fw::MousePress, Fw::MouseMidButton, ""},
                                          {Fw::MouseRelease, Fw::MouseMidButton, ""}}));
    EXPECT_FALSE(window.isMouseButtonPressed(Fw::MouseLeftButton));

    // Buttons 4 and 5 are the wheel: each click gives a single wheel event and no press or
    // release.
    injector.click(4);
    injector.click(5);
    EXPECT_EQ(take(2),
              (std::vector<Seen>{{Fw::MouseWheel, Fw::MouseWheelUp, ""}, {Fw::MouseWheel, Fw::MouseWheelDown, ""}}));

    // Dragged off the left edge while held: the captured pointer reads 0 there.
    injector.button(1, true);
    // The press must have reached the window before the pointer leaves, because it is the held
    // button that keeps the pointer captured.
    ASSERT_TRUE(pumpUntil([&] { return window.isMouseButtonPressed(Fw::MouseLeftButton); }));
    injector.moveTo(handle, -20, 30);
    // Only x is clamped, from -20 to 0; y stays 30.
    ASSERT_TRUE(pumpUntil([&] { return window.getMousePosition() == Point(0, 30); })) << window.getMousePosition().x;
    injector.button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return !window.isMouseButtonPressed(Fw::MouseLeftButton); }));
}

TEST_F(WindowTest, FullScreenTakesTheScreenAndGivesItBack)
{
    window.setFullscreen(true);
    ASSERT_TRUE(pumpUntil([&] { return window.getSize() == Size(1280, 1024); }));
    EXPECT_EQ(window.getPosition(), Point(0, 0));
    window.setFullscreen(false);
    ASSERT_TRUE(pumpUntil([&] { return window.getSize() == Size(600, 480); }));
    // The window returns to the centre of the screen: (1280 - 600) / 2 is 340 and (1024 - 480) / 2
    // is 272.
    EXPECT_EQ(window.getPosition(), Point(340, 272));
}

TEST_F(WindowTest, ResizesAndMovesItsClientArea)
{
    window.resize(Size(700, 500));
    ASSERT_TRUE(pumpUntil([&] { return window.getSize() == Size(700, 500); })) << window.getSize().width();
    window.move(Point(100, 80));
    ASSERT_TRUE(pumpUntil([&] { return window.getPosition() == Point(100, 80); })) << window.getPosition().x;
    // Moving must leave the size from the step before as it was.
    EXPECT_EQ(window.getSize(), Size(700, 500));

    // Below the minimum size the window is not asked to change at all.
    window.resize(Size(300, 200));
    window.poll();
    EXPECT_EQ(window.getSize(), Size(700, 500));
}

} // namespace
} // namespace test
