#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <framework/core/graphicalapplication.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uiwidget.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>
#include <tests/support/recordingpainter.h>
#include <tests/support/stubwindow.h>

// A Lua state with the widget class and a manual clock. Widgets made through the fixture are
// destroyed at the end, which ends their parent-child cycles. Lua handlers made by recorder
// append "event id args..." lines to the global table `events`.
class UIWidgetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_repaintWasPending = g_app.isRepaintPending();
        g_lua.init();
        registerUiLuaFunctions();
        run(R"(
            events = {}
            function recorder(name)
                return function(self, ...)
                    local line = name .. ' ' .. self:getId()
                    for i = 1, select('#', ...) do
                        local v = select(i, ...)
                        if type(v) == 'userdata' then v = v:getId()
                        elseif type(v) == 'table' then
                            local parts = {}
                            for _, key in ipairs({'x', 'y', 'width', 'height'}) do
                                if v[key] ~= nil then table.insert(parts, tostring(v[key])) end
                            end
                            v = table.concat(parts, ',')
                        end
                        line = line .. ' ' .. tostring(v)
                    end
                    table.insert(events, line)
                end
            end
        )");
    }

    void TearDown() override
    {
        pumpDispatcher(2);
        for(const UIWidgetPtr& widget : m_made) {
            if(!widget->isDestroyed())
                widget->destroy();
        }
        m_made.clear();
        drawOwedFrame();
        EXPECT_EQ(g_lua.stackSize(), 0) << "the test left values on the Lua stack";
        g_lua.closeLuaState();
    }

    // A widget of class W with the id, also reachable from Lua as the global of that name.
    template<typename W = UIWidget>
    stdext::shared_object_ptr<W> make(const std::string& id, const UIWidgetPtr& parent = nullptr)
    {
        stdext::shared_object_ptr<W> widget(new W);
        widget->setId(id);
        if(parent)
            parent->addChild(widget);
        g_lua.pushObject(widget);
        g_lua.setGlobal(id);
        m_made.push_back(widget);
        return widget;
    }

    // The recorded events, and clears them.
    std::vector<std::string> takeEvents()
    {
        std::vector<std::string> lines;
        const int count = std::stoi(eval("#events"));
        for(int i = 1; i <= count; ++i)
            lines.push_back(eval("events[" + std::to_string(i) + "]"));
        run("events = {}");
        return lines;
    }

    void run(const std::string& code) { test::runLua(code); }
    std::string eval(const std::string& expression) { return test::evalLua(expression); }

    ManualClock m_clock{1000};
    std::vector<UIWidgetPtr> m_made;

private:
    class ShownWindow : public StubWindow
    {
    public:
        ShownWindow() { m_visible = true; }
    };

    // Changed widgets ask the application for a repaint, which only a drawn frame answers: one
    // frame on a window and painter of its own leaves the next test of the process none pending.
    void drawOwedFrame()
    {
        if(m_repaintWasPending || !g_app.isRepaintPending())
            return;
        ShownWindow window;
        RecordingPainter painter;
        PlatformWindow& previous = g_app.getWindow();
        g_app.setWindow(&window);
        g_app.frameLoopTurn();
        g_app.setWindow(&previous);
        EXPECT_FALSE(g_app.isRepaintPending()) << "a frame was drawn";
    }

    bool m_repaintWasPending = false;
};

using Lines = std::vector<std::string>;
