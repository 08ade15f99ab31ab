/*
 * Checks the vertex and texture coordinates that the buffers generate, and when a buffer is copied
 * to the graphics card. The geometry tests need no GL context: they compare raw floats, in order,
 * with lists worked out by hand or by rectVertices. The hardware tests draw through the painter
 * instead, and combine the count of glBufferData calls with pixels read back, so that both the
 * upload and its content are covered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painterogl1.h>
#include <tests/graphics/gl/glfixture.h>

namespace {

using testing::ElementsAreArray;

std::vector<float> floats(const VertexArray& array)
{
    // size() counts floats, two for each vertex, not vertices.
    return std::vector<float>(array.vertices(), array.vertices() + array.size());
}

// The six vertices that VertexArray::addRect makes of the corners, written out independently.
std::vector<float> rectVertices(float left, float top, float right, float bottom)
{
    // The corners are inclusive pixels, so the far edges lie one further: corners 0 and 9 span 0
    // to 10. The two triangles share the diagonal from top right to bottom left.
    return {left, top, right + 1, top, left, bottom + 1, left, bottom + 1, right + 1, top, right + 1, bottom + 1};
}

std::vector<float> concat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for(const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Rect takes x, y, width and height, or two inclusive corner points. A quad has four vertices
// instead of six, in strip order; the upside-down one begins with the bottom edge, here y = 6 for
// rows 3 to 5.
TEST(VertexArray, RectanglesCoverWholePixels)
{
    VertexArray array;
    array.addRect(Rect(0, 0, 1, 1));
    EXPECT_THAT(floats(array), ElementsAreArray({0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1}));

    array.clear();
    array.addQuad(Rect(Point(0, 0), Point(9, 9)));
    EXPECT_THAT(floats(array), ElementsAreArray({0, 0, 10, 0, 0, 10, 10, 10}));
    array.clear();
    array.addUpsideDownQuad(Rect(Point(2, 3), Point(4, 5)));
    EXPECT_THAT(floats(array), ElementsAreArray({2, 6, 5, 6, 2, 3, 5, 3}));
}

TEST(VertexArray, GrowsByDoublingAndKeepsItsCapacity)
{
    VertexArray array;
    EXPECT_EQ(array.capacity(), 64u);
    // 32 vertices fill the 64 floats exactly, which must not yet cause growth. The negated y
    // values would reveal swapped or lost coordinates after the move to larger storage.
    for(int i = 0; i < 32; ++i)
        array.addVertex(float(i), float(-i));
    EXPECT_EQ(array.capacity(), 64u);
    array.addVertex(32, -32); // the 65th float
    EXPECT_EQ(array.capacity(), 128u);
    EXPECT_EQ(array.vertexCount(), 33u);
    for(uint32 i = 0; i < 33; ++i) {
        EXPECT_EQ(array.vertices()[2 * i], float(i));
        EXPECT_EQ(array.vertices()[2 * i + 1], -float(i));
    }
    // Clearing drops the content but keeps the storage, so refilling up to 64 vertices needs no
    // new allocation.
    array.clear();
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.capacity(), 128u);
}

// Each side stops short of the corner where the next one starts, so no pixel is covered twice,
// which would show with a translucent colour. For the 10 x 10 rectangle at width 1 that makes four
// pieces of 9 pixels, the 36 of the border.
TEST(CoordsBuffer, BoundingRectIsFourPiecesLikeAPinwheel)
{
    CoordsBuffer buffer;
    buffer.addBoundingRect(Rect(Point(0, 0), Point(9, 9)), 1);
    EXPECT_THAT(floats(buffer.getVertexArray()),
                ElementsAreArray(concat({rectVertices(0, 0, 8, 0), rectVertices(9, 0, 9, 8), rectVertices(1, 9, 9, 9),
                                         rectVertices(0, 1, 0, 9)})));
    EXPECT_EQ(buffer.getTextureCoordCount(), 0u);

    buffer.clear();
    buffer.addBoundingRect(Rect(Point(10, 20), Point(29, 39)), 3);
    EXPECT_THAT(floats(buffer.getVertexArray()),
                ElementsAreArray(concat({rectVertices(10, 20, 26, 22), rectVertices(27, 20, 29, 36),
                                         rectVertices(13, 37, 29, 39), rectVertices(10, 23, 12, 39)})));
}

TEST(CoordsBuffer, RepeatedRectsTileAndCutTheLastRowAndColumn)
{
    // tiles and texture run in parallel, listed in the order of generation: left to right, then
    // row by row.
    struct Case
    {
        Rect dest;
        Rect src;
        std::vector<Rect> tiles;
        std::vector<Rect> texture;
    };
    // A cut tile takes an equally cut part of the source, so the picture is not squeezed: 25
    // across 10 gives widths 10, 10 and 5. An exact fit of 20 must not add a tile of zero width,
    // and an empty rectangle on either side yields nothing.
    const Case cases[] = {
        {Rect(0, 0, 25, 10),
         Rect(0, 0, 10, 10),
         {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(20, 0, 5, 10)},
         {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), Rect(0, 0, 5, 10)}},
        {Rect(0, 0, 20, 10),
         Rect(0, 0, 10, 10),
         {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10)},
         {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)}},
        {Rect(5, 7, 4, 5),
         Rect(2, 3, 3, 3),
         {Rect(5, 7, 3, 3), Rect(8, 7, 1, 3), Rect(5, 10, 3, 2), Rect(8, 10, 1, 2)},
         {Rect(2, 3, 3, 3), Rect(2, 3, 1, 3), Rect(2, 3, 3, 2), Rect(2, 3, 1, 2)}},
        {Rect(), Rect(0, 0, 10, 10), {}, {}},
        {Rect(0, 0, 10, 10), Rect(), {}, {}},
    };
    for(const Case& c : cases) {
        CoordsBuffer buffer;
        buffer.addRepeatedRects(c.dest, c.src);
        std::vector<float> vertices, texture;
        for(const Rect& r : c.tiles) {
            const auto v = rectVertices(r.left(), r.top(), r.right(), r.bottom());
            vertices.insert(vertices.end(), v.begin(), v.end());
        }
        for(const Rect& r : c.texture) {
            // Texture coordinates follow the same corner order and the same one-past-the-edge rule
            // as the vertices.
            const auto v = rectVertices(r.left(), r.top(), r.right(), r.bottom());
            texture.insert(texture.end(), v.begin(), v.end());
        }
        EXPECT_THAT(floats(buffer.getVertexArray()), ElementsAreArray(vertices))
            << c.dest.width() << "x" << c.dest.height();
        EXPECT_THAT(floats(buffer.getTextureCoordArray()), ElementsAreArray(texture));
    }
}

TEST(CoordsBuffer, QuadsPairVerticesWithTextureCoordinates)
{
    CoordsBuffer buffer;
    // Only the destination is flipped. Its bottom left corner (0, 2) is paired with the source's
    // top left (1, 1), which turns the picture over.
    buffer.addUpsideDownQuad(Rect(0, 0, 4, 2), Rect(1, 1, 2, 2));
    EXPECT_THAT(floats(buffer.getVertexArray()), ElementsAreArray({0, 2, 4, 2, 0, 0, 4, 0}));
    EXPECT_THAT(floats(buffer.getTextureCoordArray()), ElementsAreArray({1, 1, 3, 1, 1, 3, 3, 3}));
    EXPECT_EQ(buffer.getVertexCount(), buffer.getTextureCoordCount());
}

TEST(CoordsBuffer, HardwareCachingNeedsTheDevicesPermission)
{
    // The client never allows GL buffers for coordinates.
    CoordsBuffer buffer;
    buffer.enableHardwareCaching();
    EXPECT_FALSE(buffer.isHardwareCaching());
    // Ten rectangles make 120 floats, above the 96 from which buffers are uploaded, so size is not
    // what prevents the copy here.
    for(int i = 0; i < 10; ++i)
        buffer.addRect(Rect(i, 0, 1, 1));
    buffer.updateCaches();
    EXPECT_FALSE(buffer.isHardwareCached());
}

// With the device's permission switched on, as the painters' tests can.
class HardwareCoordsBufferTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Has to follow the base SetUp, which puts the switches back to their defaults; graphics
        // is then started again with the new value.
        g_graphics.featureSwitches().useHardwareBuffers = true;
        initGraphics();
    }
    // Clears to black and draws the buffer's vertices in red.
    void drawRed(CoordsBuffer& buffer)
    {
        m_painter->clear(Color::black);
        m_painter->setColor(Color::red);
        m_painter->drawFillCoords(buffer);
        // Waits until the drawing is complete before a test reads pixels.
        glFinish();
    }
};

// A rectangle takes 12 floats and a triangle 6, so the limit of eight quads is 96 floats. The test
// stops one triangle short of it, then reaches it exactly, then goes past it.
TEST_F(HardwareCoordsBufferTest, OnlyEightQuadsOrMoreAreUploadedAndAChangeMakesTheCopyStale)
{
    if(!g_graphics.canUseHardwareBuffers())
        GTEST_SKIP() << "the driver offers no vertex buffer objects";
    CoordsBuffer buffer;
    buffer.enableHardwareCaching();
    ASSERT_TRUE(buffer.isHardwareCaching());
    // 90 floats: seven quads and a triangle.
    buffer.addRect(Rect(10, 10, 20, 20));
    for(int i = 1; i < 7; ++i)
        buffer.addRect(Rect(100 + 4 * i, 100, 2, 2));
    buffer.addTriangle(Point(200, 200), Point(202, 200), Point(200, 202));
    // 7 * 12 + 6 = 90; this guards the premise of the checks below.
    ASSERT_EQ(buffer.getVertexArray().size(), 90u);
    test::GlCallCounter::reset();
    drawRed(buffer);
    EXPECT_FALSE(buffer.isHardwareCached());
    EXPECT_EQ(buffer.getHardwareVertexArray(), nullptr);
    EXPECT_EQ(calls("glBufferData"), 0);
    // The pixel lies in the first rectangle, so the small buffer was drawn even though nothing was
    // uploaded.
    EXPECT_THAT(pixel(20, 20), NearRgb(rgba(Color::red), 0));

    // 96 floats: uploaded once, vertices only, and drawn from the copy.
    buffer.addTriangle(Point(210, 200), Point(212, 200), Point(210, 202));
    // Reaching the limit uploads nothing by itself; the copy is made during the next draw.
    EXPECT_FALSE(buffer.isHardwareCached());
    test::GlCallCounter::reset();
    drawRed(buffer);
    EXPECT_TRUE(buffer.isHardwareCached());
    EXPECT_NE(buffer.getHardwareVertexArray(), nullptr);
    EXPECT_EQ(buffer.getHardwareTextureCoordArray(), nullptr);
    EXPECT_EQ(calls("glBufferData"), 1);
    EXPECT_THAT(pixel(20, 20), NearRgb(rgba(Color::red), 0));
    test::GlCallCounter::reset();
    drawRed(buffer);
    EXPECT_EQ(calls("glBufferData"), 0) << "an unchanged buffer is drawn from its copy";

    // A change marks the copy stale; the next draw uploads it again and shows the change.
    buffer.addRect(Rect(50, 50, 10, 10));
    // The copy counts as stale as soon as the rectangle is added, before any draw.
    EXPECT_FALSE(buffer.isHardwareCached());
    test::GlCallCounter::reset();
    drawRed(buffer);
    EXPECT_TRUE(buffer.isHardwareCached());
    EXPECT_EQ(calls("glBufferData"), 1);
    // Only the new rectangle covers this pixel and drawRed clears first, so red here proves that
    // the fresh upload contains the change.
    EXPECT_THAT(pixel(55, 55), NearRgb(rgba(Color::red), 0));
}

} // namespace
