/*
 * Runs the widget tree's life and tracks which widget is hovered, pressed or dragged. init makes
 * the root and points both input receivers at it; terminate destroys it and drops the references.
 * The pressed and hovered members change before the widgets concerned are told, so their handlers
 * read the new state. Hover changes caused by the tree are gathered into one search on the
 * dispatcher, while passing now searches at once.
 */
#include <framework/ui/uimanager.h>

#include <framework/core/eventdispatcher.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/platform/win32window.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/ui/uirect.h>
#include <framework/ui/uiwidget.h>

UIManager g_ui ZX_SINGLETON_ORDER(UI);
static SingletonMark s_uiMark ZX_SINGLETON_ORDER(UI)("g_ui");

void UIManager::init()
{
    m_rootWidget = UIWidgetPtr(new UIWidget);
    m_rootWidget->setId("root");
    m_mouseReceiver = m_rootWidget;
    m_keyboardReceiver = m_rootWidget;
}

void UIManager::terminate()
{
    // The root goes first, while the manager still holds its references. A hover search still
    // queued after this finds no root and returns.
    if(m_rootWidget)
        m_rootWidget->destroy();
    m_mouseReceiver = nullptr;
    m_keyboardReceiver = nullptr;
    m_rootWidget = nullptr;
    m_draggingWidget = nullptr;
    m_hoveredWidget = nullptr;
    m_pressedWidget = nullptr;
    clearStyles();
}

void UIManager::render(Fw::DrawPane drawPane)
{
    if(m_rootWidget)
        m_rootWidget->draw(m_rootWidget->getRect(), drawPane);
}

void UIManager::resize(const Size&)
{
    // The size is read from the window, not from the argument, and the root keeps its position.
    if(m_rootWidget)
        m_rootWidget->setRect(Rect(m_rootWidget->getPosition(), g_window.getSize()));
}

Point UIManager::mousePosition() const
{
    return m_mousePosition ? m_mousePosition() : g_window.getMousePosition();
}

void UIManager::updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos, bool fireClicks)
{
    const UIWidgetPtr oldPressedWidget = m_pressedWidget;
    m_pressedWidget = newPressedWidget;
    // A click needs the position to lie inside the widget that was pressed, and that widget to be
    // enabled still.
    if(fireClicks && oldPressedWidget && oldPressedWidget->isEnabled() &&
       uirect::contains(oldPressedWidget->getRect(), clickedPos))
        oldPressedWidget->onClick(clickedPos);
    if(newPressedWidget)
        newPressedWidget->updateState(Fw::PressedState);
    if(oldPressedWidget)
        oldPressedWidget->updateState(Fw::PressedState);
}

bool UIManager::updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos)
{
    bool accepted = false;
    const UIWidgetPtr oldDraggingWidget = m_draggingWidget;
    // Cleared before the handlers run; the local reference keeps the old widget alive through
    // them.
    m_draggingWidget = nullptr;
    if(oldDraggingWidget) {
        UIWidgetPtr droppedWidget;
        // A null position ends the drag without looking for a target, so onDragLeave gets a null
        // widget.
        if(!clickedPos.isNull() && m_rootWidget) {
            for(const UIWidgetPtr& widget : m_rootWidget->recursiveGetChildrenByPos(clickedPos)) {
                if(widget->onDrop(oldDraggingWidget, clickedPos)) {
                    droppedWidget = widget;
                    break;
                }
            }
        }
        accepted = oldDraggingWidget->onDragLeave(droppedWidget, clickedPos);
        oldDraggingWidget->updateState(Fw::DraggingState);
    }
    // If onDragEnter refuses, no drag is running, and the result stays what the old widget's
    // onDragLeave returned.
    if(draggingWidget && draggingWidget->onDragEnter(clickedPos)) {
        m_draggingWidget = draggingWidget;
        draggingWidget->updateState(Fw::DraggingState);
        accepted = true;
    }
    return accepted;
}

void UIManager::updateHoveredWidget(bool now)
{
    if(m_hoverUpdateScheduled && !now)
        return;
    // The search also clears the scheduled flag. An event already queued still runs, and stops
    // early if the hovered widget is unchanged.
    if(now) {
        checkHoveredWidget();
        return;
    }
    // Tree changes between two dispatcher turns cost one search.
    m_hoverUpdateScheduled = true;
    g_dispatcher.addEvent([this] { checkHoveredWidget(); });
}

void UIManager::checkHoveredWidget()
{
    // Cleared first: a look that finds no root must not block every later one.
    m_hoverUpdateScheduled = false;
    if(!m_rootWidget)
        return;
    UIWidgetPtr hoveredWidget = m_rootWidget->recursiveGetChildByPos(mousePosition(), false);
    // Over a disabled widget the hover becomes none; nothing beneath it is tried.
    if(hoveredWidget && hoveredWidget->isDisabled())
        hoveredWidget = nullptr;
    if(hoveredWidget == m_hoveredWidget)
        return;
    const UIWidgetPtr oldHovered = m_hoveredWidget;
    m_hoveredWidget = hoveredWidget;
    if(oldHovered) {
        oldHovered->updateState(Fw::HoverState);
        oldHovered->onHoverChange(false);
    }
    if(hoveredWidget) {
        hoveredWidget->updateState(Fw::HoverState);
        hoveredWidget->onHoverChange(true);
    }
}

void UIManager::updateHoverIfUnderMouse(const UIWidgetPtr& widget)
{
    if(uirect::contains(widget->getRect(), mousePosition()))
        updateHoveredWidget(false);
}

void UIManager::widgetAppeared(const UIWidgetPtr& widget)
{
    updateHoverIfUnderMouse(widget);
}

void UIManager::widgetDisappeared(const UIWidgetPtr& widget)
{
    updateHoverIfUnderMouse(widget);
}

void UIManager::widgetDestroyed(const UIWidgetPtr& widget)
{
    // A grab ends with its widget: the receiver falls back to the root, and isKeyboardGrabbed
    // turns false.
    if(widget == m_keyboardReceiver)
        m_keyboardReceiver = m_rootWidget;
    if(widget == m_mouseReceiver)
        m_mouseReceiver = m_rootWidget;
    if(widget == m_hoveredWidget)
        updateHoveredWidget(false);
    if(widget == m_pressedWidget)
        updatePressedWidget(nullptr, Point(), true);
    if(widget == m_draggingWidget)
        updateDraggingWidget(nullptr, Point());
}
