/*
 * Draws creatures and outfits and compares the painter calls, the light sources or, in the last
 * test, the pixels with values worked out by hand. Each test builds a creature from one of the
 * fixture's appearances, sets its state and draws it, while a DrawRecorder notes the calls as text
 * such as "drawTexturedRect left,top,right,bottom" with inclusive edges. Its take() hands over the
 * lines since the previous take(), filtered by the names given, and drops the others, so a second
 * take() cannot recover what the first left out. Tests that depend on time move the fixture's
 * clock before they draw.
 */
#include "creaturedrawfixture.h"

#include <client/map/lightview.h>
#include <client/map/map.h>
#include <client/objects/monster.h>
#include <client/objects/player.h>
#include <framework/graphics/framebuffer.h>
#include <framework/graphics/framebuffermanager.h>

using test::colorLine;
using test::CreatureDrawTest;
using test::DrawRecorder;

namespace {

TEST_F(CreatureDrawTest, SquaresScaleWithTheMap)
{
    const CreaturePtr monster = creature<Monster>(kPlain);
    monster->addTimedSquare(180);
    monster->showStaticSquare(Color::red);
    DrawRecorder recorder;
    // A 32 pixel tile at 100 ends at 100 + 32 * scale - 1, so at scale 2 the static square spans
    // 100 to 163. The timed square lies 2 * scale pixels inside it on each side, 104 to 159, and
    // the line width is 2 * scale as well.
    const std::pair<float, std::vector<std::string>> cases[] = {
        {1.0f, {"drawBoundingRect 102,102,129,129 2", "drawBoundingRect 100,100,131,131 2"}},
        {2.0f, {"drawBoundingRect 104,104,159,159 4", "drawBoundingRect 100,100,163,163 4"}},
        {0.5f, {"drawBoundingRect 101,101,114,114 1", "drawBoundingRect 100,100,115,115 1"}},
    };
    for(const auto& [scale, squares] : cases) {
        monster->draw(Point(100, 100), scale, true);
        EXPECT_EQ(recorder.take({"drawBoundingRect"}), squares) << scale;
    }
    monster->draw(Point(100, 100), 1.0f, true);
    // Colours and rectangles are taken together to pin their order. Each square sets its colour,
    // draws and puts white back, so that red cannot tint whatever is drawn next.
    EXPECT_EQ(
        recorder.take({"setColor", "drawBoundingRect"}),
        (std::vector<std::string>{colorLine(monster->getTimedSquareColor()), "drawBoundingRect 102,102,129,129 2",
                                  colorLine(Color::white), colorLine(Color::red), "drawBoundingRect 100,100,131,131 2",
                                  colorLine(Color::white), colorLine(Color::white), colorLine(Color::white)}));

    // Without animation: no squares and no offsets.
    monster->draw(Point(100, 100), 1.0f, false);
    // Both squares are still set on the monster here, so their absence comes from the last
    // argument alone.
    EXPECT_EQ(recorder.take({"drawBoundingRect", "drawTexturedRect"}),
              (std::vector<std::string>{"drawTexturedRect 100,100,131,131"}));
}

TEST_F(CreatureDrawTest, AnInvisibleCreatureIsDrawnOnlyWhenItIsAPlayer)
{
    // Both creatures wear this same outfit, which leaves their class as the only reason for
    // different results.
    Outfit invisible;
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxId(kInvisible);
    const CreaturePtr monster = creature<Monster>(kPlain);
    monster->setOutfit(invisible);
    const CreaturePtr player = creature<Player>(kPlain);
    player->setOutfit(invisible);
    DrawRecorder recorder;
    monster->draw(Point(100, 100), 1.0f, true);
    // Without names take() returns every recorded line, so the monster must cause no recorded call
    // at all, not merely no textured rectangle.
    EXPECT_TRUE(recorder.take().empty());
    // An effect outfit sits at its displacement of (8, 8).
    player->draw(Point(100, 100), 1.0f, true);
    EXPECT_EQ(recorder.take({"drawTexturedRect"}), (std::vector<std::string>{"drawTexturedRect 92,92,123,123"}));
}

TEST_F(CreatureDrawTest, ATwoLayerOutfitDrawsTheBaseAndFourTintedMasks)
{
    const CreaturePtr player = creature<Player>(kTemplate);
    // This is a copy, so the colours reach the player only through setOutfit. Four different
    // values make a mask drawn in the wrong colour visible.
    Outfit outfit = player->getOutfit();
    outfit.setHead(10);
    outfit.setBody(20);
    outfit.setLegs(30);
    outfit.setFeet(40);
    player->setOutfit(outfit);
    DrawRecorder recorder;
    player->draw(Point(100, 100), 1.0f, false);
    // The white base fills all 32 pixels, then mode 1 is set once for the four masks. Each mask
    // covers one 16 pixel quadrant: head top left, body top right, legs bottom left, feet bottom
    // right. Mode 0 and white must come back at the end, or later drawing would be blended and
    // tinted too.
    EXPECT_EQ(recorder.take({"setColor", "drawTexturedRect", "mode"}),
              (std::vector<std::string>{colorLine(Color::white), "drawTexturedRect 100,100,131,131", "mode 1",
                                        colorLine(outfit.getHeadColor()), "drawTexturedRect 100,100,115,115",
                                        colorLine(outfit.getBodyColor()), "drawTexturedRect 116,100,131,115",
                                        colorLine(outfit.getLegsColor()), "drawTexturedRect 100,116,115,131",
                                        colorLine(outfit.getFeetColor()), "drawTexturedRect 116,116,131,131",
                                        colorLine(Color::white), "mode 0", colorLine(Color::white)}));
    EXPECT_EQ(recorder.getCompositionMode(), Painter::CompositionNormal);

    const CreaturePtr plain = creature<Player>(kPlain);
    plain->draw(Point(100, 100), 1.0f, false);
    // An outfit with one layer leaves the composition mode alone, hence no mode lines.
    EXPECT_EQ(recorder.take({"drawTexturedRect", "mode"}),
              (std::vector<std::string>{"drawTexturedRect 100,100,131,131"}));
}

TEST_F(CreatureDrawTest, MountAndAddonsChooseThePatterns)
{
    // Each pattern (x, y, z) of the rider is a dot at column 4 y + x and row z of its frame.
    struct Case
    {
        const char* name;
        int mount;
        // A bit mask: 1 is the first addon, 2 the second and 3 both.
        int addons;
        Qzc::Direction direction;
        // In drawing order: the mount if there is one, the rider, then each worn addon.
        std::vector<std::string> rects;
    };
    // In the first case the mount starts 16 pixels up and left of 200, at 184, and the rider's
    // frame 8 pixels, at 192. North-east uses x = 1 and riding z = 1, so y = 0, 1, 2 put the dots
    // in columns 193, 197 and 201 of row 193. On foot z is 0: south-west uses x = 3, and the
    // second addon alone gives y = 0 and 2, columns 203 and 211 of row 200.
    const Case cases[] = {
        {"mounted, both addons, facing north-east",
         kMount,
         3,
         Qzc::NorthEast,
         {"drawTexturedRect 184,184,215,215", "drawTexturedRect 193,193,193,193", "drawTexturedRect 197,193,197,193",
          "drawTexturedRect 201,193,201,193"}},
        {"second addon, facing south-west",
         0,
         2,
         Qzc::SouthWest,
         {"drawTexturedRect 203,200,203,200", "drawTexturedRect 211,200,211,200"}},
        {"no addons, facing south", 0, 0, Qzc::South, {"drawTexturedRect 202,200,202,200"}},
    };
    DrawRecorder recorder;
    for(const Case& c : cases) {
        const CreaturePtr player = creature<Player>(kPatterned);
        Outfit outfit = player->getOutfit();
        outfit.setMount(c.mount);
        outfit.setAddons(c.addons);
        player->setOutfit(outfit);
        player->setDirection(c.direction);
        player->draw(Point(200, 200), 1.0f, false);
        EXPECT_EQ(recorder.take({"drawTexturedRect"}), c.rects) << c.name;
    }
}

TEST_F(CreatureDrawTest, AlwaysAnimatedOutfitsCycleWithTheClockWhenIdleIsAnimated)
{
    const CreaturePtr player = creature<Player>(kAnimated);
    DrawRecorder recorder;
    // Two phases of 500 ms each; the clock stands at 100000.
    const std::pair<int, bool> cases[] = {{0, true}, {499, true}, {500, true}, {999, true}, {1500, false}};
    const std::string phase0 = "drawTexturedRect 100,100,100,100", phase1 = "drawTexturedRect 101,100,101,100";
    int now = 0;
    for(const auto& [at, animate] : cases) {
        // The cases hold times since the start but the clock takes a difference, so they must be
        // listed in ascending order.
        m_clock.advance(at - now);
        now = at;
        player->draw(Point(100, 100), 1.0f, animate);
        // The starting time is a multiple of the 1000 ms cycle, so the offset alone tells the
        // phase: 499 is in the first, 500 in the second. At 1500 the clock is in the second phase
        // again, yet without animation the first is drawn.
        const bool second = animate && at % 1000 >= 500;
        EXPECT_EQ(recorder.take({"drawTexturedRect"}), std::vector<std::string>{second ? phase1 : phase0}) << at;
    }

    // Without phases there is nothing to cycle through (and nothing to draw).
    const CreaturePtr still = creature<Player>(kNoPhases);
    // Proves that the outfit kept its id, so the empty result below is not due to a lost
    // appearance.
    ASSERT_EQ(still->getOutfit().getId(), kNoPhases);
    still->draw(Point(100, 100), 1.0f, true);
    EXPECT_TRUE(recorder.take({"drawTexturedRect"}).empty());
}

TEST_F(CreatureDrawTest, JumpLiftsTheOutfit)
{
    const CreaturePtr player = creature<Player>(kPlain);
    player->jump(20.0f, 400.0f);
    advanceAndPump(m_clock, 200);
    // Halfway through the 400 ms jump there must be a lift, otherwise the comparison below would
    // pass without testing one.
    ASSERT_NE(player->getJumpOffset().y, 0.0f);
    DrawRecorder recorder;
    player->draw(Point(100, 100), 2.0f, false);
    // The offset is scaled before it is rounded, and a positive one moves the sprite up or left.
    // An offset of 20 at scale 2 would give a top of 100 - 40 = 60 and, for 64 pixels, a bottom of
    // 123.
    const int left = 100 - static_cast<int>(std::round(player->getJumpOffset().x * 2.0f));
    const int top = 100 - static_cast<int>(std::round(player->getJumpOffset().y * 2.0f));
    EXPECT_EQ(recorder.take({"drawTexturedRect"}),
              (std::vector<std::string>{"drawTexturedRect " + std::to_string(left) + "," + std::to_string(top) + "," +
                                        std::to_string(left + 63) + "," + std::to_string(top + 63)}));
}

TEST_F(CreatureDrawTest, LightSitsAtTheTileCentreOfTheStep)
{
    struct Case
    {
        const char* name;
        CreaturePtr creature;
        Light worldLight;
        // Applied to local players only; the other creatures keep the position they were built
        // with.
        int floor;
        bool added;
        // This and the centre are not looked at when no light is to be added.
        Light expected;
        Point center;
    };
    // Nothing moves the clock after this call, so the step is still half done when the loop draws
    // the player.
    auto walking = [this] {
        const CreaturePtr player = creature<Player>(kLit);
        player->setLight({5, 100});
        player->setPosition(Position(100, 100, 7));
        player->walk(Position(100, 100, 7), Position(101, 100, 7));
        advanceAndPump(m_clock, 250); // half the step: 16 pixels behind
        return player;
    };
    auto withLight = [](CreaturePtr c, const Light& light) {
        c->setLight(light);
        return c;
    };
    // At scale 2 the tile centre is 100 + 16 * 2 = 132; the walker is 16 pixels behind, 32 when
    // scaled, which gives x 100. A local player without light gets intensity 3 in colour 215 when
    // the world's intensity is 63 but none at 64, while on floor 8 it gets it even at 200. Its own
    // brighter light keeps its intensity, but the colours 0 and 216 both become 215.
    const Case cases[] = {
        {"no light", creature<Monster>(kPlain), {0, 215}, 7, false, {}, {}},
        // The creature's own light, as the server tells it, wins over its appearance's.
        {"the appearance's light", creature<Monster>(kLit), {0, 215}, 7, false, {}, {}},
        {"the same light", withLight(creature<Monster>(kLit), {5, 100}), {0, 215}, 7, true, {5, 100}, {132, 132}},
        {"its own light", withLight(creature<Monster>(kLit), {7, 30}), {0, 215}, 7, true, {7, 30}, {132, 132}},
        {"walking", walking(), {0, 215}, 7, true, {5, 100}, {100, 132}},
        {"the player in the dark", creature<LocalPlayer>(kPlain), {63, 215}, 7, true, {3, 215}, {132, 132}},
        {"the player in daylight", creature<LocalPlayer>(kPlain), {64, 215}, 7, false, {}, {}},
        {"the player underground", creature<LocalPlayer>(kPlain), {200, 215}, 8, true, {3, 215}, {132, 132}},
        {"the player's own light",
         withLight(creature<LocalPlayer>(kPlain), {6, 0}),
         {10, 215},
         7,
         true,
         {6, 215},
         {132, 132}},
        {"the player's bright light",
         withLight(creature<LocalPlayer>(kPlain), {9, 216}),
         {10, 215},
         7,
         true,
         {9, 215},
         {132, 132}},
    };
    DrawRecorder recorder;
    for(const Case& c : cases) {
        g_map.setLight(c.worldLight);
        if(c.creature->isLocalPlayer())
            c.creature->setPosition(Position(100, 100, c.floor));
        LightView lights;
        c.creature->draw(Point(100, 100), 2.0f, true, &lights);
        if(!c.added) {
            EXPECT_TRUE(lights.getLightSources().empty()) << c.name;
            continue;
        }
        // Passing the expected light through addLightSource as well leaves the conversion to
        // LightView, so only the centre, scale and light chosen by the creature are under test.
        LightView expected;
        expected.addLightSource(c.center, 2.0f, c.expected);
        ASSERT_EQ(lights.getLightSources().size(), 1u) << c.name;
        EXPECT_EQ(lights.getLightSources()[0].center, expected.getLightSources()[0].center) << c.name;
        EXPECT_EQ(lights.getLightSources()[0].color, expected.getLightSources()[0].color) << c.name;
        EXPECT_EQ(lights.getLightSources()[0].radius, expected.getLightSources()[0].radius) << c.name;
    }
    // The map is global, so the world light must not stay at the last case's value for later
    // tests.
    g_map.setLight({0, 215});
    recorder.take();
}

TEST_F(CreatureDrawTest, FreeMotionMovesTheDrawingWholePixels)
{
    const CreaturePtr monster = creature<Monster>(kPlain);
    monster->setFreeMotion(PointF(3.3f, -2.6f), false, Qzc::South);
    DrawRecorder recorder;
    monster->draw(Point(100, 100), 2.0f, true);
    EXPECT_EQ(recorder.take({"pushTransformMatrix", "translate", "popTransformMatrix"}),
              (std::vector<std::string>{"pushTransformMatrix", "translate", "popTransformMatrix"}));
    // Each push needs its pop, or everything drawn afterwards would stay shifted.
    EXPECT_EQ(recorder.transformDepth(), 0);
    // The free motion is still set; drawing without animation ignores it.
    monster->draw(Point(100, 100), 2.0f, false);
    EXPECT_TRUE(recorder.take({"pushTransformMatrix"}).empty());
}

TEST_F(CreatureDrawTest, TheFootChangesOnlyAfterADrawnFrame)
{
    const CreaturePtr player = creature<Player>(kPlain); // steps of 500 ms, a foot every 166 ms
    DrawRecorder recorder;
    // Walks one step and returns the animation phases in order, noting a phase only when it
    // differs from the one before.
    auto walkAndWatch = [&](const Position& from, const Position& to, bool drawn) {
        player->setPosition(to);
        player->walk(from, to);
        std::vector<int> phases{player->getWalkAnimationPhase()};
        // 600 ticks of 1 ms run past the 500 ms step, so the final return to phase 0 is seen too.
        for(int t = 0; t < 600; ++t) {
            if(drawn)
                player->draw(Point(100, 100), 1.0f, true);
            advanceAndPump(m_clock, 1);
            if(phases.back() != player->getWalkAnimationPhase())
                phases.push_back(player->getWalkAnimationPhase());
        }
        recorder.take();
        return phases;
    };
    // Undrawn, the phase stays at 1 until the walk ends, and the foot counter stays at 0. Drawn,
    // the foot changes near 166, 332 and 498 ms, which gives 1, 2, 1, 2 before the final 0 and
    // leaves the counter at 3.
    EXPECT_EQ(walkAndWatch(Position(100, 100, 7), Position(101, 100, 7), false), (std::vector<int>{1, 0}));
    EXPECT_EQ(player->getFootStep(), 0);
    EXPECT_EQ(walkAndWatch(Position(101, 100, 7), Position(102, 100, 7), true), (std::vector<int>{1, 2, 1, 2, 0}));
    EXPECT_EQ(player->getFootStep(), 3);
}

TEST_F(CreatureDrawTest, OutfitInARectangleNeverDrawsBelow48Pixels)
{
    const CreaturePtr player = creature<Player>(kPlain); // 32 pixels exactly
    const bool buffered = g_graphics.canUseFBO();
    // Frame buffers are expected exactly when no GL profile is set; the same flag selects the
    // expected calls below.
    EXPECT_EQ(buffered, glProfile().empty());
    DrawRecorder recorder;
    struct Case
    {
        bool resize;
        // Side of the square canvas that is stretched over the 96 pixel target: 48 for this outfit
        // without resizing, its own 32 with it.
        int size;
        std::string direct;
    };
    // Drawn directly, the scale is 96 / 48 = 2 or 96 / 32 = 3, so the sprite covers 64 or 96
    // pixels. Both end at 94, hence the starts at 31 and -1.
    for(const Case& c :
        {Case{false, 48, "drawTexturedRect 31,31,94,94"}, Case{true, 32, "drawTexturedRect -1,-1,94,94"}}) {
        player->drawOutfit(Rect(0, 0, 96, 96), c.resize);
        const std::vector<std::string> drawn = recorder.take({"drawTexturedRect", "clear"});
        if(buffered) {
            // In the buffer the sprite sits in the bottom right corner: it starts at 48 - 32 = 16,
            // or at 0 when the canvas is no larger than the sprite. The buffer is then drawn over
            // the whole target.
            const int corner = c.size - 32;
            EXPECT_EQ(drawn, (std::vector<std::string>{"clear",
                                                       "drawTexturedRect " + std::to_string(corner) + "," +
                                                           std::to_string(corner) + "," + std::to_string(corner + 31) +
                                                           "," + std::to_string(corner + 31),
                                                       "drawTexturedRect 0,0,95,95"}))
                << c.resize;
            EXPECT_EQ(g_framebuffers.getTemporaryFrameBuffer()->getSize(), Size(c.size, c.size));
        } else {
            EXPECT_EQ(drawn, std::vector<std::string>{c.direct}) << c.resize;
        }
    }

    // Nothing to fit: a look without a picture.
    const CreaturePtr empty = creature<Player>(0);
    empty->drawOutfit(Rect(0, 0, 96, 96), true);
    EXPECT_TRUE(recorder.take({"drawTexturedRect", "clear"}).empty());
}

// The painter's own pixels: the template masks multiply the white base by the four colours.
TEST_F(CreatureDrawTest, MasksTintTheOutfitOnTheDriver)
{
    const CreaturePtr player = creature<Player>(kTemplate);
    Outfit outfit = player->getOutfit();
    outfit.setHead(0);
    outfit.setBody(94);
    outfit.setLegs(82);
    outfit.setFeet(114);
    player->setOutfit(outfit);
    int checked = 0;
    for(Graphics::PainterEngine engine : {Graphics::PainterEngineOpenGL1, Graphics::PainterEngineOpenGL2}) {
        // An engine that cannot be selected is passed over, and the test is skipped only if
        // neither can be.
        if(!g_graphics.selectPainterEngine(engine))
            continue;
        ++checked;
        // Wipes what the previous engine drew, which would otherwise satisfy the probes.
        g_painter->clear(Color::black);
        player->draw(Point(100, 100), 1.0f, false);
        // One point inside each 16 pixel quadrant, and one at x 140, beyond the sprite's last
        // column 131, that must stay black.
        const std::pair<Point, Color> probes[] = {{{104, 104}, outfit.getHeadColor()},
                                                  {{124, 104}, outfit.getBodyColor()},
                                                  {{104, 124}, outfit.getLegsColor()},
                                                  {{124, 124}, outfit.getFeetColor()},
                                                  {{140, 104}, Color::black}};
        for(const auto& [at, color] : probes)
            EXPECT_THAT(pixel(at.x, at.y), NearRgb(rgba(color), 2)) << engine << " at " << at.x << "," << at.y;
    }
    if(checked == 0)
        GTEST_SKIP() << "the driver offers neither painter";
}

} // namespace
