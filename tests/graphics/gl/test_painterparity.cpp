/*
 * Draws each scene of a table once through the OpenGL 1 painter and once through the OpenGL 2
 * painter, and compares what was read back. SetUp makes the texture and the font that the scenes
 * share; render() selects an engine, resets and clears, runs the scene and returns the pixels.
 * differingPixels() then decides whether two results count as equal. A further render of an empty
 * scene guards against a comparison of two blank pictures.
 */
#include "glyphsheettest.h"
#include "shadertest.h"

#include <functional>
#include <vector>

#include <framework/graphics/image.h>
#include <framework/graphics/painterogl2.h>
#include <framework/graphics/texture.h>

namespace {

// The same draws through the OpenGL 1 and the OpenGL 2 painter must give the same pixels.
class PainterParity : public GlyphSheetTest
{
protected:
    static constexpr int kAreaWidth = 240;
    static constexpr int kAreaHeight = 160;

    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        // The skip returns from SetUp, so m_texture and m_font stay null; the test body does not
        // run then.
        if(!g_painterOGL2)
            GTEST_SKIP() << "the driver has no OpenGL 2.0";
        ImagePtr image(new Image(Size(4, 4)));
        const Color colors[4] = {Color::red, Color::green, Color::blue, Color(255, 255, 0, 128)};
        for(int i = 0; i < 16; ++i) {
            // i counts pixels row by row, so i / 2 % 2 is the column half and i / 8 the row half.
            // Pixel 6 (column 2, row 1) gives index 1, green; pixel 13 (column 1, row 3) gives 2,
            // blue. Four different 2 x 2 blocks make a flipped or shifted picture show up.
            const Color& c = colors[(i / 2 % 2) + (i / 8) * 2];
            uint8* p = image->getPixelData() + i * 4;
            p[0] = c.r(), p[1] = c.g(), p[2] = c.b(), p[3] = c.a();
        }
        m_texture = TexturePtr(new Texture(image));
        m_font = loadFont("  space-width: 4\n");
    }

    std::vector<uint8> render(Graphics::PainterEngine engine, const std::function<void(Painter&)>& scene)
    {
        g_graphics.selectPainterEngine(engine);
        g_painter->resetState();
        g_painter->clear(Color(20, 40, 60, 255));
        scene(*g_painter);
        // Resetting again keeps a clip, blend or transform set by the scene from reaching whatever
        // is drawn next.
        g_painter->resetState();
        std::vector<uint8> pixels(size_t(kAreaWidth) * kAreaHeight * 4);
        // GL counts rows from the bottom, so the top kAreaHeight rows of the target start at
        // kHeight - kAreaHeight.
        glReadPixels(0, kHeight - kAreaHeight, kAreaWidth, kAreaHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The count of pixels where some channel differs by more than 2.
    static int differingPixels(const std::vector<uint8>& a, const std::vector<uint8>& b)
    {
        int count = 0;
        // Only a's size bounds the loop, so b must be at least as long; render() returns 240 * 160
        // * 4 bytes each time.
        for(size_t i = 0; i < a.size(); i += 4) {
            for(size_t c = 0; c < 4; ++c) {
                if(std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    TexturePtr m_texture;
    BitmapFontPtr m_font;
};

TEST_F(PainterParity, SameDrawsGiveTheSamePixels)
{
    const std::pair<const char*, std::function<void(Painter&)>> scenes[] = {
        {"solid shapes with colour and opacity",
         [](Painter& p) {
             p.setColor(Color(255, 128, 0, 200));
             p.setOpacity(0.5f);
             p.drawFilledRect(Rect(10, 10, 50, 30));
             p.setOpacity(1.0f);
             p.drawBoundingRect(Rect(70, 10, 40, 40), 3);
             p.drawFilledTriangle(Point(120, 10), Point(180, 60), Point(120, 60));
         }},
        {"composition modes and blend equations",
         [](Painter& p) {
             p.setColor(Color(200, 100, 50, 160));
             p.drawFilledRect(Rect(0, 0, 240, 70));
             // The mode is also the column: mode 2 fills x 60 to 84. Each column lies over the
             // first rectangle down to y 69 and over the bare clear colour from y 70 to 99.
             for(int mode = 0; mode <= Painter::CompositionEraseAlpha; ++mode) {
                 p.setCompositionMode(Painter::CompositionMode(mode));
                 p.setColor(Color(50, 180, 255, 120));
                 p.drawFilledRect(Rect(mode * 30, 20, 25, 80));
             }
             p.setCompositionMode(Painter::CompositionNormal);
             p.setBlendEquation(Painter::BlendEquationMax);
             p.drawFilledRect(Rect(0, 120, 100, 20));
         }},
        {"clipping",
         [](Painter& p) {
             p.setClipRect(Rect(20, 30, 60, 50));
             p.setColor(Color::green);
             // The rectangle covers the whole area, so the clip alone limits the result to 60 x 50
             // pixels.
             p.drawFilledRect(Rect(0, 0, 240, 160));
         }},
        {"transforms",
         [this](Painter& p) {
             p.pushTransformMatrix();
             p.translate(60, 20);
             p.rotate(0.3f);
             p.scale(1.5f, 0.75f);
             p.setColor(Color::yellow);
             p.drawFilledRect(Rect(0, 0, 40, 40));
             p.setColor(Color::white);
             p.drawTexturedRect(Rect(50, 0, 40, 40), m_texture, Rect(0, 0, 4, 4));
             p.popTransformMatrix();
             p.rotate(120, 120, 0.5f);
             p.drawFilledRect(Rect(100, 100, 30, 20));
         }},
        {"textures",
         [this](Painter& p) {
             p.drawTexturedRect(Rect(0, 0, 64, 64), m_texture, Rect(0, 0, 4, 4));
             p.drawUpsideDownTexturedRect(Rect(70, 0, 64, 64), m_texture, Rect(0, 0, 4, 4));
             p.setColor(Color(255, 255, 255, 128));
             // The source is the middle of the picture, one pixel of each colour, so a wrong
             // repeat changes the pattern.
             p.drawRepeatedTexturedRect(Rect(140, 0, 90, 70), m_texture, Rect(1, 1, 2, 2));
             p.setColor(Color(128, 255, 128, 255));
             p.drawTexturedRect(Rect(0, 80, 120, 60), m_texture, Rect(0, 0, 2, 4));
             CoordsBuffer buffer;
             buffer.addRect(Rect(130, 90, 40, 40));
             p.drawFillCoords(buffer);
         }},
        {"text",
         [this](Painter& p) {
             p.setColor(Color(255, 200, 0, 255));
             m_font->drawTextAt("abc wix", Point(5, 5));
             p.setColor(Color(0, 255, 255, 128));
             m_font->drawText("a b\nw", Rect(40, 60, 100, 60), Fw::AlignCenter);
         }},
    };
    for(const auto& [name, scene] : scenes) {
        const std::vector<uint8> opengl1 = render(Graphics::PainterEngineOpenGL1, scene);
        const std::vector<uint8> opengl2 = render(Graphics::PainterEngineOpenGL2, scene);
        EXPECT_EQ(differingPixels(opengl1, opengl2), 0) << name;
        // A scene that draws nothing proves nothing.
        EXPECT_GT(differingPixels(opengl1, render(Graphics::PainterEngineOpenGL1, [](Painter&) {})), 100) << name;
    }
}

} // namespace
