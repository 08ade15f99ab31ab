#pragma once

#include <tests/graphics/gl/glyphsheettest.h>

#include <framework/graphics/fontmanager.h>
#include <framework/graphics/texturemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uiwidget.h>
#include <tests/support/dispatcherpump.h>

// Widgets on the GL fixture with its glyph sheet: a Lua state with the widget classes, the
// test font imported as the default, and pictures written to the resource directory.
class UIGlTest : public GlyphSheetTest
{
protected:
    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        g_textures.init();
        g_lua.init();
        registerUiLuaFunctions();
        write("fonts/test.qzfont", fontFile("test"));
        ASSERT_TRUE(g_fonts.importFont("/fonts/test"));
        g_fonts.setDefaultFont("test");
    }

    void TearDown() override
    {
        // Deferred geometry events reach Lua, so they run before it closes.
        pumpDispatcher(2);
        for(const UIWidgetPtr& widget : m_made)
            widget->destroy();
        m_made.clear();
        g_lua.closeLuaState();
        g_textures.terminate();
        g_fonts.clearFonts();
        GlyphSheetTest::TearDown();
    }

    UIWidgetPtr make(const Rect& rect)
    {
        const UIWidgetPtr widget(new UIWidget);
        widget->setRect(rect);
        m_made.push_back(widget);
        return widget;
    }

    // Clears the screen to black, draws the widget's own picture and finishes.
    void drawAlone(const UIWidgetPtr& widget)
    {
        m_painter->clear(Color::black);
        widget->drawSelf(Fw::ForegroundPane);
        glFinish();
    }

    // A picture of width x height whose pixels the function colours.
    template<typename F>
    static std::string picture(int width, int height, F colorAt)
    {
        std::vector<uint8> pixels;
        for(int y = 0; y < height; ++y) {
            for(int x = 0; x < width; ++x) {
                const Color c = colorAt(x, y);
                pixels.insert(pixels.end(), {c.r(), c.g(), c.b(), c.a()});
            }
        }
        return pngBytes(width, height, pixels);
    }

    std::vector<UIWidgetPtr> m_made;
};
