/*
 * Renders real frames with the GL painter and reads pixels back, at 800 x 600 in one fixture and
 * 1920 x 1080 in the other. Each picture under test is a plain square of one colour, so the colour
 * at a point tells which picture was drawn there. A test sets up the client and the clock, clears
 * to black, renders, waits for GL and then probes. Animations follow m_clock, so moving it between
 * two frames shows how a picture changes.
 */
#include "arenadrawtest.h"

#include <GL/glew.h>

#include <cmath>

namespace {

// Whole frames drawn by the GL painter into the 800 x 600 context and probed pixel by pixel.
class ArenaPixelsTest : public ArenaDrawTest
{
protected:
    void SetUp() override
    {
        ArenaDrawTest::SetUp();
        m_window.setSize(Size(kWidth, kHeight));
        // The colours differ from one another so that a probe cannot mistake one picture for
        // another.
        picture("panel.png", 30, 30, Color::blue);
        picture("panel-compact.png", 20, 20, Color(0, 255, 255));
        picture("bar-track.png", 10, 10, Color(128, 128, 128));
        picture("bar-fill-gold.png", 10, 10, Color(255, 255, 0));
        picture("bar-fill-red.png", 10, 10, Color::red);
        picture("count-3.png", 40, 40, Color::green);
    }

    // Draws a complete new frame for every probe, so probes compare like with like only while the
    // clock stands still. Clearing to black first makes untouched pixels recognisable.
    Pixel frame(ArenaClient& arena, int x, int y)
    {
        g_painter->clear(Color::black);
        arena.render();
        glFinish();
        return pixel(x, y);
    }

    static Pixel rgb(const Color& color) { return {color.r(), color.g(), color.b(), 255}; }
    // Drops the alpha that blending left in the framebuffer; together with rgb() this compares the
    // three colour channels only.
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
    // Left of the dialog's edge at 184 the cleared black remains: without a match no backdrop is
    // drawn there.
    EXPECT_EQ(opaque(frame(arena, 150, 30)), rgb(Color::black));

    // 4999 ms are left until the deadline.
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
    // The frame lies outside the picture, whose left edge is at 30.
    EXPECT_EQ(opaque(frame(arena, 22, 300)), rgb(Color::blue));
    EXPECT_EQ(opaque(frame(arena, 40, 18)), rgb(Color(0, 255, 255)));
    // 2500 ms remain, which still shows the 3, now well past its 180 ms pop.
    m_clock->setMillis(500);
    EXPECT_EQ(opaque(frame(arena, 400, 150)), rgb(Color::green));
    EXPECT_NE(opaque(frame(arena, 376, 150)), rgb(Color::green)) << "and shrinks to its size in 180 ms";
    EXPECT_FALSE(arena.failedUntilLogout);
}

namespace {

// The whole 1920 x 1080 frame of a match with side panels.
class ArenaFullFrameTest : public ArenaDrawTest
{
protected:
    ArenaFullFrameTest() : ArenaDrawTest(1920, 1080) {}

    void SetUp() override
    {
        ArenaDrawTest::SetUp();
        loadWorld();
        picture("panel.png", 30, 30, Color::blue);
        picture("count-3.png", 40, 40, Color::green);
        picture("overhead-shield.png", 8, 8, Color(255, 0, 255));
    }

    Pixel probe(int x, int y) const
    {
        const Pixel p = pixel(x, y);
        return {p[0], p[1], p[2], 255};
    }

    // How many pixels of the rectangle have that colour, read in one go.
    static int count(const Rect& rect, const Color& color)
    {
        std::vector<uint8> rgba(size_t(rect.width()) * rect.height() * 4);
        glReadPixels(rect.left(), 1080 - 1 - rect.bottom(), rect.width(), rect.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        int found = 0;
        for(size_t i = 0; i < rgba.size(); i += 4)
            found += rgba[i] == color.r() && rgba[i + 1] == color.g() && rgba[i + 2] == color.b();
        return found;
    }
};

} // namespace

TEST_F(ArenaFullFrameTest, SidePanelsCardsTheCountdownPopAndTheOverheadMarks)
{
    ArenaClient& arena = startArena();
    arena.inMatch = true;
    pushLocalSnapshot(arena, true, 1000 * 32 + 16, 1000 * 32 + 16, 1000);
    ArenaNet::MatchPlayer local;
    local.slot = 1;
    local.alive = true;
    local.hp = 3;
    local.effects = 1;
    ArenaNet::MatchPlayer opponent;
    opponent.slot = 2;
    opponent.alive = true;
    opponent.hp = 2;
    arena.lastMatchState.players = {local, opponent};
    // Exactly 3000 ms before the phase ends, the moment at which the 3 appears at its largest.
    m_clock->setMillis(200);
    arena.phase = 1;
    arena.phaseUntilMs = 3200;

    g_painter->clear(Color::black);
    arena.render();
    glFinish();
    ASSERT_FALSE(arena.failedUntilLogout);
    EXPECT_EQ(arenaLayout().view, Rect(352, 60, 1216, 960));
    ASSERT_TRUE(arenaLayout().sidePanels);
    EXPECT_EQ(probe(5, 5), Pixel({17, 16, 22, 255})) << "the backdrop";
    EXPECT_EQ(probe(10, 62), Pixel({0, 0, 255, 255})) << "the local card in the left panel";
    EXPECT_EQ(probe(1578, 62), Pixel({0, 0, 255, 255})) << "the opponent's card in the right panel";
    EXPECT_EQ(probe(344, 300), Pixel({0, 0, 255, 255})) << "the picture's frame";
    // The digit pops in 30 % larger: 52 pixels from (934, 264).
    EXPECT_EQ(probe(936, 266), Pixel({0, 255, 0, 255}));
    // Counting over the whole view checks that the mark is there without fixing its place.
    EXPECT_GT(count(arenaLayout().view, Color(255, 0, 255)), 0) << "the shield mark over the local player";

    // At its normal 40 pixels the digit starts at (940, 270), so (950, 280) stays green while
    // (936, 266) is uncovered.
    m_clock->setMillis(700);
    g_painter->clear(Color::black);
    arena.render();
    glFinish();
    EXPECT_EQ(probe(950, 280), Pixel({0, 255, 0, 255}));
    EXPECT_NE(probe(936, 266), Pixel({0, 255, 0, 255}));
}

TEST_F(ArenaFullFrameTest, APickUpOnTheActorsSpotLandsWhereTheViewDrawsTheActor)
{
    // SetUp() has already loaded a world; it is dropped so that the second load does not add to
    // it.
    g_things.terminate();
    g_map.clean();
    loadWorld(true);
    picture("icon-shield.png", 32, 32, Color::green);
    ArenaClient& arena = startArena();
    arena.inMatch = true;
    // The local player a quarter tile right and down of a tile's centre.
    const double x = 1000 * 32 + 24;
    const double y = 1000 * 32 + 20;
    pushLocalSnapshot(arena, true, x, y, 1000);
    ArenaNet::MatchPlayer local;
    local.slot = 1;
    local.alive = true;
    local.hp = 1;
    arena.lastMatchState.players = {local};
    m_clock->setMillis(200);

    // The centre of what is drawn in a colour inside the picture.
    const auto centre = [](const Color& color) {
        const Rect view = arenaLayout().view;
        std::vector<uint8> rgba(size_t(view.width()) * view.height() * 4);
        glReadPixels(view.left(), 1080 - 1 - view.bottom(), view.width(), view.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        double sx = 0, sy = 0;
        int n = 0;
        for(int row = 0; row < view.height(); ++row) {
            for(int col = 0; col < view.width(); ++col) {
                const uint8* p = &rgba[(size_t(row) * view.width() + col) * 4];
                if(p[0] == color.r() && p[1] == color.g() && p[2] == color.b()) {
                    sx += col;
                    sy += view.height() - 1 - row;
                    ++n;
                }
            }
        }
        return n ? PointF(static_cast<float>(view.left() + sx / n), static_cast<float>(view.top() + sy / n))
                 : PointF(-1, -1);
    };

    g_painter->clear(Color::black);
    arena.render();
    glFinish();
    ASSERT_FALSE(arena.failedUntilLogout);
    // Measured before the pick-up exists, since its pictures could cover part of the actor.
    const PointF actor = centre(Color::red);
    ASSERT_GT(actor.x, 0) << "the view drew no actor";

    // A pick-up at the player's point: its icon bobs (10 + bob) map units above the point.
    ArenaNet::Pickup pickup;
    pickup.id = 0;
    pickup.kind = 1;
    pickup.x = x;
    pickup.y = y;
    pickup.available = true;
    arena.lastMatchState.pickups = {pickup};
    // At 200 ms: 2 * sin(0.84) is about 1.49, rounded to 1, so the icon is expected 11 map units
    // above the point.
    const int bob = static_cast<int>(std::lroundf(static_cast<float>(2 * std::sin(200 * 0.0042))));
    g_painter->clear(Color::black);
    arena.render();
    glFinish();
    const PointF icon = centre(Color::green);
    const float s = arenaLayout().pixelScale;
    // pixelScale turns map units into screen pixels, so the tolerance is one and a half map units
    // at whatever size the view has.
    EXPECT_NEAR(icon.x, actor.x, s * 1.5f);
    EXPECT_NEAR(icon.y + (10 + bob) * s, actor.y, s * 1.5f);
}
