#pragma once

#include <functional>
#include <utility>

#include <framework/platform/inputevent.h>
#include <framework/stdext/size.h>
#include <framework/ui/uiwidget.h>

// Stands in for the UI manager until input dispatch and style sheets are built: it owns the
// real root widget, sizes and draws it, and keeps the mouse and keyboard receivers. Input is
// not dispatched, no widget is ever hovered, pressed or dragged, and the requests to look for
// the hovered widget again are only counted.
class PlaceholderUIManager
{
public:
    using RenderHook = std::function<void(Fw::DrawPane)>;

    void init();
    void terminate();
    void resize(const Size& size);
    void inputEvent(const InputEvent& event);
    void render(Fw::DrawPane drawPane);

    void updateHoveredWidget(bool now = false);
    void widgetAppeared(const UIWidgetPtr& widget);
    void widgetDisappeared(const UIWidgetPtr& widget);

    void setMouseReceiver(const UIWidgetPtr& widget) { m_mouseReceiver = widget; }
    void setKeyboardReceiver(const UIWidgetPtr& widget) { m_keyboardReceiver = widget; }
    void setDebugBoxesDrawing(bool enabled) { m_drawDebugBoxes = enabled; }

    const UIWidgetPtr& getRootWidget() const { return m_rootWidget; }
    const UIWidgetPtr& getMouseReceiver() const { return m_mouseReceiver; }
    const UIWidgetPtr& getKeyboardReceiver() const { return m_keyboardReceiver; }
    const UIWidgetPtr& getHoveredWidget() const { return m_hoveredWidget; }
    const UIWidgetPtr& getPressedWidget() const { return m_pressedWidget; }
    const UIWidgetPtr& getDraggingWidget() const { return m_draggingWidget; }
    bool isDrawingDebugBoxes() const { return m_drawDebugBoxes; }

    // Test control: how often a new look for the hovered widget was asked for.
    int takeHoverChecks() { return std::exchange(m_hoverChecks, 0); }
    // Test control: draws in place of the widgets, after the clear.
    void setRenderHook(RenderHook hook) { m_renderHook = std::move(hook); }

private:
    UIWidgetPtr m_rootWidget;
    UIWidgetPtr m_mouseReceiver;
    UIWidgetPtr m_keyboardReceiver;
    UIWidgetPtr m_hoveredWidget;
    UIWidgetPtr m_pressedWidget;
    UIWidgetPtr m_draggingWidget;
    bool m_drawDebugBoxes = false;
    int m_hoverChecks = 0;
    RenderHook m_renderHook;
};

extern PlaceholderUIManager g_ui;
