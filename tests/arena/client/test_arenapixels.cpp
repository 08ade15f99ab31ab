#include "arenadrawtest.h"

#include <GL/glew.h>

namespace {

// Whole frames drawn by the GL painter into the 800 x 600 context and probed pixel by pixel.
class ArenaPixelsTest : public ArenaDrawTest
{
protected:
    void SetUp() override
    {
        ArenaDrawTest::SetUp();
        m_window.setSize(Size(kWidth, kHeight));
        picture("panel.png", 30, 30, Color::blue);
        picture("panel-compact.png", 20, 20, Color(0, 255, 255));
        picture("bar-track.png", 10, 10, Color(128, 128, 128));
        picture("bar-fill-gold.png", 10, 10, Color(255, 255, 0));
        picture("bar-fill-red.png", 10, 10, Color::red);
        picture("count-3.png", 40, 40, Color::green);
    }

    Pixel frame(ArenaClient& arena, int x, int y)
    {
        g_painter->clear(Color::black);
        arena.render();
        glFinish();
        return pixel(x, y);
    }

    static Pixel rgb(const Color& color) { return {color.r(), color.g(), color.b(), 255}; }
    static Pixel opaque(Pixel p) { return {p[0], p[1], p[2], 255}; }
};

} // namespace

TEST_F(ArenaPixelsTest, TheReadyDialogsBarShrinksFromGoldToRed)
{
    ArenaClient& arena = startArena();
    arena.offerId = 1;
    arena.offerDeadlineMs = 15000;
    // The dialog above the centre of the whole window: (184, 11) to (615, 234).
    EXPECT_EQ(arenaDialogRect(), Rect(184, 11, 432, 224));
    EXPECT_EQ(opaque(frame(arena, 300, 156)), rgb(Color(255, 255, 0)));
    EXPECT_EQ(opaque(frame(arena, 500, 156)), rgb(Color(255, 255, 0)));
    EXPECT_EQ(opaque(frame(arena, 200, 30)), rgb(Color::blue));
    EXPECT_EQ(opaque(frame(arena, 150, 30)), rgb(Color::black));

    m_clock->setMillis(15000 - 4999);
    // 86 pixels of red from x 242.
    EXPECT_EQ(opaque(frame(arena, 327, 156)), rgb(Color::red));
    EXPECT_EQ(opaque(frame(arena, 329, 156)), rgb(Color(128, 128, 128)));
}

TEST_F(ArenaPixelsTest, AMatchFrameShowsTheBackdropTheFrameTheCardsAndTheCountdownPop)
{
    loadWorld();
    ArenaClient& arena = startArena();
    arena.inMatch = true;
    arena.localSlot = 1;
    arena.phase = 1;
    arena.phaseUntilMs = 3000;
    // At 800 x 600 the picture is 740 by 584 at (30, 8), with compact cards.
    const Pixel popped = frame(arena, 376, 150);
    EXPECT_EQ(arenaLayout().view, Rect(30, 8, 740, 584));
    EXPECT_FALSE(arenaLayout().sidePanels);
    EXPECT_EQ(opaque(popped), rgb(Color::green)) << "the digit starts 30 % larger";
    EXPECT_EQ(opaque(frame(arena, 5, 300)), rgb(arenaBackdrop));
    EXPECT_EQ(opaque(frame(arena, 22, 300)), rgb(Color::blue));
    EXPECT_EQ(opaque(frame(arena, 40, 18)), rgb(Color(0, 255, 255)));
    m_clock->setMillis(500);
    EXPECT_EQ(opaque(frame(arena, 400, 150)), rgb(Color::green));
    EXPECT_NE(opaque(frame(arena, 376, 150)), rgb(Color::green)) << "and shrinks to its size in 180 ms";
    EXPECT_FALSE(arena.failedUntilLogout);
}
