// UIWidget event hand-down: the mouse lists the UI manager offers events along, and the key
// events that travel down the chain of focused children.
#include <framework/ui/uiwidget.h>

#include <algorithm>

// Collects the widgets a mouse event may be offered to and passes key events to the focused part
// of the tree. Mouse lists are filled from the inside out: children add themselves before their
// parent does. Key events go down first, and a widget's own handler runs only when no focused
// child has handled the event. A true result stops the search among siblings.
bool UIWidget::propagateOnMouseEvent(const Point& mousePos, UIWidgetList& widgetList)
{
    bool taken = false;
    // Children are tried only when the point is inside the padding rect; on the border the widget
    // lists just itself.
    if(containsPaddingPoint(mousePos)) {
        // Goes backwards because later children are drawn over earlier ones, so the topmost is
        // asked first.
        for(auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            const UIWidgetPtr& child = *it;
            if(child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->containsPoint(mousePos) &&
               child->propagateOnMouseEvent(mousePos, widgetList)) {
                taken = true;
                break;
            }
        }
    }
    widgetList.push_back(self());
    // A phantom widget is listed but does not claim the point, so its parent goes on to the
    // sibling beneath it.
    return taken || !m_phantom;
}

// Does no hit test: visible and enabled descendants are listed wherever the mouse is.
bool UIWidget::propagateOnMouseMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgetList)
{
    for(const UIWidgetPtr& child : m_children) {
        if(child->isExplicitlyVisible() && child->isExplicitlyEnabled())
            child->propagateOnMouseMove(mousePos, mouseMoved, widgetList);
    }
    widgetList.push_back(self());
    return true;
}

// Returns a separate list, so key handlers may change the focus or the children while the caller
// is still looping.
UIWidgetList UIWidget::focusedChildrenSnapshot() const
{
    UIWidgetList focused;
    for(const UIWidgetPtr& child : m_children) {
        if(child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->isFocused())
            focused.push_back(child);
    }
    return focused;
}

bool UIWidget::propagateOnKeyText(const std::string& keyText)
{
    for(const UIWidgetPtr& child : focusedChildrenSnapshot()) {
        if(child->propagateOnKeyText(keyText))
            return true;
    }
    return onKeyText(keyText);
}

bool UIWidget::propagateOnKeyDown(uint8 keyCode, int keyboardModifiers)
{
    for(const UIWidgetPtr& child : focusedChildrenSnapshot()) {
        if(child->propagateOnKeyDown(keyCode, keyboardModifiers))
            return true;
    }
    return onKeyDown(keyCode, keyboardModifiers);
}

bool UIWidget::propagateOnKeyUp(uint8 keyCode, int keyboardModifiers)
{
    for(const UIWidgetPtr& child : focusedChildrenSnapshot()) {
        if(child->propagateOnKeyUp(keyCode, keyboardModifiers))
            return true;
    }
    return onKeyUp(keyCode, keyboardModifiers);
}

bool UIWidget::propagateOnKeyPress(uint8 keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    for(const UIWidgetPtr& child : focusedChildrenSnapshot()) {
        if(child->propagateOnKeyPress(keyCode, keyboardModifiers, autoRepeatTicks))
            return true;
    }
    // Held keys repeat for this widget only once its own delay has passed.
    if(autoRepeatTicks == 0 || autoRepeatTicks >= m_autoRepeatDelay)
        return onKeyPress(keyCode, keyboardModifiers, autoRepeatTicks);
    return false;
}
