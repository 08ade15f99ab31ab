#pragma once

#include <string>
#include <unordered_map>

#include <framework/platform/inputevent.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/size.h>
#include <framework/ui/uiwidget.h>

// The user interface's manager: owns the root of the widget tree, decides which widget gets
// each input event, tracks the hovered, pressed and dragging widgets, draws the tree by pane
// and sizes the root to the window. The style sheets it holds are kept in uimanagerstyle.cpp.
class UIManager
{
public:
    using MousePositionSource = Point (*)();

    void init();
    void terminate();
    void render(Fw::DrawPane drawPane);
    void resize(const Size& size);
    void inputEvent(const InputEvent& event);

    void updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos, bool fireClicks);
    bool updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos);
    void updateHoveredWidget(bool now = false);

    void widgetAppeared(const UIWidgetPtr& widget);
    void widgetDisappeared(const UIWidgetPtr& widget);
    void widgetDestroyed(const UIWidgetPtr& widget);

    // Style sheets and widgets made from them.
    void clearStyles();
    bool importStyle(const std::string& file);
    QZMLNodePtr getStyle(const std::string& styleName);
    std::string getStyleClass(const std::string& styleName);
    // One "Name < Base" or "#Name < Base" declaration; throws on a bad one.
    void importStyleFromQZML(const QZMLNodePtr& styleNode);
    UIWidgetPtr loadUI(const std::string& file, const UIWidgetPtr& parent);
    UIWidgetPtr displayUI(const std::string& file);
    UIWidgetPtr createWidget(const std::string& styleName, const UIWidgetPtr& parent);
    UIWidgetPtr createWidgetFromQZML(const QZMLNodePtr& widgetNode, const UIWidgetPtr& parent);

    void setMouseReceiver(const UIWidgetPtr& widget) { m_mouseReceiver = widget; }
    void setKeyboardReceiver(const UIWidgetPtr& widget) { m_keyboardReceiver = widget; }
    void setDebugBoxesDrawing(bool enabled) { m_drawDebugBoxes = enabled; }
    // Where the pointer is; the window's by default. Tests drive it without a window.
    void setMousePositionSource(MousePositionSource source) { m_mousePosition = source; }

    const UIWidgetPtr& getRootWidget() const { return m_rootWidget; }
    const UIWidgetPtr& getMouseReceiver() const { return m_mouseReceiver; }
    const UIWidgetPtr& getKeyboardReceiver() const { return m_keyboardReceiver; }
    const UIWidgetPtr& getDraggingWidget() const { return m_draggingWidget; }
    const UIWidgetPtr& getHoveredWidget() const { return m_hoveredWidget; }
    const UIWidgetPtr& getPressedWidget() const { return m_pressedWidget; }
    bool isMouseGrabbed() const { return m_mouseReceiver != m_rootWidget; }
    bool isKeyboardGrabbed() const { return m_keyboardReceiver != m_rootWidget; }
    bool isDrawingDebugBoxes() const { return m_drawDebugBoxes; }

private:
    void onMousePress(const InputEvent& event);
    void onMouseRelease(const InputEvent& event);
    void onMouseMove(const InputEvent& event);
    void onMouseWheel(const InputEvent& event);
    void checkHoveredWidget();
    void updateHoverIfUnderMouse(const UIWidgetPtr& widget);
    Point mousePosition() const;

    UIWidgetPtr m_rootWidget;
    UIWidgetPtr m_mouseReceiver;
    UIWidgetPtr m_keyboardReceiver;
    UIWidgetPtr m_draggingWidget;
    UIWidgetPtr m_hoveredWidget;
    UIWidgetPtr m_pressedWidget;
    bool m_hoverUpdateScheduled = false;
    bool m_drawDebugBoxes = false;
    std::unordered_map<std::string, QZMLNodePtr> m_styles;
    MousePositionSource m_mousePosition = nullptr;
};

extern UIManager g_ui;
