#pragma once

#include <memory>
#include <string>
#include <vector>

#include <framework/graphics/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/fake/fakenativeservices.h>
#include <framework/platform/win32window.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uitextedit.h>
#include <tests/graphics/gl/glyphsheettest.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>

// Text edits on a real GL context with a generated font of fixed glyphs: every glyph is 6 x 10
// with one pixel of spacing, so glyph i of a line starts at x = 7 i; lines are 12 apart and the
// glyphs sit 3 below the line's top. The window's clipboard is the fake's; a Lua state holds
// the UI classes, and the clock is the test's.
class TextEditTest : public GlyphSheetTest
{
protected:
    static constexpr int kAdvance = 7;
    static constexpr int kGlyphWidth = 6;
    static constexpr int kGlyphHeight = 10;
    static constexpr int kYOffset = 3;

    void SetUp() override
    {
        GlyphSheetTest::SetUp();
        auto services = std::make_unique<FakeNativeServices>();
        m_fake = services.get();
        g_window.setNativeServices(std::move(services));
        write("fonts/fixed.qzfont", fontFile("fixed", "  fixed-glyph-width: 6\n  space-width: 6\n  default: true\n"));
        ASSERT_TRUE(g_fonts.importFont("/fonts/fixed"));
        g_fonts.setDefaultFont("fixed");
        g_lua.init();
        registerUiLuaFunctions();
        run("events = {}");
    }

    void TearDown() override
    {
        pumpDispatcher(2);
        for(const UIWidgetPtr& widget : m_made) {
            if(!widget->isDestroyed())
                widget->destroy();
        }
        m_made.clear();
        EXPECT_EQ(g_lua.stackSize(), 0) << "the test left values on the Lua stack";
        g_lua.closeLuaState();
        g_fonts.clearFonts();
        GlyphSheetTest::TearDown();
    }

    // A text edit at the rect with the text, laid out, the cursor at the end; also the Lua
    // global "edit".
    UITextEditPtr make(const std::string& text = "", const Rect& rect = Rect(100, 50, 50, 20))
    {
        UITextEditPtr edit(new UITextEdit);
        edit->setId("edit");
        edit->setRect(rect);
        pumpDispatcher();
        edit->setText(text);
        edit->setCursorPos(-1);
        g_lua.pushObject(edit);
        g_lua.setGlobal("edit");
        m_made.push_back(edit);
        return edit;
    }

    // The widget seen as a plain widget, as the UI manager sees it.
    static bool press(const UITextEditPtr& edit, Fw::Key key, int modifiers = Fw::KeyboardNoModifier)
    {
        return static_cast<UIWidget*>(edit.get())->onKeyPress(key, modifiers, 0);
    }

    std::string clipboard() const
    {
        const auto& contents = m_fake->clipboardContents();
        return contents ? std::string(contents->begin(), contents->end()) : "<none>";
    }
    void setClipboard(const std::string& text)
    {
        m_fake->setClipboardContents(std::u16string(text.begin(), text.end()));
    }

    // The screen rect of glyph i on a single line of an edit at (100, 50) without scrolling.
    static Rect glyphRect(int i, const Point& origin = Point(100, 50))
    {
        return Rect(origin.x + kAdvance * i, origin.y + kYOffset, kGlyphWidth, kGlyphHeight);
    }

    void run(const std::string& code) { test::runLua(code); }
    std::string eval(const std::string& expression) { return test::evalLua(expression); }

    FakeNativeServices* m_fake = nullptr;
    ManualClock m_clock{1000};
    std::vector<UIWidgetPtr> m_made;
};
