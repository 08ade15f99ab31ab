/*
 * Draws small hand-built maps through a MapView and reads pixels back to pin down what a frame
 * shows: floors, creature information, light, map shaders and texture sampling. The tests set the
 * scene and the view up, call draw(), and read pixel() or the hit boxes after that, since both
 * reflect the last frame drawn. With 32-pixel tiles the camera tile (100, 100) has its corner at
 * (224, 160), so the (240, 176) used in several tests is its middle. Tests that compile fragment
 * programs first select the OpenGL 2 painter.
 */
#include "mapviewgltest.h"

#include <client/objects/player.h>

#include <client/objects/thing.h>
#include <framework/graphics/paintershadersources.h>
#include <framework/graphics/shadermanager.h>
#include <framework/stdext/format.h>

using namespace test;

namespace {

// Notes, while the tile that holds it is drawn, which sampler unit 0 has.
class SamplerProbe : public Thing
{
public:
    bool isItem() override { return true; }
    ThingType* rawGetThingType() override { return g_things.getThingType(104, ThingCategoryItem).get(); }
    const ThingTypePtr& getThingType() override { return g_things.getThingType(104, ThingCategoryItem); }
    void draw(const Point&, float, bool, LightView*) override
    {
        // Stays 0, the GL name for no sampler, where sampler objects are not supported. Asking for
        // the binding there would raise a GL error and upset the glGetError check after the frame.
        GLint sampler = 0;
        if(GLEW_ARB_sampler_objects || GLEW_VERSION_3_3)
            glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        samplers.push_back(sampler);
        flags.push_back(MapView::isNearestSamplerBound());
    }

    // Both lists get one entry per draw call, so equal indices belong together.
    std::vector<GLint> samplers;
    std::vector<bool> flags;
};

} // namespace

TEST_F(MapViewGlTest, TheCameraGroundFillsTheCentreTileAndAFloorAboveShowsOneTileUpLeft)
{
    fill(kGreyGround, 7);
    // A floor above is shifted one tile per level, so (103, 102, 6) covers the place of (102, 101,
    // 7), whose corner is at (288, 192).
    g_map.addThing(Item::create(kBlueGround), Position(103, 102, 6));
    draw();
    const Point centre = tileCorner(100, 100);
    EXPECT_EQ(centre, Point(224, 160));
    EXPECT_THAT(pixel(centre.x, centre.y), NearRgb(kGrey, 1));
    EXPECT_THAT(pixel(centre.x + 31, centre.y + 31), NearRgb(kGrey, 1));
    const Point above = tileCorner(102, 101);
    EXPECT_THAT(pixel(above.x + 1, above.y + 1), NearRgb(kBlue, 1));
    EXPECT_THAT(pixel(above.x + 30, above.y + 30), NearRgb(kBlue, 1));
    // 33 pixels in is already tile (103, 102), whose x and y the blue ground shares; it must stay
    // grey.
    EXPECT_THAT(pixel(above.x + 33, above.y + 33), NearRgb(kGrey, 1));

    // Without a camera the frame buffer is cleared and shows nothing.
    view().setCameraPosition(Position());
    draw();
    EXPECT_THAT(pixel(centre.x + 16, centre.y + 16), NearRgb(Pixel{0, 0, 0, 255}, 1));
    // A destination without area draws nothing.
    g_painter->clear(Color::white);
    // The frame just before was black, hence the white clear: white has to survive this call.
    view().draw(Rect(0, 0, 0, 352));
    EXPECT_THAT(pixel(10, 10), NearRgb(Pixel{255, 255, 255, 255}, 1));
}

TEST_F(MapViewGlTest, CreaturesAndTheirNamesShowInNearViewOnly)
{
    fill(kGreyGround, 7);
    const MonsterPtr creature = monster(7, Position(101, 100, 7));
    view().setDrawHealthBars(false);
    const Point corner = tileCorner(101, 100);
    const Rect nameArea(corner.x - 24, corner.y - 30, 80, 28);
    // Health bars are off, so a pixel over the creature that is neither ground grey, creature red
    // nor black is taken as part of the name.
    const auto isName = [](const Pixel& p) { return !near(p, kGrey) && !near(p, kRed) && (p[0] | p[1] | p[2]) != 0; };

    draw();
    EXPECT_THAT(pixel(corner.x + 16, corner.y + 16), NearRgb(kRed, 1));
    EXPECT_GT(countPixels(nameArea, isName), 0);
    ASSERT_EQ(view().getCreatureHitBoxes().size(), 1u);
    // The box stands where the information point puts it, two pixels over the tile.
    EXPECT_EQ(view().getCreatureHitBoxes()[0].rect, Rect(corner - Point(0, 2), Size(32, 32)));
    EXPECT_EQ(view().getCreatureAt(corner + Point(5, 5), false), creature);
    // The box spans x 256 to 287; 40 pixels in is x 296, past its right edge.
    EXPECT_EQ(view().getCreatureAt(corner + Point(40, 5), false), nullptr);

    // A creature made again under the same id is not the one the hit box was drawn for.
    g_map.removeThing(creature);
    const MonsterPtr again = monster(7, Position(101, 100, 7));
    // Id and place both match the old box, yet the lookup must fail until the next draw builds a
    // box for the new object.
    EXPECT_EQ(view().getCreatureAt(corner + Point(5, 5), false), nullptr);
    draw();
    EXPECT_EQ(view().getCreatureAt(corner + Point(5, 5), false), again);

    // The creature stays on the map, so grey at its middle shows that these modes skip the
    // creature itself along with its name and hit box.
    for(MapView::ViewMode mode : {MapView::MidView, MapView::FarView, MapView::HugeView}) {
        SCOPED_TRACE(mode);
        view().setViewMode(mode);
        draw();
        EXPECT_THAT(pixel(corner.x + 16, corner.y + 16), NearRgb(kGrey, 1));
        EXPECT_EQ(countPixels(nameArea, isName), 0);
        EXPECT_TRUE(view().getCreatureHitBoxes().empty());
    }
}

TEST_F(MapViewGlTest, TheInvisibleLookHidesTheInformationOfAMonsterButNotOfAPlayer)
{
    fill(kGreyGround, 7);
    view().setDrawHealthBars(false);
    const Point corner = tileCorner(101, 100);
    const Rect nameArea(corner.x - 24, corner.y - 30, 80, 28);
    const auto isName = [](const Pixel& p) { return !near(p, kGrey) && !near(p, kRed) && (p[0] | p[1] | p[2]) != 0; };
    Outfit invisible;
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxId(13);

    const MonsterPtr creature = monster(7, Position(101, 100, 7));
    creature->setOutfit(invisible);
    ASSERT_TRUE(creature->isInvisible());
    draw();
    EXPECT_EQ(countPixels(nameArea, isName), 0);
    EXPECT_TRUE(view().getCreatureHitBoxes().empty());
    // The monster has to go before the player takes the same tile, or the name pixels and the
    // single hit box could not be credited to the player.
    g_map.removeThing(creature);

    const PlayerPtr player(new Player);
    player->setId(8);
    player->setName("abc");
    player->setHealthPercent(100);
    player->setOutfit(invisible);
    g_map.addCreature(player);
    g_map.addThing(player, Position(101, 100, 7));
    draw();
    EXPECT_GT(countPixels(nameArea, isName), 0);
    EXPECT_EQ(view().getCreatureHitBoxes().size(), 1u);
}

TEST_F(MapViewGlTest, LightsUndergroundAndTheMinimumAmbientLight)
{
    // White ground makes a pixel's value the light itself: full light reads 255 and half light
    // about 127.
    fill(kWhiteGround, 8);
    view().setCameraPosition(Position(100, 100, 8));
    view().setDrawLights(true);
    ASSERT_TRUE(view().isDrawingLights());
    const ItemPtr lamp = Item::create(kLamp);
    g_map.addThing(lamp, Position(100, 100, 8));
    draw();
    // Under ground the global light is dark; the lamp lights its surroundings.
    EXPECT_LT(pixel(5, 5)[0], 10);
    EXPECT_GT(pixel(240, 176)[0], 100);

    // With the lamp gone, corner and centre must match, because the minimum applies to the whole
    // view: 255 * 0.5 is about 127.
    g_map.removeThing(lamp);
    view().setMinimumAmbientLight(0.5f);
    draw();
    EXPECT_THAT(pixel(5, 5), NearRgb(Pixel{127, 127, 127, 255}, 2));
    EXPECT_THAT(pixel(240, 176), NearRgb(Pixel{127, 127, 127, 255}, 2));

    view().setDrawLights(false);
    EXPECT_EQ(view().getLightView(), nullptr);
    draw();
    EXPECT_THAT(pixel(5, 5), NearRgb(Pixel{255, 255, 255, 255}, 1));
}

TEST_F(MapViewGlTest, TheMapShaderFadesOutThenIn)
{
    ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL2));
    // Red shows the opacity under the old program, blue under the new one.
    const auto program = [](const std::string& name, const char* pixel) {
        // The snippet supplies calculatePixel for the prepended source, so the colour is the given
        // expression and the map's own picture plays no part.
        return g_shaders.createFragmentShaderFromCode(name, std::string(PainterShaderSources::fragmentMainSource) +
                                                                "lowp vec4 calculatePixel() { return " + pixel +
                                                                "; }\n");
    };
    const PainterShaderProgramPtr oldShader = program("old", "vec4(u_Opacity, 0.0, 0.0, 1.0)");
    const PainterShaderProgramPtr newShader = program("new", "vec4(0.0, 0.0, u_Opacity, 1.0)");
    ASSERT_TRUE(oldShader && newShader);

    struct Case
    {
        float fadeIn;
        float fadeOut;
        std::vector<std::pair<int, int>> redBlue; // at 0, 0.5, 1, 2 and 3 s
    };
    // With a 1 s fade out, red at half a second is 1 - 0.5 / 1, or 128. The fade in is timed from
    // the first draw after the fade out has run its course, here the one at 2 s, so 3 s gives (3 -
    // 2) / 2, again 128, in blue. With no fade out blue starts at once: 0.5 / 2 gives 64, and it
    // holds at 255 from 2 s on.
    const std::vector<Case> cases = {
        {2, 1, {{255, 0}, {128, 0}, {0, 0}, {0, 0}, {0, 128}}},
        {2, 0, {{0, 0}, {0, 64}, {0, 128}, {0, 255}, {0, 255}}},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fadeOut));
        resetView();
        view().setMapShader(oldShader, 0, 0);
        ASSERT_EQ(view().getMapShader(), oldShader);
        view().setMapShader(newShader, c.fadeIn, c.fadeOut);
        // The switch under way is not started again.
        view().setMapShader(newShader, 5, 5);
        // Had the repeated call restarted the switch with 5 s, red at half a second would be 230
        // instead of 128.
        const int times[] = {0, 500, 1000, 2000, 3000};
        for(size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(times[i]);
            // The clock moves by steps, so the difference to the previous time is added: 0, 500,
            // 500, 1000, 1000. The draw at each time matters too, as it carries the switch
            // forward.
            m_clock.advance(times[i] - (i == 0 ? 0 : times[i - 1]));
            draw();
            const Pixel p = pixel(240, 176);
            EXPECT_NEAR(p[0], c.redBlue[i].first, 2);
            EXPECT_NEAR(p[2], c.redBlue[i].second, 2);
        }
    }
}

TEST_F(MapViewGlTest, TheNearestSamplerIsBoundOnlyForSmoothFollowingAboveTileSize32)
{
    fill(kGreyGround, 7);
    // The arena's layer, as its hook sees the calls.
    MapView::setOverheadLayer([](int cameraX, int cameraY, int offsetX, int offsetY, float scale) {
        CallLog::record(
            stdext::format("arena.drawOverheadLayer %d %d %d %d %g", cameraX, cameraY, offsetX, offsetY, scale));
    });
    const MonsterPtr followed = monster(9, kCamera);
    struct Case
    {
        int tileScale;
        bool freeMotion;
        bool bound;
        std::string overhead;
    };
    // Under the nosampler profile even the first case must do without a sampler, and the binding
    // query further down is left out.
    const bool samplers = glProfile() != "nosampler";
    // The offsets are 8 and 6 tiles in pixels: 8 * 64 = 512 and 6 * 64 = 384 at tile scale 2, and
    // half of that at scale 1. Without free motion the overhead hook is not called.
    const std::vector<Case> cases = {
        {2, true, samplers, "arena.drawOverheadLayer 100 100 512 384 2"},
        {1, true, false, "arena.drawOverheadLayer 100 100 256 192 1"},
        {2, false, false, ""},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tileScale) + (c.freeMotion ? " free" : ""));
        // A new probe per case starts with empty lists, so back() below speaks for this case's
        // frame.
        const stdext::shared_object_ptr<SamplerProbe> probe(new SamplerProbe);
        g_map.addThing(probe, Position(101, 101, 7));
        resetView();
        view().setFixedTileScale(c.tileScale);
        if(c.freeMotion)
            followed->setFreeMotion(PointF(0, 0), false, 2);
        else
            followed->clearFreeMotion();
        view().followCreature(followed);
        // Drops calls logged during the set-up, so that the later take() returns just those of the
        // frame.
        CallLog::take();
        draw();
        ASSERT_FALSE(probe->samplers.empty());
        EXPECT_EQ(probe->samplers.back() != 0, c.bound);
        EXPECT_EQ(probe->flags.back(), c.bound);
        // The sampler has to be released within the frame, or later drawing through unit 0 would
        // still be filtered by it.
        EXPECT_FALSE(MapView::isNearestSamplerBound());
        GLint after = 0;
        if(samplers)
            glGetIntegerv(GL_SAMPLER_BINDING, &after);
        EXPECT_EQ(after, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<std::string> calls = CallLog::take();
        EXPECT_EQ(calls, c.overhead.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.overhead});
        g_map.removeThing(probe);
    }
}

TEST_F(MapViewGlTest, AMapShaderGetsTheViewsCentreAndZoom)
{
    ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL2));
    // Turns the uniforms into a colour that pixel() can read. Zoom is halved because a channel is
    // capped at 1: zoom 1 gives 0.5, or 128.
    write("shaders/probe.frag",
          std::string(PainterShaderSources::fragmentMainSource) +
              "uniform vec2 u_MapCenterCoord;\nuniform vec2 u_MapGlobalCoord;\n"
              "uniform float u_MapZoom;\nlowp vec4 calculatePixel() {\n"
              "  return vec4(u_MapZoom * 0.5, u_MapCenterCoord.x, u_MapCenterCoord.y, 1.0);\n}\n");
    // The path is given without the .frag ending, and the file must have been written before this
    // call.
    const PainterShaderProgramPtr probe = g_shaders.createMapShader("probe", "/shaders/probe");
    ASSERT_TRUE(probe);
    fill(kGreyGround, 7);
    view().setMapShader(probe, 0, 0);
    // Expected are 271 / 576, or 120, in green and 1 - 207 / 448, or 137, in blue.
    draw();
    // Zoom 1; the source's centre (271, 207) of the 576 x 448 frame buffer, y from the bottom.
    EXPECT_THAT(
        pixel(240, 176),
        NearRgb((Pixel{128, uint8(271.0f / 576 * 255 + 0.5f), uint8((1 - 207.0f / 448) * 255 + 0.5f), 255}), 2));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MapViewGlTest, TheDefaultMapShaderDrawsTheFrameBufferAsItIs)
{
    ASSERT_TRUE(g_graphics.selectPainterEngine(Graphics::PainterEngineOpenGL2));
    // Creates the default map shader, which the view must take up without a setMapShader call.
    g_shaders.init();
    ASSERT_TRUE(g_shaders.getDefaultMapShader());
    fill(kGreyGround, 7);
    EXPECT_EQ(view().getMapShader(), g_shaders.getDefaultMapShader());
    // Errors left by the set-up are not the frame's.
    while(glGetError() != GL_NO_ERROR)
        continue;
    draw();
    EXPECT_THAT(pixel(240, 176), NearRgb(kGrey, 1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Undoes the init above, so that the default map shader does not outlast this test.
    g_shaders.terminate();
}
