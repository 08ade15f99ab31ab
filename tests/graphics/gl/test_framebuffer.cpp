/*
 * Checks that drawing into a frame buffer lands in its texture, leaves the screen as it was, and
 * gives the painter its earlier state back. The main suite runs once per painter engine: a test
 * binds a buffer, draws a red picture with a green marker, releases it, draws it to a blue screen
 * and reads single pixels. bind() and release() have to pair up, also when buffers nest, since
 * each release returns to the target that was bound before. The last test covers drivers without
 * frame-buffer objects, where the back buffer is borrowed as the drawing surface.
 */
#include "shadertest.h"

#include <framework/graphics/framebuffer.h>
#include <framework/graphics/framebuffermanager.h>
#include <framework/graphics/painterogl.h>
#include <framework/graphics/texture.h>

namespace {

// Frame buffers through each painter the driver has.
class FrameBufferTest : public GlTest, public testing::WithParamInterface<Graphics::PainterEngine>
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // The base setup has to come first, as the availability answer needs an initialised
        // device. A skip here also keeps the test body from running.
        if(!g_graphics.isPainterEngineAvailable(GetParam()))
            GTEST_SKIP() << "the driver has no such painter";
        ASSERT_TRUE(g_graphics.selectPainterEngine(GetParam()));
        g_painter->clear(Color::blue);
    }
    // The cast is unchecked: it relies on each engine in the parameter list having a painter that
    // derives from PainterOGL.
    static PainterOGL& painter() { return static_cast<PainterOGL&>(*g_painter); }
    static GLint boundFramebuffer()
    {
        // Starts at -1, which is no framebuffer name, so a query that wrote nothing can't pass for
        // 0, the window's own target.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }
    // A red buffer with a green 8 x 8 square in its top-left corner.
    static void drawMarked(FrameBuffer& buffer)
    {
        buffer.bind();
        // The buffer's alpha must be written for its picture to be opaque.
        g_painter->setAlphaWriting(true);
        g_painter->setColor(Color::red);
        g_painter->drawFilledRect(Rect(Point(0, 0), buffer.getSize()));
        g_painter->setColor(Color::green);
        g_painter->drawFilledRect(Rect(0, 0, 8, 8));
        buffer.release();
    }
};

TEST_P(FrameBufferTest, DrawsIntoItsTextureAndPutsTheScreenBack)
{
    const FrameBufferPtr buffer = g_framebuffers.createFrameBuffer();
    buffer->resize(Size(64, 32));
    EXPECT_EQ(buffer->getSize(), Size(64, 32));
    EXPECT_EQ(buffer->isUsingFBO(), g_graphics.canUseFBO());
    drawMarked(*buffer);
    // The screen is still blue where the buffer's picture would lie. Without frame-buffer objects
    // this also shows that release() put the borrowed pixels back.
    EXPECT_THAT(pixel(2, 2), NearRgb(rgba(Color::blue), 1));
    EXPECT_THAT(pixel(40, 20), NearRgb(rgba(Color::blue), 1));

    buffer->draw(Rect(100, 100, 64, 32));
    // (102, 102) is buffer pixel (2, 2), inside the marker; (150, 125) is buffer pixel (50, 25),
    // in the red.
    EXPECT_THAT(pixel(102, 102), NearRgb(rgba(Color::green), 1));
    EXPECT_THAT(pixel(150, 125), NearRgb(rgba(Color::red), 1));
    // Stretched twice as large, and the default origin.
    buffer->draw(Rect(200, 100, 128, 64));
    // At twice the size the 8 x 8 marker covers x 200 to 215 and y 100 to 115, so this point is
    // just inside and (220, 120) is outside.
    EXPECT_THAT(pixel(214, 114), NearRgb(rgba(Color::green), 1));
    EXPECT_THAT(pixel(220, 120), NearRgb(rgba(Color::red), 1));
    buffer->draw();
    EXPECT_THAT(pixel(2, 2), NearRgb(rgba(Color::green), 1));

    // The same size keeps the texture.
    const uint32 id = buffer->getTexture()->getId();
    buffer->resize(Size(64, 32));
    EXPECT_EQ(buffer->getTexture()->getId(), id);
}

TEST_P(FrameBufferTest, BindResetsThePainterAndReleaseRestoresIt)
{
    const FrameBufferPtr buffer = g_framebuffers.createFrameBuffer();
    buffer->resize(Size(32, 32));
    // A clip rectangle and a transform that differ from the defaults, so that both the reset and
    // the restore can be seen.
    g_painter->setClipRect(Rect(10, 10, 20, 20));
    g_painter->translate(5, 5);
    const Matrix3 transform = painter().getTransformMatrix();

    buffer->bind();
    EXPECT_FALSE(g_painter->getClipRect().isValid());
    EXPECT_EQ(painter().getTransformMatrix(), Matrix3());
    // The resolution follows the bound target, so coordinates inside the buffer run over its own
    // 32 x 32 pixels.
    EXPECT_EQ(g_painter->getResolution(), Size(32, 32));
    buffer->release();
    EXPECT_EQ(g_painter->getClipRect(), Rect(10, 10, 20, 20));
    EXPECT_EQ(painter().getTransformMatrix(), transform);
    EXPECT_EQ(g_painter->getResolution(), Size(kWidth, kHeight));
}

TEST_P(FrameBufferTest, NestedBuffersRebindTheOuterOne)
{
    if(!g_graphics.canUseFBO())
        GTEST_SKIP() << "nesting rebinds frame-buffer objects";
    const FrameBufferPtr outer = g_framebuffers.createFrameBuffer();
    const FrameBufferPtr inner = g_framebuffers.createFrameBuffer();
    outer->resize(Size(32, 32));
    inner->resize(Size(16, 16));
    EXPECT_EQ(boundFramebuffer(), 0);

    outer->bind();
    g_painter->setAlphaWriting(true);
    // Remembered before the inner buffer is bound: releasing that one must lead back to this name
    // and not to 0.
    const GLint outerName = boundFramebuffer();
    EXPECT_NE(outerName, 0);
    g_painter->setColor(Color::red);
    g_painter->drawFilledRect(Rect(0, 0, 32, 32));
    drawMarked(*inner);
    EXPECT_EQ(boundFramebuffer(), outerName);
    // The class keeps its own record of the binding, which has to agree with what the driver
    // reports.
    EXPECT_EQ(FrameBuffer::getBoundFbo(), GLuint(outerName));
    EXPECT_EQ(g_painter->getResolution(), Size(32, 32));
    inner->draw(Rect(0, 0, 16, 16));
    outer->release();
    EXPECT_EQ(boundFramebuffer(), 0);

    outer->draw(Rect(100, 100, 32, 32));
    // (112, 112) shows outer pixel (12, 12), inside the inner picture but past its 8 x 8 marker;
    // (125, 125) shows (25, 25), beyond the inner picture. Both are red.
    EXPECT_THAT(pixel(112, 112), NearRgb(rgba(Color::red), 1));
    EXPECT_THAT(pixel(125, 125), NearRgb(rgba(Color::red), 1));
}

TEST_P(FrameBufferTest, DrawWithoutOffsetEqualsDraw)
{
    const FrameBufferPtr buffer = g_framebuffers.createFrameBuffer();
    buffer->resize(Size(32, 16));
    drawMarked(*buffer);
    // The source starts at x = 4 and its 16 columns are stretched to 64, four screen pixels each.
    // The marker ends at column 8, so its edge lies at 4 * 4 = 16.
    buffer->draw(Rect(0, 0, 64, 32), Rect(4, 0, 16, 16));
    buffer->drawWithOffset(Rect(100, 0, 64, 32), Rect(4, 0, 16, 16), 0, 0);
    // Compares 22 x 11 sample points; the assertion stops at the first difference instead of
    // reporting hundreds.
    for(int y = 0; y < 32; y += 3)
        for(int x = 0; x < 64; x += 3)
            ASSERT_EQ(pixel(x, y), pixel(100 + x, y)) << x << "," << y;
    // A shift by four texture pixels moves the marker's edge by a quarter of the picture.
    buffer->drawWithOffset(Rect(200, 0, 64, 32), Rect(4, 0, 16, 16), -4, 0);
    // The unshifted marker ends at 16, so x = 20 is red. The shifted one ends at 32, so the same
    // place in the second picture is green.
    EXPECT_THAT(pixel(20, 2), NearRgb(rgba(Color::red), 1));
    EXPECT_THAT(pixel(220, 2), NearRgb(rgba(Color::green), 1));
}

TEST_P(FrameBufferTest, ManagerHandsOutOneTemporaryBufferAndDropsAllAtTerminate)
{
    const FrameBufferPtr temporary = g_framebuffers.getTemporaryFrameBuffer();
    ASSERT_TRUE(temporary);
    EXPECT_EQ(g_framebuffers.getTemporaryFrameBuffer(), temporary);
    FrameBufferPtr created = g_framebuffers.createFrameBuffer();
    created->resize(Size(8, 8));
    g_graphics.terminate();
    EXPECT_EQ(g_framebuffers.getTemporaryFrameBuffer(), nullptr);
    // A buffer a user still holds dies later without GL calls.
    EXPECT_EQ(created->useCount(), 1);
    test::GlCallCounter::reset();
    created = nullptr;
    EXPECT_EQ(test::GlCallCounter::total(), 0) << test::GlCallCounter::summary();
}

INSTANTIATE_TEST_SUITE_P(Painters, FrameBufferTest,
                         testing::Values(Graphics::PainterEngineOpenGL1, Graphics::PainterEngineOpenGL2),
                         [](const testing::TestParamInfo<Graphics::PainterEngine>& info) {
                             // Names the instances by engine; test names may hold only letters,
                             // digits and underscores.
                             return info.param == Graphics::PainterEngineOpenGL1 ? "OpenGL1" : "OpenGL2";
                         });

// Without frame-buffer objects (the nofbo driver profile): the buffer renders into the back
// buffer, and only what the window shows is copied and put back.
using FrameBufferWithoutObjects = GlTest;

TEST_F(FrameBufferWithoutObjects, ABufferLargerThanTheWindowIsCutToIt)
{
    if(g_graphics.canUseFBO())
        GTEST_SKIP() << "runs without frame-buffer objects (ZX_GL_PROFILE=nofbo)";
    auto services = std::make_unique<FakeNativeServices>();
    // Ownership moves to g_window below, so this pointer is good only as long as the window keeps
    // the services.
    FakeNativeServices* fake = services.get();
    services->setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}});
    g_window.setNativeServices(std::move(services));
    g_window.init();
    // The window shrinks to 200 x 150 while the GL target keeps its 800 x 600 pixels. GL counts
    // rows from the bottom, so the window's area is rows 450 to 599 as pixel() counts them.
    fake->send(native::WM_SIZE, native::SIZE_RESTORED, native::makeLParam(200, 150));
    ASSERT_EQ(g_window.getSize(), Size(200, 150));

    g_painter->clear(Color::blue);
    FrameBufferPtr buffer(new FrameBuffer);
    ASSERT_FALSE(buffer->isUsingFBO());
    buffer->resize(Size(300, 300));
    EXPECT_EQ(buffer->getTexture()->getSize(), Size(300, 300));
    // The texture keeps the size asked for, while the size to draw in is cut to the window.
    EXPECT_EQ(buffer->getSize(), Size(200, 150));

    test::GlCallCounter::reset();
    buffer->bind();
    g_painter->setAlphaWriting(true);
    g_painter->setColor(Color::red);
    g_painter->drawFilledRect(Rect(0, 0, 300, 300));
    buffer->release();
    // The backup before and the copy after, each of the window's area.
    EXPECT_EQ(calls("glCopyTexSubImage2D"), 2);
    // The window's area of the target (its bottom-left 200 x 150 pixels) is put back.
    for(const auto& [x, y] : {std::pair{1, 599}, {199, 599}, {1, 450}, {199, 450}})
        EXPECT_THAT(pixel(x, y), NearRgb(rgba(Color::blue), 1)) << x << "," << y;

    // The buffer goes first, while the graphics device that its texture belongs to still works.
    buffer = nullptr;
    g_window.terminate();
}

} // namespace
