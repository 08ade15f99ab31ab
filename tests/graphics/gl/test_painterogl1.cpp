/*
 * Draws through the OpenGL 1 painter and judges the outcome by pixels read back from the screen
 * and by how often named GL functions were called. The painter keeps its colour, clip and texture
 * from one draw to the next, so clear() comes before each picture whose pixels are checked.
 * Expected pixels mostly follow from a 2 x 2 texture with a different colour in each texel, which
 * shows stretching, flipping and tiling at a glance. The later tests draw the same kinds of shapes
 * with draw arrays switched off and with vertex data kept in GL buffers.
 */
#include "glfixture.h"

#include <gmock/gmock.h>

#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/image.h>
#include <framework/graphics/texture.h>

namespace {

// Row by row from the top left: index i is the texel at column i % 2, row i / 2.
const Color kQuadrants[4] = {Color::red, Color::green, Color::blue, Color::yellow};

// A 2 x 2 picture: red, green on top; blue, yellow below.
ImagePtr quadrantImage()
{
    ImagePtr image(new Image(Size(2, 2)));
    for(int i = 0; i < 4; ++i) {
        // Four bytes per pixel without row padding: i = 2 starts at byte 8, the first pixel of the
        // second row.
        uint8* p = image->getPixelData() + i * 4;
        p[0] = kQuadrants[i].r();
        p[1] = kQuadrants[i].g();
        p[2] = kQuadrants[i].b();
        p[3] = 255;
    }
    return image;
}

class PainterOGL1Draw : public GlTest
{
protected:
    // White leaves texels untinted, so a test that wants a colour must set it after this call, not
    // before.
    void clear()
    {
        m_painter->setClipRect(Rect());
        m_painter->clear(Color::black);
        m_painter->setColor(Color::white);
    }
    // Alpha is forced to 255 so that exact comparison with an opaque colour depends on red, green
    // and blue alone.
    Pixel rgb(int x, int y) const
    {
        Pixel p = pixel(x, y);
        p[3] = 255;
        return p;
    }
    // The screen's top-left 40 x 40 pixels, for comparing two ways of drawing.
    std::vector<Pixel> corner() const
    {
        std::vector<Pixel> pixels;
        // Steps of 3 give 0, 3, ... 39, so 14 x 14 samples that include both the first and the
        // last row and column.
        for(int y = 0; y < 40; y += 3)
            for(int x = 0; x < 40; x += 3)
                pixels.push_back(rgb(x, y));
        return pixels;
    }

    // Each test gets a new fixture and so an empty buffer; within a test, rectangles pile up until
    // clear().
    CoordsBuffer m_scratch;
};

TEST_F(PainterOGL1Draw, TexturedRectsStretchFlipAndTile)
{
    TexturePtr texture(new Texture(quadrantImage()));
    clear();
    // Each texel covers 20 x 20 pixels, which puts the samples at 5 and 35 well away from the
    // seams.
    m_painter->drawTexturedRect(Rect(0, 0, 40, 40), texture, Rect(0, 0, 2, 2));
    EXPECT_EQ(rgb(5, 5), rgba(Color::red));
    EXPECT_EQ(rgb(35, 5), rgba(Color::green));
    EXPECT_EQ(rgb(5, 35), rgba(Color::blue));
    EXPECT_EQ(rgb(35, 35), rgba(Color::yellow));

    clear();
    // Rows swap and columns stay: the left column now has blue on top, and the right column has
    // green at the bottom.
    m_painter->drawUpsideDownTexturedRect(Rect(0, 0, 40, 40), texture, Rect(0, 0, 2, 2));
    EXPECT_EQ(rgb(5, 5), rgba(Color::blue));
    EXPECT_EQ(rgb(35, 35), rgba(Color::green));

    // The green pixel alone, tiled 1 x 1 over 3 x 2 pixels.
    clear();
    // Covers x 10 to 12 and y 10 to 11, so (12, 11) is the last pixel inside and (13, 11) the
    // first one outside.
    m_painter->drawRepeatedTexturedRect(Rect(10, 10, 3, 2), texture, Rect(1, 0, 1, 1));
    EXPECT_EQ(rgb(10, 10), rgba(Color::green));
    EXPECT_EQ(rgb(12, 11), rgba(Color::green));
    EXPECT_EQ(rgb(13, 11), rgba(Color::black));

    // The colour tints the texel.
    clear();
    m_painter->setColor(Color(0.5f, 1.0f, 1.0f, 1.0f));
    m_painter->drawTexturedRect(Rect(0, 0, 40, 40), texture, Rect(0, 0, 2, 2));
    // Yellow's red channel is halved, 255 * 0.5 = 127.5, and the tolerance of 1 allows rounding
    // either way.
    EXPECT_THAT(pixel(35, 35), NearRgb(Pixel{128, 255, 0, 255}, 1));
}

TEST_F(PainterOGL1Draw, InvalidInputsDrawNothing)
{
    TexturePtr texture(new Texture(quadrantImage()));
    TexturePtr empty(new Texture());
    m_painter->setTexture(texture);
    test::GlCallCounter::reset();

    m_painter->drawTexturedRect(Rect(0, 0, 10, 10), empty, Rect(0, 0, 2, 2));
    EXPECT_EQ(m_painter->getTexture(), texture.get()); // the current texture stays
    m_painter->drawTexturedRect(Rect(), texture, Rect(0, 0, 2, 2));
    m_painter->drawRepeatedTexturedRect(Rect(0, 0, 10, 10), texture, Rect());
    m_painter->drawFilledRect(Rect());
    m_painter->drawBoundingRect(Rect(0, 0, 10, 10), 0);
    m_painter->drawFilledTriangle(Point(1, 1), Point(1, 1), Point(5, 9));
    m_painter->drawCoords(m_scratch, Painter::Triangles);
    m_scratch.addRect(Rect(0, 0, 4, 4));
    // The buffer has vertices by now, so it is the mode alone that stops this draw.
    m_painter->drawCoords(m_scratch, Painter::DrawMode(1));
    EXPECT_EQ(calls("glDrawArrays"), 0);

    // Vertices with texture coordinates and a current texture without a GL name: nothing.
    m_scratch.clear();
    m_scratch.addRect(Rect(0, 0, 4, 4), Rect(0, 0, 2, 2));
    // drawCoords() takes no texture argument and uses the current one, so the empty texture has to
    // be set first.
    m_painter->setTexture(empty);
    m_painter->drawCoords(m_scratch, Painter::Triangles);
    EXPECT_EQ(calls("glDrawArrays"), 0);

    // Three distinct points on a line are still submitted.
    m_painter->drawFilledTriangle(Point(0, 0), Point(5, 5), Point(10, 10));
    // The counter still runs from the reset above, so 1 means this triangle and nothing before it.
    EXPECT_EQ(calls("glDrawArrays"), 1);
}

TEST_F(PainterOGL1Draw, TextureCoordinatesWithoutATextureDrawInTheColour)
{
    clear();
    m_painter->setTexture(static_cast<Texture*>(nullptr));
    m_painter->setColor(Color::teal);
    m_scratch.addRect(Rect(0, 0, 10, 10), Rect(0, 0, 2, 2));
    m_painter->drawCoords(m_scratch, Painter::Triangles);
    EXPECT_EQ(rgb(5, 5), rgba(Color::teal));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// Texturing left on would slow down the painter that takes over.
TEST_F(PainterOGL1Draw, UnbindTurnsTexturingOffAndBindTurnsItBackOn)
{
    TexturePtr texture(new Texture(quadrantImage()));
    clear();
    m_painter->drawTexturedRect(Rect(0, 0, 40, 40), texture, Rect(0, 0, 2, 2));
    // Without this, texturing found off after unbind() would prove nothing.
    ASSERT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    m_painter->unbind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

    m_painter->bind();
    clear();
    m_painter->drawTexturedRect(Rect(0, 0, 40, 40), texture, Rect(0, 0, 2, 2));
    EXPECT_EQ(rgb(5, 5), rgba(Color::red));
    EXPECT_EQ(rgb(35, 35), rgba(Color::yellow));
}

TEST_F(PainterOGL1Draw, BoundingRectFramesTheInsideAndTrianglesFill)
{
    clear();
    // The rectangle spans 10 to 29, so a frame 2 wide fills 10, 11, 28 and 29 on each axis; (12,
    // 12) is the first pixel of the hollow.
    m_painter->drawBoundingRect(Rect(10, 10, 20, 20), 2);
    EXPECT_EQ(rgb(10, 10), rgba(Color::white));
    EXPECT_EQ(rgb(11, 29), rgba(Color::white));
    EXPECT_EQ(rgb(29, 28), rgba(Color::white));
    EXPECT_EQ(rgb(12, 12), rgba(Color::black));
    EXPECT_EQ(rgb(9, 10), rgba(Color::black));

    clear();
    // The long side runs along x + y = 40: (5, 5) sums to 10 and is inside, (35, 35) sums to 70
    // and is outside.
    m_painter->drawFilledTriangle(Point(0, 0), Point(40, 0), Point(0, 40));
    EXPECT_EQ(rgb(5, 5), rgba(Color::white));
    EXPECT_EQ(rgb(35, 35), rgba(Color::black));
}

TEST_F(PainterOGL1Draw, BeginEndPathDrawsTheSamePixels)
{
    TexturePtr texture(new Texture(quadrantImage()));
    // The texture is captured by reference, so the second run uses the one created after
    // initGraphics().
    auto draw = [&] {
        clear();
        m_painter->drawTexturedRect(Rect(0, 0, 30, 30), texture, Rect(0, 0, 2, 2));
        m_painter->setColor(Color::pink);
        m_painter->drawFilledTriangle(Point(20, 20), Point(40, 20), Point(20, 40));
        m_painter->drawBoundingRect(Rect(0, 0, 40, 40), 1);
    };
    draw();
    const std::vector<Pixel> withArrays = corner();
    EXPECT_EQ(calls("glBegin"), 0);

    // The texture is released before graphics is set up again and made anew afterwards, so it
    // doesn't outlive the setup it was created in.
    texture = nullptr;
    g_graphics.featureSwitches().useDrawArrays = false;
    initGraphics();
    texture = new Texture(quadrantImage());
    draw();
    EXPECT_EQ(calls("glDrawArrays"), 0);
    EXPECT_EQ(calls("glBegin"), 3);
    EXPECT_EQ(corner(), withArrays);
}

TEST_F(PainterOGL1Draw, HardwareCachedBuffersDrawFromGlBuffers)
{
    g_graphics.featureSwitches().useHardwareBuffers = true;
    if(!g_graphics.canUseHardwareBuffers())
        GTEST_SKIP() << "no vertex buffer objects";
    TexturePtr texture(new Texture(quadrantImage()));
    CoordsBuffer buffer;
    buffer.enableHardwareCaching();
    // Strips 2 pixels wide alternate between the texture's columns: even i shows red over blue,
    // odd i green over yellow.
    for(int i = 0; i < 16; ++i) // 16 quads of 12 floats: enough to be copied into GL buffers
        buffer.addRect(Rect(i * 2, 0, 2, 40), Rect(i % 2, 0, 1, 2));
    clear();
    m_painter->drawTextureCoords(buffer, texture);
    EXPECT_TRUE(buffer.isHardwareCached());
    // One upload for the positions and one for the texture coordinates.
    EXPECT_EQ(calls("glBufferData"), 2);
    EXPECT_EQ(rgb(1, 5), rgba(Color::red));
    EXPECT_EQ(rgb(3, 5), rgba(Color::green));
    EXPECT_EQ(rgb(1, 35), rgba(Color::blue));

    // Unchanged: drawn again without a new upload.
    m_painter->drawTextureCoords(buffer, texture);
    EXPECT_EQ(calls("glBufferData"), 2);

    // Below 96 floats (eight quads) a buffer stays in memory even with caching on.
    CoordsBuffer small;
    small.enableHardwareCaching();
    for(int i = 0; i < 7; ++i)
        small.addRect(Rect(i, 50, 1, 1));
    // 7 rectangles of 12 floats and a triangle of 6 make 90, just under the limit.
    small.addTriangle(Point(0, 0), Point(1, 0), Point(0, 1));
    m_painter->drawFillCoords(small);
    EXPECT_FALSE(small.isHardwareCached());
    EXPECT_EQ(small.getHardwareVertexArray(), nullptr);
    // Six more floats reach exactly 96, which is enough; having been drawn from memory before
    // doesn't keep the buffer there.
    small.addTriangle(Point(0, 0), Point(1, 0), Point(0, 1));
    m_painter->drawFillCoords(small);
    EXPECT_TRUE(small.isHardwareCached());
}

} // namespace
