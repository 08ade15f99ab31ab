#include <tests/graphics/gl/glfixture.h>

#include "mapfixture.h"

#include <client/map/lightview.h>
#include <framework/graphics/painter.h>

using namespace test;

namespace {

// A thing that paints its square in the painter's colour, so the tile's tints reach pixels.
class SquareThing : public TestThing
{
public:
    SquareThing(uint16 look) : TestThing("square", look) {}
    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView) override
    {
        const int size = static_cast<int>(32 * scaleFactor);
        g_painter->drawFilledRect(Rect(dest.x, dest.y, size, size));
    }
};

class TileGlTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.setWriteDir(m_dir.dir()));
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
        setUpMapWorld(m_dir);
    }
    void TearDown() override
    {
        tearDownMapWorld();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
        GlTest::TearDown();
    }

    TempDir m_dir;
};

} // namespace

// A selected tile paints its ground cyan at its point, and its translucent-light mark gives the
// light view a source at its centre.
TEST_F(TileGlTest, ASelectedTileIsDrawnAndReadBack)
{
    const TilePtr tile = g_map.getOrCreateTile(Position(100, 100, 8));
    tile->addThing(ThingPtr(new SquareThing(Ground)), -1);
    tile->select();
    tile->setFlag(TILESTATE_TRANSLUECENT_LIGHT);
    const LightViewPtr light(new LightView);
    light->resize(Size(kWidth, kHeight));

    g_painter->clear(Color::black);
    g_painter->setColor(Color::white);
    tile->draw(Point(64, 64), 1.0f, Qzc::DrawGround | Qzc::DrawItems, light.get());
    const Pixel inside = pixel(80, 80);
    EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(inside[2], 255);
    EXPECT_EQ(pixel(100, 100)[1], 0);
    ASSERT_EQ(light->getLightSources().size(), 1u);
    EXPECT_EQ(light->getLightSources().front().center, Point(80, 80));

    // Unselected, the ground keeps the painter's white.
    tile->unselect();
    g_painter->clear(Color::black);
    tile->draw(Point(64, 64), 1.0f, Qzc::DrawGround);
    EXPECT_EQ(pixel(80, 80)[0], 255);
}
