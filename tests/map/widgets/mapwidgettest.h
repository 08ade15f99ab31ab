#pragma once

#include <tests/ui/uistyletestfixture.h>

#include <client/map/mapwidgetluafunctions.h>

// The widget fixture with the UI manager and the Lua classes of the map's widgets. Widgets made
// by the fixture are reachable from Lua as globals and are destroyed at the end.
class MapWidgetTest : public UIStyleTest
{
protected:
    void SetUp() override
    {
        UIStyleTest::SetUp();
        registerMapWidgetLuaFunctions();
    }

    template<typename W>
    stdext::shared_object_ptr<W> makeWidget(const std::string& id, const UIWidgetPtr& parent = nullptr)
    {
        return make<W>(id, parent);
    }

    // A widget made by the UI manager from one markup node, child of the root.
    UIWidgetPtr fromMarkup(const std::string& text)
    {
        const UIWidgetPtr widget = g_ui.createWidgetFromQZML(node(text), g_ui.getRootWidget());
        if(widget)
            m_made.push_back(widget);
        return widget;
    }
};
