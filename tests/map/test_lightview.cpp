/*
 * Draws light over a white screen and reads pixels back, so that each grey value is the light that
 * fell there. Sources are added to a view, which computes radius and colour and, depending on the
 * blend mode, may merge them; draw() then combines them with the global light and darkens the
 * screen. The LightSources tests look only at the list of sources and run with one painter, while
 * the drawing tests run with each. The expected greys come from the falloff of the light texture,
 * which has a test of its own without a painter.
 */
#include <tests/graphics/gl/glfixture.h>

#include <client/map/lighttexture.h>
#include <client/map/lightview.h>
#include <framework/graphics/image.h>

namespace {

// Full white light: intensity 8 is where a source's radius and brightness stop growing, and 215 is
// the last colour of the cube.
const Light kWhite8{8, 215};

// The light view through each painter the driver has, over a screen filled white (the map).
class LightViewTest : public GlTest, public testing::WithParamInterface<Graphics::PainterEngine>
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip here leaves SetUp before the view exists. TearDown still runs and then only
        // resets an empty pointer.
        if(!g_graphics.isPainterEngineAvailable(GetParam()))
            GTEST_SKIP() << "the driver has no such painter";
        ASSERT_TRUE(g_graphics.selectPainterEngine(GetParam()));
        m_view = LightViewPtr(new LightView);
        m_view->resize(Size(kMap, kMap));
        g_painter->clear(Color::white);
    }
    void TearDown() override
    {
        // The view is released before the base fixture takes the graphics down.
        m_view = nullptr;
        GlTest::TearDown();
    }

    // Source and target are the same square, so one light map pixel covers one screen pixel.
    void drawOverMap() { m_view->draw(Rect(0, 0, kMap, kMap), Rect(0, 0, kMap, kMap)); }
    // Reads red alone, which is enough for white light. Coloured light is checked on the whole
    // pixel.
    int grey(int x, int y) const { return pixel(x, y)[0]; }

    static constexpr int kMap = 512;
    LightViewPtr m_view;
};

// Light arithmetic needs a light view, which needs graphics; one painter is enough.
using LightSources = LightViewTest;

} // namespace

TEST_P(LightSources, IntensityGivesRadiusAndBrightness)
{
    struct Case
    {
        Light light;
        float scale;
        int radius;
        Color color;
    };
    // The radius is 32 pixels per intensity step times the scale, with the intensity capped at 8:
    // 5 * 32 * 0.7 = 112, and 200 gives 256 like 8. Brightness is 0.5 plus a sixteenth per step,
    // so 5 gives 0.8125 and 4 gives 0.75. Colour 6 is one green step of 0.2, and 216 lies past the
    // cube and is black.
    const Case cases[] = {
        {{0, 215}, 1.0f, 0, Color(0.5f, 0.5f, 0.5f)},   {{200, 215}, 1.0f, 256, Color(1.0f, 1.0f, 1.0f)},
        {{8, 215}, 1.5f, 384, Color(1.0f, 1.0f, 1.0f)}, {{5, 215}, 0.7f, 112, Color(0.8125f, 0.8125f, 0.8125f)},
        {{8, 0}, 1.0f, 256, Color(0.0f, 0.0f, 0.0f)},   {{8, 216}, 1.0f, 256, Color(0.0f, 0.0f, 0.0f)},
        {{8, 180}, 1.0f, 256, Color(1.0f, 0.0f, 0.0f)}, {{4, 6}, 1.0f, 128, Color(0.0f, 0.75f * 0.2f, 0.0f)},
    };
    for(const Case& c : cases) {
        m_view->reset();
        m_view->addLightSource(Point(10, 20), c.scale, c.light);
        ASSERT_EQ(m_view->getLightSources().size(), 1u);
        const LightView::LightSource& source = m_view->getLightSources().front();
        EXPECT_EQ(source.radius, c.radius) << int(c.light.intensity) << " x " << c.scale;
        EXPECT_EQ(source.color.rgba(), c.color.rgba()) << int(c.light.intensity) << "/" << int(c.light.color);
        EXPECT_EQ(source.center, Point(10, 20));
    }
    EXPECT_EQ(lightCubeColor(215), Color(255, 255, 255));
    EXPECT_EQ(lightCubeColor(0), Color(0, 0, 0));
    EXPECT_EQ(lightCubeColor(216), Color(0, 0, 0));
    // The cube has six levels per channel, 51 apart, with blue changing fastest.
    EXPECT_EQ(lightCubeColor(1), Color(0, 0, 51));
}

TEST_P(LightSources, AdditiveModeMergesOnlyWithTheLastSource)
{
    EXPECT_EQ(m_view->getBlendMode(), LightView::AdditiveBlending);
    m_view->addLightSource(Point(5, 5), 1.0f, kWhite8);
    m_view->addLightSource(Point(5, 5), 1.0f, kWhite8);
    // Intensities 8 and 200 are the same light.
    m_view->addLightSource(Point(5, 5), 1.0f, Light{200, 215});
    EXPECT_EQ(m_view->getLightSources().size(), 1u);
    m_view->addLightSource(Point(6, 5), 1.0f, kWhite8);
    // This source equals the first one, but the one at (6, 5) now stands last and only that is
    // compared, so the list grows to 3.
    m_view->addLightSource(Point(5, 5), 1.0f, kWhite8);
    EXPECT_EQ(m_view->getLightSources().size(), 3u);
    // A different colour or radius is another source.
    m_view->addLightSource(Point(5, 5), 1.0f, Light{8, 214});
    m_view->addLightSource(Point(5, 5), 0.5f, Light{8, 214});
    EXPECT_EQ(m_view->getLightSources().size(), 5u);

    m_view->reset();
    m_view->setBlendMode(LightView::BrightestBlending);
    for(int i = 0; i < 3; ++i)
        m_view->addLightSource(Point(5, 5), 1.0f, kWhite8);
    // Outside additive mode equal sources are all kept.
    EXPECT_EQ(m_view->getLightSources().size(), 3u);
}

TEST(LightTexture, FadesFromTheCentre)
{
    const ImagePtr image = LightTexture::generateImage();
    ASSERT_EQ(image->getSize(), Size(512, 512));
    const auto at = [&](int x, int y) { return &image->getPixels()[(y * 512 + x) * 4]; };
    // With d the distance from the centre, the value is int(((256 - d) / 231)^2 * 255), held
    // between 0 and 255. For d = 156 that is 47, for d = 231 it is 2. The corner is farther out
    // than 256 and must stay 0 instead of rising again through the square.
    const std::tuple<int, int, int> cases[] = {{256, 256, 255}, {256, 100, 47}, {100, 256, 47},
                                               {256, 0, 0},     {0, 0, 0},      {256 + 231, 256, 2}};
    for(const auto& [x, y, value] : cases) {
        EXPECT_EQ(at(x, y)[0], value) << x << "," << y;
        EXPECT_EQ(at(x, y)[1], value);
        EXPECT_EQ(at(x, y)[2], value);
        EXPECT_EQ(at(x, y)[3], 255);
    }
}

TEST_P(LightViewTest, LightTextureIsDrawnOneToOne)
{
    // Radius 256 makes the disc as large as the 512 pixel texture, so the greys match those of the
    // generated image.
    m_view->addLightSource(Point(256, 256), 1.0f, kWhite8);
    drawOverMap();
    EXPECT_NEAR(grey(256, 256), 255, 1);
    EXPECT_NEAR(grey(256, 100), 47, 1);
    EXPECT_NEAR(grey(100, 256), 47, 1);
    EXPECT_EQ(grey(256, 0), 0);
    // Outside the light map the screen is untouched.
    EXPECT_EQ(grey(600, 256), 255);
}

TEST_P(LightViewTest, GlobalLightAndOneSource)
{
    m_view->setGlobalLight(Light{0, 215});
    // Intensity 5 gives radius 160 and brightness 0.8125, hence 0.8125 * 255 = 207 in the centre
    // and nothing at 161 pixels, as the global light is off.
    m_view->addLightSource(Point(256, 256), 1.0f, Light{5, 215});
    drawOverMap();
    EXPECT_NEAR(grey(256, 256), 207, 3);
    for(const Point p : {Point(256 + 161, 256), Point(256, 256 - 161), Point(30, 30), Point(500, 500)})
        EXPECT_EQ(grey(p.x, p.y), 0) << p.x << "," << p.y;
    EXPECT_THAT(pixel(256, 256), NearRgb(Pixel({207, 207, 207, 0}), 3));
}

TEST_P(LightViewTest, FullGlobalLightLeavesTheMapAsItIs)
{
    // Global light counts intensity up to 255, not up to 8 as a source does.
    m_view->setGlobalLight(Light{255, 215});
    drawOverMap();
    for(const Point p : {Point(0, 0), Point(256, 256), Point(511, 511)})
        EXPECT_THAT(pixel(p.x, p.y), NearRgb(rgba(Color::white), 0)) << p.x << "," << p.y;
    // Half of a red global light.
    g_painter->clear(Color::white);
    m_view->setGlobalLight(Light{128, 180});
    drawOverMap();
    EXPECT_THAT(pixel(100, 100), NearRgb(Pixel({128, 0, 0, 0}), 1));
}

TEST_P(LightViewTest, OverlapSumsInAdditiveModeAndKeepsTheBrighterInMaximumMode)
{
    // Two discs of radius 128 whose centres are 100 apart: at the midpoint the bright one gives
    // int(((256 - 100) / 231)^2 * 255) = 116, the dim one (intensity 4) three quarters of that.
    const auto drawPair = [&](int mode) {
        // The view darkens what is on the screen, so each drawing needs a white one again.
        g_painter->clear(Color::white);
        m_view->reset();
        m_view->setBlendMode(mode);
        m_view->addLightSource(Point(206, 256), 0.5f, kWhite8);
        m_view->addLightSource(Point(306, 256), 1.0f, Light{4, 215});
        drawOverMap();
    };
    drawPair(LightView::AdditiveBlending);
    EXPECT_NEAR(grey(256, 256), 116 + 87, 3);
    // The dim disc adds about 11 here, but the bright centre is already at 255 and the sum stops
    // there.
    EXPECT_NEAR(grey(206, 256), 255, 1);
    // The dim centre (191) and the bright disc 100 pixels out (15).
    EXPECT_NEAR(grey(306, 256), 191 + 15, 3);
    drawPair(LightView::BrightestBlending);
    EXPECT_NEAR(grey(256, 256), 116, 2);
    EXPECT_NEAR(grey(206, 256), 255, 1);
    EXPECT_NEAR(grey(306, 256), 191, 2);
}

TEST_P(LightViewTest, SourceRectangleAndSubpixelShift)
{
    m_view->addLightSource(Point(256, 256), 0.25f, kWhite8); // radius 64
    // The top right quarter of the light map, doubled onto the screen: the disc's centre lands
    // at the bottom left corner.
    m_view->draw(Rect(0, 0, 512, 512), Rect(256, 0, 256, 256));
    EXPECT_NEAR(grey(0, 510), 255, 2);
    // 64 screen pixels are 32 light map pixels, half the radius: ((256 - 128) / 231)^2 * 255 = 78.
    // The falloff is steep here, so the tolerance is wide.
    EXPECT_NEAR(grey(64, 510), 78, 10);
    EXPECT_EQ(grey(256, 510), 0);
    EXPECT_EQ(grey(0, 0), 0);

    // A small disc (radius 32) centred between pixels 255 and 256, where its light falls
    // steeply; sampled half a pixel further right, the disc moves left.
    const auto leftLessRight = [&](const PointF& subpixel) {
        g_painter->clear(Color::white);
        m_view->reset();
        m_view->addLightSource(Point(256, 256), 0.125f, kWhite8);
        m_view->draw(Rect(0, 0, 512, 512), Rect(0, 0, 512, 512), subpixel);
        // The shift is sideways only, so the points above and below the centre must stay equal.
        EXPECT_NEAR(grey(256, 255 - 16), grey(256, 256 + 16), 1);
        return grey(255 - 16, 256) - grey(256 + 16, 256);
    };
    EXPECT_NEAR(leftLessRight(PointF(0, 0)), 0, 1);
    // Half a pixel is 4 texels of the light texture at this radius, which makes the two sides
    // differ by about 9. The bound of 4 leaves room for rounding.
    EXPECT_GE(leftLessRight(PointF(0.5f, 0)), 4);
    EXPECT_LE(leftLessRight(PointF(-0.5f, 0)), -4);
}

INSTANTIATE_TEST_SUITE_P(Painters, LightViewTest,
                         testing::Values(Graphics::PainterEngineOpenGL1, Graphics::PainterEngineOpenGL2));
// The alias shares the fixture class, but GoogleTest goes by the suite's name, so LightSources
// needs its own instantiation.
INSTANTIATE_TEST_SUITE_P(Painters, LightSources, testing::Values(Graphics::PainterEngineOpenGL1));
