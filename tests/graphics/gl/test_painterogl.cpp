/*
 * Checks the OpenGL 1 painter in two ways: by the pixels its draws leave on the target, and by the
 * GL calls it makes or saves. The pixel tests cover blending, clipping, transforms and colours,
 * mostly after clearing to a known colour. The cache tests reset a call counter, repeat a setter
 * or a draw and count what still reached the driver. The painter remembers the state it last sent,
 * so that record has to match GL at any time; this is why saves, restores and changes of painter
 * are checked against the driver as well.
 */
#include "glfixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include <framework/graphics/animatedtexture.h>
#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/image.h>
#include <framework/graphics/texture.h>
#include <tests/platform/logcapture.h>

namespace {

using testing::ElementsAre;

const Rect kScreen(0, 0, 800, 600);

class PainterTest : public GlTest
{
protected:
    void clearTo(const Color& color)
    {
        // A GL clear obeys the scissor, so the clip rectangle is dropped first. It stays off
        // afterwards; tests that need one set it after this call.
        m_painter->setClipRect(Rect());
        m_painter->clear(color);
    }
    void fill(const Rect& rect, const Color& color)
    {
        m_painter->setColor(color);
        m_painter->drawFilledRect(rect);
    }
    bool isColor(int x, int y, const Color& color) const
    {
        // Allows each colour channel to be off by 1 and ignores alpha. It returns a bool so that a
        // test can also expect a mismatch.
        return testing::Matches(NearRgb(rgba(color), 1))(pixel(x, y));
    }
};

// Destination and source picked so that every factor gives a distinct, exactly representable result.
const Color kDest(51, 102, 153, 128);
// With the destination's red at 51/255 = 0.2, this source's full red makes the modes differ
// clearly: add exceeds 1 and is cut, light keeps 0.2.
const Color kSource(255, 128, 0, 128);

struct CompositionCase
{
    Painter::CompositionMode mode;
    const char* name;
    // Takes one channel of source and destination and both alphas, all from 0 to 1. The result may
    // exceed 1, and the test cuts it off as GL does.
    std::function<float(float s, float d, float sa, float da)> blend;
};

using Composition = PainterTest;

TEST_F(Composition, EachModeBlendsAsItsFactorsSay)
{
    const bool separate = g_graphics.canUseBlendFuncSeparate();
    const CompositionCase cases[] = {
        {Painter::CompositionNormal, "normal", [](float s, float d, float sa, float) { return s * sa + d * (1 - sa); }},
        {Painter::CompositionMultiply, "multiply",
         [](float s, float d, float sa, float) { return s * d + d * (1 - sa); }},
        {Painter::CompositionAdd, "add", [](float s, float d, float, float) { return s + d; }},
        {Painter::CompositionReplace, "replace", [](float s, float, float, float) { return s; }},
        {Painter::CompositionDestBlending, "dest blending",
         [](float s, float d, float, float da) { return s * (1 - da) + d * da; }},
        {Painter::CompositionLight, "light", [](float s, float d, float, float) { return d * s; }},
        {Painter::CompositionEraseAlpha, "erase alpha", [](float, float d, float sa, float) { return d * (1 - sa); }},
    };
    // Alpha has to be written, or the alpha channel would show the old value in each mode.
    m_painter->setAlphaWriting(true);
    for(const CompositionCase& c : cases) {
        m_painter->setCompositionMode(Painter::CompositionReplace);
        clearTo(kDest);
        m_painter->setCompositionMode(c.mode);
        fill(Rect(0, 0, 8, 8), kSource);

        const float sa = kSource.aF(), da = kDest.aF();
        // Example for red in normal mode: 1 * 0.502 + 0.2 * 0.498 = 0.602, times 255 is 153. In
        // add mode 1 + 0.2 is cut to 1 and gives 255.
        auto channel = [&](float s, float d) { return std::lround(std::min(1.0f, c.blend(s, d, sa, da)) * 255); };
        // Alpha goes through the same factors as the colours, with the two alphas as the values to
        // blend. In normal mode that gives 128; with separate alpha factors the sum 0.502 + 0.502
        // is cut to 1 and gives 255.
        long alpha = channel(sa, da);
        if(c.mode == Painter::CompositionNormal && separate)
            alpha = std::lround(std::min(1.0f, sa + da) * 255); // drawing never lowers the destination's alpha
        const Pixel expected = {uint8(channel(kSource.rF(), kDest.rF())), uint8(channel(kSource.gF(), kDest.gF())),
                                uint8(channel(kSource.bF(), kDest.bF())), uint8(alpha)};
        EXPECT_THAT(pixel(4, 4), NearPixel(expected, 2)) << c.name;
    }
}

TEST_F(Composition, WithoutAlphaWritingTheDestinationAlphaStays)
{
    m_painter->setAlphaWriting(true);
    // Clearing obeys the write mask too, so the alpha of 128 gets in only because alpha writing is
    // still on here.
    clearTo(kDest);
    m_painter->setAlphaWriting(false);
    m_painter->setCompositionMode(Painter::CompositionReplace);
    fill(Rect(0, 0, 8, 8), Color::red);
    // Red replaces the colour channels, but its alpha of 255 is masked out and 128 stays.
    EXPECT_THAT(pixel(4, 4), NearPixel(Pixel{255, 0, 0, 128}, 1));
}

TEST_F(Composition, MaxBlendEquationKeepsTheLargerChannel)
{
    if(!g_graphics.canUseBlendEquation())
        GTEST_SKIP() << "no blend equations before OpenGL 1.4";
    clearTo(Color(200, 10, 100, 255));
    m_painter->setBlendEquation(Painter::BlendEquationMax);
    m_painter->setCompositionMode(Painter::CompositionAdd);
    fill(Rect(0, 0, 8, 8), Color(10, 200, 100, 255));
    // The maximum is taken per channel and ignores the blend factors; plain addition would give
    // 210, 210, 200.
    EXPECT_THAT(pixel(4, 4), NearRgb(Pixel{200, 200, 100, 255}, 1));
}

using PainterClip = PainterTest;

TEST_F(PainterClip, ClipRectBecomesAFlippedScissor)
{
    // Both corner points belong to the rectangle, so it is 100 x 50. GL measures the scissor from
    // the bottom edge, so y becomes 600 - 20 - 50 = 530.
    m_painter->setClipRect(Rect(Point(10, 20), Point(109, 69)));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_THAT(box, ElementsAre(10, 530, 100, 50));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

    // Pixels: only the clip rectangle takes the fill.
    const Rect clip = m_painter->getClipRect();
    // The clip comes off for the clear, as the red has to cover the whole target for the outside
    // checks to mean anything.
    m_painter->setClipRect(Rect());
    m_painter->clear(Color::red);
    m_painter->setClipRect(clip);
    fill(kScreen, Color::green);
    // The two corner pixels must be filled and their neighbours just outside must not, which
    // catches an edge that is off by one.
    EXPECT_TRUE(isColor(10, 20, Color::green));
    EXPECT_TRUE(isColor(109, 69, Color::green));
    EXPECT_TRUE(isColor(9, 20, Color::red));
    EXPECT_TRUE(isColor(110, 69, Color::red));
    EXPECT_TRUE(isColor(10, 19, Color::red));
    EXPECT_TRUE(isColor(10, 70, Color::red));

    m_painter->setClipRect(Rect());
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Even with the test disabled, the box is set to the whole target and doesn't keep the old
    // clip.
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_THAT(box, ElementsAre(0, 0, kWidth, kHeight));
}

TEST_F(PainterClip, ClearRectClearsOnlyItsRectangleAndKeepsTheClip)
{
    const Rect clip(Point(0, 0), Point(399, 599));
    clearTo(Color::red);
    m_painter->setClipRect(clip);
    // The rectangle runs to x = 499, a hundred pixels past the clip's right edge at 399.
    m_painter->clearRect(Color::blue, Rect(Point(300, 300), Point(499, 399)));
    EXPECT_EQ(m_painter->getClipRect(), clip);
    EXPECT_TRUE(isColor(350, 350, Color::blue));
    EXPECT_TRUE(isColor(450, 350, Color::blue)); // the clear ignores the clip rectangle
    EXPECT_TRUE(isColor(250, 350, Color::red));
    // A fill over the whole screen shows that the clip works again: x = 350 turns green, while x =
    // 450 keeps its blue.
    fill(kScreen, Color::green);
    EXPECT_TRUE(isColor(450, 350, Color::blue));
    EXPECT_TRUE(isColor(350, 350, Color::green));
}

using PainterTransform = PainterTest;

TEST_F(PainterTransform, TranslationsAddUpAndScaleActsAfterThem)
{
    clearTo(Color::black);
    // The two steps add up to (7, 5), so the 2 x 2 square covers x 7 to 8 and y 5 to 6.
    m_painter->translate(3, 0);
    m_painter->translate(4, 5);
    fill(Rect(0, 0, 2, 2), Color::green);
    EXPECT_TRUE(isColor(7, 5, Color::green));
    EXPECT_TRUE(isColor(6, 5, Color::black));
    EXPECT_TRUE(isColor(9, 6, Color::black));

    clearTo(Color::black);
    // The translation by (7, 5) is still set and would shift the second half.
    m_painter->setTransformMatrix(Matrix3());
    m_painter->translate(10, 0);
    // The scale also applies to the translation: x becomes (x + 10) * 2, so the square's edges 0
    // and 5 land on 20 and 30, and pixels 20 to 29 are filled.
    m_painter->scale(2, 2);
    fill(Rect(0, 0, 5, 5), Color::green);
    EXPECT_TRUE(isColor(20, 0, Color::green));
    EXPECT_TRUE(isColor(29, 9, Color::green));
    EXPECT_TRUE(isColor(19, 0, Color::black));
    EXPECT_TRUE(isColor(30, 9, Color::black));
}

TEST_F(PainterTransform, RotateAboutAPointTurnsARectangleInPlace)
{
    clearTo(Color::black);
    m_painter->rotate(100, 100, float(M_PI / 2));
    fill(Rect(90, 95, 20, 10), Color::green); // 20 wide, 10 high, centred on (100, 100)
    // After a quarter turn the rectangle is 10 wide and 20 high, with y from 90 to 110. Points
    // above and below the centre are now inside, and those to its left and right are outside.
    EXPECT_TRUE(isColor(100, 92, Color::green));
    EXPECT_TRUE(isColor(100, 107, Color::green));
    EXPECT_TRUE(isColor(92, 100, Color::black));
    EXPECT_TRUE(isColor(107, 100, Color::black));
}

TEST_F(PainterTransform, PushAndPopRestoreTheTransformAlone)
{
    // Starts from a transform other than the identity, so a pop that merely reset the matrix would
    // be noticed.
    m_painter->translate(5, 5);
    const Matrix3 before = m_painter->getTransformMatrix();
    m_painter->pushTransformMatrix();
    m_painter->scale(3, 3);
    // Set between push and pop to show that only the matrix is stacked and the colour survives.
    m_painter->setColor(Color::red);
    m_painter->popTransformMatrix();
    EXPECT_EQ(m_painter->getTransformMatrix(), before);
    EXPECT_EQ(m_painter->getColor(), Color::red);

    LogCapture log;
    // One pop too many: the transform stays as it is and a single line is logged.
    m_painter->popTransformMatrix();
    EXPECT_EQ(m_painter->getTransformMatrix(), before);
    EXPECT_THAT(log.lines(), ElementsAre(testing::HasSubstr("transform stack is empty")));
}

TEST_F(PainterTransform, ProjectionMapsPixelsToTheTarget)
{
    // Pixel rows grow downwards and GL's clip space upwards, so the top-left pixel corner maps to
    // (-1, 1) and the bottom-right one to (1, -1).
    const auto corner = m_painter->getProjectionMatrix().map(0, 0);
    const auto far = m_painter->getProjectionMatrix().map(kWidth, kHeight);
    EXPECT_FLOAT_EQ(corner[0], -1);
    EXPECT_FLOAT_EQ(corner[1], 1);
    EXPECT_FLOAT_EQ(far[0], 1);
    EXPECT_FLOAT_EQ(far[1], -1);
}

using PainterColor = PainterTest;

TEST_F(PainterColor, OpacityMultipliesTheColoursAlpha)
{
    m_painter->setOpacity(0.5f);
    m_painter->setColor(Color::red);
    GLfloat current[4] = {};
    // Read from the driver, since the product of colour alpha and opacity is what has to arrive
    // there: 1 * 0.5.
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_THAT(current, ElementsAre(1, 0, 0, 0.5f));

    clearTo(Color::black);
    m_painter->drawFilledRect(Rect(0, 0, 4, 4));
    // Half of 255 over black gives 128 in the red channel.
    EXPECT_THAT(pixel(1, 1), NearRgb(Pixel{128, 0, 0, 255}, 1));
}

TEST_F(PainterColor, EveryVertexOfADrawTakesThePresentColour)
{
    // A draw of many vertices, a smaller one in another colour, the large one again: each
    // vertex has the colour set before its draw, whatever the draws before it had.
    CoordsBuffer many;
    // The rectangles start at x = 0, 20 and so on up to 780, so the checks at x = 1 and 781 look
    // at the first and the last.
    for(int i = 0; i < 40; ++i)
        many.addRect(Rect(i * 20, 100, 10, 10));
    clearTo(Color::black);
    m_painter->setColor(Color::red);
    m_painter->drawFillCoords(many);
    fill(Rect(0, 0, 4, 4), Color::blue);
    m_painter->setColor(Color::green);
    m_painter->setOpacity(0.5f);
    m_painter->drawFilledRect(Rect(10, 0, 4, 4));
    // No colour is set again after this: the second large draw has to use the green from before
    // the small one, now at full opacity.
    m_painter->setOpacity(1.0f);
    many.clear();
    for(int i = 0; i < 40; ++i)
        many.addRect(Rect(i * 20, 200, 10, 10));
    m_painter->drawFillCoords(many);
    EXPECT_TRUE(isColor(1, 101, Color::red));
    EXPECT_TRUE(isColor(781, 101, Color::red));
    EXPECT_TRUE(isColor(1, 1, Color::blue));
    EXPECT_THAT(pixel(11, 1), NearRgb(Pixel{0, 128, 0, 255}, 1));
    EXPECT_TRUE(isColor(1, 201, Color::green));
    EXPECT_TRUE(isColor(781, 201, Color::green));
}

TEST_F(PainterColor, ChangesBelowOneByteStepMakeNoGlCall)
{
    // Scaled by 255, the values 0.5, 0.501 and 0.5015 give 127.5, 127.8 and 127.9, which end up as
    // the same byte. The 0.51 below gives 130 and does count as a change.
    m_painter->setColor(Color(0.5f, 0.5f, 0.5f, 1.0f));
    test::GlCallCounter::reset();
    m_painter->setColor(Color(0.501f, 0.5015f, 0.5f, 1.0f));
    m_painter->setOpacity(m_painter->getOpacity());
    EXPECT_EQ(calls("glColor4f"), 0);
    m_painter->setColor(Color(0.51f, 0.5f, 0.5f, 1.0f));
    m_painter->setOpacity(0.25f);
    // One call for the new colour and one for the new opacity, which changes the alpha that is
    // sent.
    EXPECT_EQ(calls("glColor4f"), 2);
}

using PainterSavedState = PainterTest;

TEST_F(PainterSavedState, TenNestedSavesRestoreInOrderAndAnEleventhIsRefused)
{
    const Matrix3 identity;
    for(int i = 0; i < PainterOGL::kMaxSavedStates; ++i) {
        // The save comes before the changes, so the state saved in step i holds what step i - 1
        // set, and the first one holds the defaults.
        m_painter->saveState();
        m_painter->setColor(Color(i * 20, 0, 0, 255));
        m_painter->translate(1, 0);
        m_painter->setClipRect(Rect(i, i, 10, 10));
        m_painter->setCompositionMode(Painter::CompositionMode(i % 7));
    }
    const Color deepest = m_painter->getColor();
    {
        // This capture ends with the block, so the one further down sees only its own line.
        LogCapture log;
        m_painter->saveState();
        EXPECT_EQ(m_painter->getSavedStateCount(), PainterOGL::kMaxSavedStates);
        EXPECT_THAT(log.lines(), ElementsAre(testing::HasSubstr("already 10 states saved")));
    }
    // A refused save must leave the present state alone.
    EXPECT_EQ(m_painter->getColor(), deepest);

    for(int i = PainterOGL::kMaxSavedStates - 1; i >= 1; --i) {
        m_painter->restoreSavedState();
        // Restoring the save of step i brings back the values of step i - 1: the first pass, with
        // i = 9, expects red 160 and a clip at (8, 8).
        EXPECT_EQ(m_painter->getColor(), Color((i - 1) * 20, 0, 0, 255)) << i;
        EXPECT_EQ(m_painter->getClipRect(), Rect(i - 1, i - 1, 10, 10)) << i;
    }
    // The first save is left, taken before any change, so everything returns to its default.
    m_painter->restoreSavedState();
    EXPECT_EQ(m_painter->getColor(), Color::white);
    EXPECT_EQ(m_painter->getTransformMatrix(), identity);
    EXPECT_FALSE(m_painter->getClipRect().isValid());
    EXPECT_EQ(m_painter->getCompositionMode(), Painter::CompositionNormal);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    LogCapture log;
    m_painter->restoreSavedState();
    EXPECT_EQ(m_painter->getSavedStateCount(), 0);
    EXPECT_THAT(log.lines(), ElementsAre(testing::HasSubstr("no saved state")));
}

TEST_F(PainterSavedState, RestoreAfterSaveAndResetBringsBackWhatTheResetCleared)
{
    TexturePtr texture(new Texture(Size(4, 4)));
    // Each of these values differs from its default, so both the reset and the restore can be told
    // apart from no effect.
    m_painter->translate(7, 3);
    m_painter->setClipRect(Rect(1, 2, 30, 40));
    m_painter->setTexture(texture);
    m_painter->setAlphaWriting(true);
    m_painter->setOpacity(0.5f);
    const Matrix3 transform = m_painter->getTransformMatrix();

    m_painter->saveAndResetState();
    EXPECT_EQ(m_painter->getTransformMatrix(), Matrix3());
    EXPECT_FALSE(m_painter->getClipRect().isValid());
    EXPECT_EQ(m_painter->getTexture(), nullptr);
    EXPECT_FALSE(m_painter->getAlphaWriting());
    // A change of resolution between save and restore has to be undone as well, with the GL
    // viewport following.
    m_painter->setResolution(Size(64, 64));

    m_painter->restoreSavedState();
    EXPECT_EQ(m_painter->getTransformMatrix(), transform);
    EXPECT_EQ(m_painter->getClipRect(), Rect(1, 2, 30, 40));
    EXPECT_EQ(m_painter->getTexture(), texture.get());
    EXPECT_TRUE(m_painter->getAlphaWriting());
    EXPECT_FLOAT_EQ(m_painter->getOpacity(), 0.5f);
    EXPECT_EQ(m_painter->getResolution(), Size(kWidth, kHeight));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, ElementsAre(0, 0, kWidth, kHeight));
}

using PainterCache = PainterTest;

TEST_F(PainterCache, SettingTheSameStateAgainMakesNoGlCall)
{
    const Rect clip(1, 1, 50, 50);
    struct Setter
    {
        const char* name;
        std::function<void()> set;
        // False where the driver has no blend equations: the setter then makes no GL call even the
        // first time.
        bool reachesGl;
    };
    const Setter setters[] = {
        {"composition mode", [&] { m_painter->setCompositionMode(Painter::CompositionAdd); }, true},
        {"blend equation", [&] { m_painter->setBlendEquation(Painter::BlendEquationMax); },
         g_graphics.canUseBlendEquation()},
        {"clip rectangle", [&] { m_painter->setClipRect(clip); }, true},
        {"alpha writing", [&] { m_painter->setAlphaWriting(true); }, true},
    };
    for(const Setter& setter : setters) {
        test::GlCallCounter::reset();
        // The values differ from the defaults, so the first call has to reach the driver.
        setter.set();
        const int first = test::GlCallCounter::total();
        EXPECT_EQ(first > 0, setter.reachesGl) << setter.name;
        setter.set();
        // The counter isn't reset between the two calls, so an equal total means that the second
        // made none.
        EXPECT_EQ(test::GlCallCounter::total(), first) << setter.name << ": " << test::GlCallCounter::summary();
    }
}

TEST_F(PainterCache, RepeatedDrawsOnlySubmitVertices)
{
    TexturePtr texture(new Texture(ImagePtr(new Image(Size(8, 8)))));
    // Uncounted draws that bring the painter to a steady state; the last one is filled, so the
    // next textured draw has to switch.
    m_painter->setColor(Color::red);
    m_painter->drawFilledRect(Rect(0, 0, 10, 10));
    m_painter->drawTexturedRect(Rect(0, 0, 10, 10), texture, Rect(0, 0, 8, 8));
    m_painter->drawFilledRect(Rect(0, 0, 10, 10));

    // Filled and textured draws alternate: only the texture enable toggles between them.
    test::GlCallCounter::reset();
    m_painter->drawTexturedRect(Rect(0, 0, 10, 10), texture, Rect(0, 0, 8, 8));
    EXPECT_EQ(calls("glBindTexture"), 1) << test::GlCallCounter::summary();
    test::GlCallCounter::reset();
    for(int i = 0; i < 5; ++i)
        m_painter->drawTexturedRect(Rect(i, 0, 10, 10), texture, Rect(0, 0, 8, 8));
    EXPECT_EQ(calls("glDrawArrays"), 5);
    EXPECT_EQ(calls("glVertexPointer"), 5);
    EXPECT_EQ(calls("glTexCoordPointer"), 5);
    // Five draws with three calls each: 15 in total leaves no room for any state change.
    EXPECT_EQ(test::GlCallCounter::total(), 15) << test::GlCallCounter::summary();

    // Takes the switch from textured to filled drawing before the count starts.
    m_painter->drawFilledRect(Rect(0, 0, 10, 10));
    test::GlCallCounter::reset();
    for(int i = 0; i < 5; ++i)
        m_painter->drawFilledRect(Rect(i, 0, 10, 10));
    // Two calls per draw, as a filled rectangle has no texture coordinates to pass.
    EXPECT_EQ(test::GlCallCounter::total(), 10) << test::GlCallCounter::summary();
}

TEST_F(PainterCache, TextureBindsFollowTheGlName)
{
    TexturePtr a(new Texture(Size(4, 4)));
    TexturePtr b(new Texture(Size(8, 8)));
    m_painter->setTexture(a);
    test::GlCallCounter::reset();
    m_painter->setTexture(b);
    EXPECT_EQ(calls("glBindTexture"), 1);

    // Null forgets the binding, so the texture that was current is bound again.
    m_painter->setTexture(static_cast<Texture*>(nullptr));
    test::GlCallCounter::reset();
    m_painter->setTexture(b);
    EXPECT_EQ(calls("glBindTexture"), 1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), b->getId());
}

TEST_F(PainterCache, SameGlNameSkipsTheBindButLoadsTheMatrix)
{
    // An animation lends its frame's GL name: same name, other texture object and matrix.
    AnimatedTexture animation(Size(4, 4), {ImagePtr(new Image(Size(4, 4)))}, {100});
    // Gives the animation a matrix different from its frame's, so the switch has something to load
    // although the GL name stays the same.
    animation.setUpsideDown(true);
    m_painter->setTexture(animation.getFrames().front());
    test::GlCallCounter::reset();
    m_painter->setTexture(&animation);
    EXPECT_EQ(calls("glBindTexture"), 0);
    EXPECT_EQ(calls("glLoadMatrixf"), 1);
    EXPECT_EQ(m_painter->getTextureMatrix(), animation.getTransformMatrix());
    // The animation is a local object, so the painter must not keep pointing at it when the test
    // ends.
    m_painter->setTexture(static_cast<Texture*>(nullptr));
}

TEST_F(PainterCache, ResolutionOfAPainterThatIsNotCurrentLeavesTheViewport)
{
    PainterOGL1 other;
    test::GlCallCounter::reset();
    // The painter isn't bound, so it only stores the size and leaves the viewport of the current
    // painter alone.
    other.setResolution(Size(64, 32));
    EXPECT_EQ(calls("glViewport"), 0);
    EXPECT_EQ(calls("glLoadMatrixf"), 0);
    // The projection is worked out at once all the same: 64 pixels span the two units from -1 to
    // 1.
    EXPECT_FLOAT_EQ(other.getProjectionMatrix()(0, 0), 2.0f / 64);

    // Binding sends the stored resolution to GL.
    other.bind();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, ElementsAre(0, 0, 64, 32));
    other.unbind();
    // The fixture's painter becomes current again, so that GL matches what it has recorded before
    // the teardown uses it.
    m_painter->bind();
}

} // namespace
