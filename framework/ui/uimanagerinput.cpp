// UIManager input dispatch: which widgets are offered each event, in which order, and the
// press, click, drag and drop rules of the left button.
#include <framework/ui/uimanager.h>

#include <algorithm>
#include <cmath>

#include <framework/ui/uiwidget.h>

namespace {

// Offers the event along the list, which holds its widgets for the whole walk; the first
// handler that takes it ends the walk.
template<typename Offer>
void offerAlong(const UIWidgetList& widgetList, Offer offer)
{
    for(const UIWidgetPtr& widget : widgetList) {
        if(offer(widget))
            break;
    }
}

constexpr float kDragStartDistance = 4.0f;

} // namespace

void UIManager::inputEvent(const InputEvent& event)
{
    // Both receivers are null before init and after terminate, and events are then dropped.
    if(!m_keyboardReceiver || !m_mouseReceiver)
        return;
    switch(event.type) {
    case Fw::KeyText: m_keyboardReceiver->propagateOnKeyText(event.keyText); break;
    case Fw::KeyDown: m_keyboardReceiver->propagateOnKeyDown(event.keyCode, event.keyboardModifiers); break;
    case Fw::KeyPress:
        m_keyboardReceiver->propagateOnKeyPress(event.keyCode, event.keyboardModifiers, event.autoRepeatTicks);
        break;
    case Fw::KeyUp: m_keyboardReceiver->propagateOnKeyUp(event.keyCode, event.keyboardModifiers); break;
    case Fw::MousePress: onMousePress(event); break;
    case Fw::MouseRelease: onMouseRelease(event); break;
    case Fw::MouseMove: onMouseMove(event); break;
    case Fw::MouseWheel: onMouseWheel(event); break;
    default: break;
    }
}

void UIManager::onMousePress(const InputEvent& event)
{
    // Only the left button changes the pressed widget. The search starts at the mouse receiver, so
    // it follows a grab, and a press over a disabled widget leaves none pressed.
    if(event.mouseButton == Fw::MouseLeftButton && m_mouseReceiver->isVisible()) {
        UIWidgetPtr pressedWidget = m_mouseReceiver->recursiveGetChildByPos(event.mousePos, false);
        if(pressedWidget && pressedWidget->isDisabled())
            pressedWidget = nullptr;
        updatePressedWidget(pressedWidget, event.mousePos, true);
    }
    UIWidgetList widgetList;
    m_mouseReceiver->propagateOnMouseEvent(event.mousePos, widgetList);
    offerAlong(widgetList, [&event](const UIWidgetPtr& widget) {
        // Focus comes before the offer, so each widget asked is focused even if it then declines
        // the press.
        widget->recursiveFocus(Fw::MouseFocusReason);
        return widget->onMousePress(event.mousePos, event.mouseButton);
    });
}

void UIManager::onMouseRelease(const InputEvent& event)
{
    const bool leftButton = event.mouseButton == Fw::MouseLeftButton;
    bool accepted = false;
    // The drag ends before the release is offered. If its end is accepted, no widget gets
    // onMouseRelease; otherwise the release goes on like an ordinary one.
    if(m_draggingWidget && leftButton)
        accepted = updateDraggingWidget(nullptr, event.mousePos);

    if(!accepted) {
        UIWidgetList widgetList;
        m_mouseReceiver->propagateOnMouseEvent(event.mousePos, widgetList);
        // The pressed widget always sees the release first, wherever the pointer is.
        if(m_pressedWidget) {
            // Taken out of its old place first, so that it is not offered the release twice.
            const auto it = std::find(widgetList.begin(), widgetList.end(), m_pressedWidget);
            if(it != widgetList.end())
                widgetList.erase(it);
            widgetList.push_front(m_pressedWidget);
        }
        offerAlong(widgetList, [&event](const UIWidgetPtr& widget) {
            return widget->onMouseRelease(event.mousePos, event.mouseButton);
        });
    }

    // Tested again because a release handler may have changed it. An accepted drop does not count
    // as a click as well, and releasing another button leaves the widget pressed.
    if(m_pressedWidget && leftButton)
        updatePressedWidget(nullptr, event.mousePos, !accepted);
}

void UIManager::onMouseMove(const InputEvent& event)
{
    if(m_pressedWidget && m_pressedWidget->isDraggable() && m_draggingWidget != m_pressedWidget) {
        // Measured from the click, not from the previous move, so many small moves add up to a
        // drag.
        const Point delta = event.mousePos - m_pressedWidget->getLastClickPosition();
        const float distance = std::sqrt(static_cast<float>(delta.x) * static_cast<float>(delta.x) +
                                         static_cast<float>(delta.y) * static_cast<float>(delta.y));
        // The drag enters where the pointer was before this event: at (105, 50) after a move of
        // (5, 0), onDragEnter gets (100, 50), and onDragMove below then gets the whole move. If
        // onDragEnter refuses, the next move far enough from the click asks again.
        if(distance >= kDragStartDistance)
            updateDraggingWidget(m_pressedWidget, event.mousePos - event.mouseMoved);
    }

    updateHoveredWidget(true);

    // A dragging widget that takes the move ends the event here; otherwise it is offered along the
    // list as usual.
    if(const UIWidgetPtr dragging = m_draggingWidget;
       dragging && dragging->onDragMove(event.mousePos, event.mouseMoved))
        return;

    UIWidgetList widgetList;
    m_mouseReceiver->propagateOnMouseMove(event.mousePos, event.mouseMoved, widgetList);
    offerAlong(widgetList,
               [&event](const UIWidgetPtr& widget) { return widget->onMouseMove(event.mousePos, event.mouseMoved); });
}

void UIManager::onMouseWheel(const InputEvent& event)
{
    // The root, not the mouse receiver: a grab does not capture the wheel.
    UIWidgetList widgetList;
    m_rootWidget->propagateOnMouseEvent(event.mousePos, widgetList);
    offerAlong(widgetList, [&event](const UIWidgetPtr& widget) {
        return widget->onMouseWheel(event.mousePos, event.wheelDirection);
    });
}
