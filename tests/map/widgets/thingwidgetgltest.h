#pragma once

#include <tests/graphics/gl/glyphsheettest.h>

#include <sstream>

#include <client/client.h>
#include <client/game/game.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/texturemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uimanager.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

// The map's widgets on a GL context with the UI manager and the client's Lua classes, a default font whose digits are opaque
// white blocks, and generated appearances (file codes of version 1000):
//   items 100 stackable and 101 plain, both of sprite 1 (solid green); 102 stackable of sprite
//   0 (nothing drawn); creature 128 of sprite 2 (solid blue).
class ThingWidgetGlTest : public GlyphSheetTest
{
protected:
    static constexpr int kStackable = 100;
    static constexpr int kPlain = 101;
    static constexpr int kInvisibleStackable = 102;
    static inline const Color kGreen{0, 255, 0};

    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        writeSheet("fonts/sheet.png", {{'0', 5}, {'1', 3}, {'2', 5}, {'7', 5}});
        // Under the name creatures ask for.
        write("fonts/test.qzfont", fontFile("verdana-11px-rounded"));
        ASSERT_TRUE(g_fonts.importFont("/fonts/test"));
        g_fonts.setDefaultFont("verdana-11px-rounded");
        g_textures.init();
        g_lua.init();
        registerUiLuaFunctions();
        Client::registerLuaFunctions();
        g_ui.init();
        g_things.init();
        g_game.setClientVersion(1000);
        for(Qzc::GameFeature feature : {Qzc::WideSpriteIds, Qzc::SpriteAlpha, Qzc::AnimatorBlocks})
            g_game.disableFeature(feature);
        loadSprites();
        loadAppearances();
    }
    void TearDown() override
    {
        pumpDispatcher(2);
        for(const UIWidgetPtr& widget : m_made) {
            if(!widget->isDestroyed())
                widget->destroy();
        }
        m_made.clear();
        g_ui.terminate();
        g_things.terminate();
        g_sprites.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        g_textures.terminate();
        g_fonts.clearFonts();
        GlyphSheetTest::TearDown();
    }

    template<typename W>
    stdext::shared_object_ptr<W> makeWidget(const std::string& id, const Rect& rect)
    {
        stdext::shared_object_ptr<W> widget(new W);
        widget->setId(id);
        widget->setRect(rect);
        g_lua.pushObject(widget);
        g_lua.setGlobal(id);
        m_made.push_back(widget);
        return widget;
    }
    // A widget made by the UI manager from markup text, child of the root.
    UIWidgetPtr fromMarkup(const std::string& text)
    {
        std::istringstream in(text);
        const UIWidgetPtr widget =
            g_ui.createWidgetFromQZML(QZMLDocument::parse(in, "/test.qzui")->children().front(), g_ui.getRootWidget());
        if(widget)
            m_made.push_back(widget);
        return widget;
    }

    // Clears the screen to black, draws the widget's foreground pane and finishes.
    void drawAlone(const UIWidgetPtr& widget)
    {
        m_painter->clear(Color::black);
        widget->drawSelf(Fw::ForegroundPane);
        glFinish();
    }
    // Colours compared without alpha, which the painter does not write.
    static Pixel rgb(const Color& color) { return {color.r(), color.g(), color.b(), 255}; }
    Pixel at(int x, int y) const
    {
        Pixel p = pixel(x, y);
        p[3] = 255;
        return p;
    }

    void run(const std::string& code) { test::runLua(code); }
    std::string eval(const std::string& expression) { return test::evalLua(expression); }

    std::vector<UIWidgetPtr> m_made;

private:
    void loadSprites()
    {
        tools::SprPlan plan;
        for(const tools::SprPixel& color : {tools::SprPixel{0, 255, 0}, tools::SprPixel{0, 0, 255}}) {
            tools::SprSprite sprite;
            sprite.runs = {{0, std::vector<tools::SprPixel>(32 * 32, color)}};
            plan.sprites.push_back(sprite);
        }
        write("things.spr", tools::makeSpr(plan));
        ASSERT_TRUE(g_sprites.loadSpr("things"));
    }
    void loadAppearances()
    {
        datgen::DatFile dat;
        dat.counts[0] = 102;
        dat.counts[1] = 130;
        dat.at(0, kStackable).flag(5);
        dat.at(0, kPlain);
        dat.at(0, kInvisibleStackable).flag(5).group().sprites = {0};
        dat.at(1, 128).group().firstSprite = 2;
        write("things.dat", datgen::build(dat, datgen::Layout()));
        ASSERT_TRUE(g_things.loadDat("things"));
    }
};
