/*
 * Checks Texture against what GL really stores, by asking for level sizes, parameters and pixels
 * instead of relying on the object's own answers alone. The TextureSize tests cover storage size,
 * padding, limits and mipmap levels; the TextureSampling tests cover filters, wrapping, the
 * coordinate matrix and drawing. Feature switches and limits are changed before the texture is
 * made, since construction already depends on them. The helpers bind the texture they inspect and
 * leave it bound.
 */
#include "glfixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include <framework/graphics/image.h>
#include <framework/graphics/texture.h>
#include <tests/platform/logcapture.h>

namespace {

using testing::ElementsAre;

// Writes four bytes per pixel, so it depends on the Image constructor choosing that format when
// none is given.
ImagePtr filledImage(const Size& size, const Color& color)
{
    ImagePtr image(new Image(size));
    for(int i = 0; i < size.area(); ++i) {
        uint8* p = image->getPixelData() + i * 4;
        p[0] = color.r();
        p[1] = color.g();
        p[2] = color.b();
        p[3] = color.a();
    }
    return image;
}

// A level that was never defined has width 0, which is how the tests find the end of a mipmap
// chain.
GLint levelWidth(GLuint id, int level)
{
    glBindTexture(GL_TEXTURE_2D, id);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

GLint parameter(GLuint id, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, id);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Level 0 of the texture, row by row from the first row stored.
std::vector<uint8> storedPixels(const Texture& texture)
{
    std::vector<uint8> pixels(size_t(texture.getGlSize().area()) * 4);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The row length is that of the storage, not of the picture: for a picture 300 wide stored 512
// wide, row 1 starts at byte 2048.
Pixel storedPixel(const std::vector<uint8>& pixels, const Texture& texture, int x, int y)
{
    const size_t at = (size_t(y) * texture.getGlSize().width() + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

TEST(TexturePowerOfTwo, RoundsEachSideUp)
{
    // The cases sit on both sides of the powers: 512 stays, 513 goes to 1024, and 0 stays 0.
    const std::pair<int, int> cases[] = {{0, 0},     {1, 1},     {2, 2},      {3, 4},
                                         {300, 512}, {512, 512}, {513, 1024}, {1025, 2048}};
    for(const auto& [side, rounded] : cases)
        EXPECT_EQ(Texture::powerOfTwo(side), rounded) << side;
}

using TextureSize = GlTest;

TEST_F(TextureSize, WithoutNonPowerOfTwoSupportTheStorageIsPaddedTransparent)
{
    g_graphics.featureSwitches().useNonPowerOfTwoTextures = false;
    Texture texture(filledImage(Size(300, 200), Color::red));
    EXPECT_EQ(texture.getSize(), Size(300, 200));
    EXPECT_EQ(texture.getGlSize(), Size(512, 256));
    // The matrix turns picture pixels into texture coordinates. The far corner gives 300 / 512 and
    // 200 / 256, not 1, so a draw of the whole picture stops where the padding starts.
    const auto u = texture.getTransformMatrix().map(300, 200);
    EXPECT_FLOAT_EQ(u[0], 300.0f / 512);
    EXPECT_FLOAT_EQ(u[1], 200.0f / 256);

    const std::vector<uint8> pixels = storedPixels(texture);
    // The last pixel of the picture is followed by the first padded column, 300, and the first
    // padded row, 200.
    EXPECT_EQ(storedPixel(pixels, texture, 299, 199), rgba(Color::red));
    EXPECT_EQ(storedPixel(pixels, texture, 300, 100), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(storedPixel(pixels, texture, 100, 200), (Pixel{0, 0, 0, 0}));
}

TEST_F(TextureSize, MipmapsAlwaysRoundToPowersOfTwo)
{
    // Without mipmaps the storage depends on the device, so the expected size is asked for rather
    // than fixed.
    const Size expected = g_graphics.canUseNonPowerOfTwoTextures() ? Size(300, 200) : Size(512, 256);
    Texture plain(filledImage(Size(300, 200), Color::blue));
    EXPECT_EQ(plain.getGlSize(), expected);
    EXPECT_FALSE(plain.hasMipmaps());
    Texture mipmapped(filledImage(Size(300, 200), Color::blue), true);
    EXPECT_EQ(mipmapped.getGlSize(), Size(512, 256));
    EXPECT_TRUE(mipmapped.hasMipmaps());
}

TEST_F(TextureSize, TheDevicesMaximumRefusesLargerPictures)
{
    g_graphics.setMaxTextureSize(1024);
    // Graphics is started again with the lower limit in place, and the next line confirms that it
    // holds.
    initGraphics();
    EXPECT_EQ(g_graphics.getMaxTextureSize(), 1024);

    Texture largest(filledImage(Size(1024, 1024), Color::white));
    EXPECT_EQ(largest.getGlSize(), Size(1024, 1024));
    EXPECT_EQ(levelWidth(largest.getId(), 0), 1024);

    LogCapture log;
    // One side that is a single pixel too large is enough to be refused, even though the other is
    // only 10.
    Texture refused(filledImage(Size(1025, 10), Color::white));
    EXPECT_EQ(refused.getSize(), Size(-1, -1));
    EXPECT_NE(refused.getId(), 0u); // a name without storage: the blank texture
    EXPECT_EQ(levelWidth(refused.getId(), 0), 0);
    EXPECT_THAT(log.lines(),
                ElementsAre("ERROR: loading texture with size 1025x10 failed, the maximum size allowed by the "
                            "graphics card is 1024x1024,to prevent crashes the texture will be displayed as a "
                            "blank texture"));

    // A texture made from a size alone gets no GL name when it is too large, unlike one made from
    // an image, which keeps a name.
    Texture target(Size(2000, 16));
    EXPECT_EQ(target.getId(), 0u);
    EXPECT_TRUE(target.isEmpty());
}

TEST_F(TextureSize, AFourByFourMipmapChainEndsAtOnePixelAndShrinksTheCallersImage)
{
    ImagePtr image = filledImage(Size(4, 4), Color::green);
    // The levels are 4, 2 and 1 pixels wide. They are made by halving the given image in place, so
    // a caller who still needs the full picture must keep a copy.
    Texture texture(image, true);
    EXPECT_EQ(levelWidth(texture.getId(), 0), 4);
    EXPECT_EQ(levelWidth(texture.getId(), 1), 2);
    EXPECT_EQ(levelWidth(texture.getId(), 2), 1);
    EXPECT_EQ(levelWidth(texture.getId(), 3), 0);
    EXPECT_EQ(image->getSize(), Size(1, 1));
    EXPECT_EQ(parameter(texture.getId(), GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
}

TEST_F(TextureSize, UploadReplacesSizeAndKeepsTheName)
{
    Texture texture(filledImage(Size(4, 4), Color::green), true);
    const uint32 id = texture.getId();
    texture.uploadPixels(filledImage(Size(8, 2), Color::red));
    EXPECT_EQ(texture.getId(), id);
    EXPECT_EQ(texture.getSize(), Size(8, 2));
    EXPECT_FALSE(texture.hasMipmaps());
    // The new picture comes without mipmaps. A mipmap filter left in place would need levels that
    // do not fit 8 x 2, and the texture would be incomplete.
    EXPECT_EQ(parameter(id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

TEST_F(TextureSize, LowerBytesPerPixelUploadAsLuminanceAndRgb)
{
    ImagePtr grey(new Image(Size(3, 1), 1));
    grey->getPixels() = {10, 20, 30};
    ImagePtr rgb(new Image(Size(3, 1), 3));
    rgb->getPixels() = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Texture greyTexture(grey), rgbTexture(rgb);
    const auto greyPixels = storedPixels(greyTexture);
    const auto rgbPixels = storedPixels(rgbTexture);
    // A single grey byte is read back in all three colour channels with full alpha; three bytes
    // keep their order and also get full alpha.
    EXPECT_EQ(storedPixel(greyPixels, greyTexture, 2, 0), (Pixel{30, 30, 30, 255}));
    EXPECT_EQ(storedPixel(rgbPixels, rgbTexture, 2, 0), (Pixel{7, 8, 9, 255}));
}

TEST_F(TextureSize, MipmapsOfLowerBytesPerPixelDefineEveryLevel)
{
    for(const int bpp : {1, 2, 3}) {
        SCOPED_TRACE(bpp);
        ImagePtr image(new Image(Size(4, 4), bpp));
        std::fill(image->getPixels().begin(), image->getPixels().end(), uint8(200));
        Texture texture(image, true);
        EXPECT_TRUE(texture.hasMipmaps());
        EXPECT_EQ(levelWidth(texture.getId(), 1), 2);
        EXPECT_EQ(levelWidth(texture.getId(), 2), 1);
        std::vector<uint8> last(4);
        // This reads level 2 of the texture that levelWidth() has just left bound.
        glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, last.data());
        EXPECT_EQ(last[0], 200);
        // With two bytes per pixel the second one is alpha, so it reads 200. The other formats
        // have no alpha and read 255.
        EXPECT_EQ(last[3], bpp == 2 ? 200 : 255);
    }
}

using TextureSampling = GlTest;

TEST_F(TextureSampling, FiltersAndWrapsFollowTheFlags)
{
    Texture texture(filledImage(Size(4, 4), Color::white));
    // Devices without clamp-to-edge fall back to repeating.
    const GLint clamp = g_graphics.canUseClampToEdge() ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    EXPECT_EQ(parameter(texture.getId(), GL_TEXTURE_WRAP_S), clamp);
    EXPECT_EQ(parameter(texture.getId(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    texture.setSmooth(true);
    texture.setRepeat(true);
    EXPECT_EQ(parameter(texture.getId(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(texture.getId(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(texture.getId(), GL_TEXTURE_WRAP_T), GL_REPEAT);

    Texture mipmapped(filledImage(Size(4, 4), Color::white), true);
    mipmapped.setSmooth(true);
    // Smoothness and mipmaps combine: the filter blends within a level and between levels.
    EXPECT_EQ(parameter(mipmapped.getId(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(TextureSampling, SmoothIsRefusedWithoutTheDevicesPermission)
{
    g_graphics.featureSwitches().useSmooth = false;
    Texture texture(filledImage(Size(4, 4), Color::white));
    // The counter is reset after construction, so the zero below means that the refused call
    // itself touches no GL state.
    test::GlCallCounter::reset();
    texture.setSmooth(true);
    EXPECT_FALSE(texture.isSmooth());
    EXPECT_EQ(test::GlCallCounter::total(), 0);
    texture.setSmooth(false); // unchanged
    EXPECT_EQ(test::GlCallCounter::total(), 0);
}

TEST_F(TextureSampling, UpsideDownFlipsOnlyTheMatrix)
{
    Texture texture(Size(64, 32));
    test::GlCallCounter::reset();
    texture.setUpsideDown(true);
    EXPECT_EQ(test::GlCallCounter::total(), 0);
    const float H = float(texture.getGlSize().height());
    // y maps to (32 - y) / H, so row 0 lands at 32 / H and row 32 at 0. The offset uses the
    // picture's height and the divisor the storage's, which matters when the storage is padded.
    EXPECT_EQ(texture.getTransformMatrix(),
              Matrix3(1.0f / texture.getGlSize().width(), 0, 0, 0, -1 / H, 0, 0, 32 / H, 1));
    const auto top = texture.getTransformMatrix().map(0, 0);
    EXPECT_FLOAT_EQ(top[1], 32 / H);
}

TEST_F(TextureSampling, HardwareMipmapsWhereTheDeviceAllows)
{
    Texture texture(filledImage(Size(8, 8), Color::white));
    // Where the device cannot build mipmaps, the call must report failure and leave the texture
    // marked as having none.
    if(!g_graphics.canUseHardwareMipmaps()) {
        EXPECT_FALSE(texture.buildHardwareMipmaps());
        EXPECT_FALSE(texture.hasMipmaps());
        return;
    }
    EXPECT_TRUE(texture.buildHardwareMipmaps());
    EXPECT_TRUE(texture.hasMipmaps());
    // 8, 4, 2 and 1 make level 3 the last one.
    EXPECT_EQ(levelWidth(texture.getId(), 3), 1);
    EXPECT_EQ(parameter(texture.getId(), GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
}

TEST_F(TextureSampling, ScreenCopyDrawnUpsideDownGivesTheScreenBack)
{
    m_painter->clear(Color::red);
    m_painter->setColor(Color::green);
    m_painter->drawFilledRect(Rect(0, 0, 10, 10));

    TexturePtr copy(new Texture(Size(kWidth, kHeight)));
    copy->setUpsideDown(true);
    copy->copyFromScreen(Rect(0, 0, kWidth, kHeight));
    // The copy's first stored row is the screen's bottom row.
    const std::vector<uint8> pixels = storedPixels(*copy);
    // Screen row 5 is stored at kHeight - 1 - 5, which is kHeight - 6.
    EXPECT_THAT(storedPixel(pixels, *copy, 5, kHeight - 6), NearRgb(rgba(Color::green), 0));
    EXPECT_THAT(storedPixel(pixels, *copy, 5, 5), NearRgb(rgba(Color::red), 0));

    // The screen's alpha was never written, so the copy is drawn over, not blended.
    m_painter->clear(Color::blue);
    m_painter->setColor(Color::white);
    m_painter->setCompositionMode(Painter::CompositionReplace);
    m_painter->drawTexturedRect(Rect(0, 0, kWidth, kHeight), copy, Rect(0, 0, kWidth, kHeight));
    // Blue would show wherever the copy was not drawn. Green at the top left and red at the bottom
    // left show that the picture came back the right way up.
    EXPECT_THAT(pixel(5, 5), NearRgb(rgba(Color::green), 0));
    EXPECT_THAT(pixel(20, 20), NearRgb(rgba(Color::red), 0));
    EXPECT_THAT(pixel(5, kHeight - 5), NearRgb(rgba(Color::red), 0));
}

TEST_F(TextureSampling, DestroyedTextureIsNotTakenForALaterOneAtTheSameAddress)
{
    auto* first = new Texture(filledImage(Size(2, 2), Color::red));
    TexturePtr holder(first);
    m_painter->setTexture(holder);
    // holder is the test's only reference, and dropping it must also clear the painter's current
    // texture.
    holder = nullptr;
    EXPECT_EQ(m_painter->getTexture(), nullptr);

    // Whatever address and name the next texture gets, it is bound and drawn.
    TexturePtr next(new Texture(filledImage(Size(2, 2), Color::green)));
    m_painter->clear(Color::black);
    m_painter->drawTexturedRect(Rect(0, 0, 10, 10), next, Rect(0, 0, 2, 2));
    EXPECT_THAT(pixel(5, 5), NearRgb(rgba(Color::green), 0));
}

} // namespace
