// UIWidget states and focus: the thirteen state bits, the explicit flags behind them, the
// focus chain from the root down and the mouse and keyboard grabs.
#include <framework/ui/uiwidget.h>

#include <algorithm>

#include <framework/core/logger.h>
#include <framework/ui/uimanager.h>

// Keeps the widget's state bits in step with its flags, its place in the tree and the UI manager,
// and moves focus among children. Setters change a flag or a focus link first and then call
// updateState, which recomputes the bit and stores it through setState; a flipped bit reapplies
// the style. Active, disabled and hidden depend on ancestors, so they are passed down the tree.
// Each parent stores one focused child, and the chain of these links from the root decides which
// widgets are active.
bool UIWidget::hasState(Fw::WidgetState state)
{
    return state != Fw::InvalidState && (m_states & state);
}

// Returns true only when the bit flipped. Callers use this to fire their callbacks once per real
// change, and the style is not recomputed for a repeated value.
bool UIWidget::setState(Fw::WidgetState state, bool on)
{
    if(state == Fw::InvalidState)
        return false;
    const int oldStates = m_states;
    if(on)
        m_states |= state;
    else
        m_states &= ~state;
    if(oldStates == m_states)
        return false;
    updateStyle();
    return true;
}

// The state as the tree and the UI manager say it should be now.
bool UIWidget::computeState(Fw::WidgetState state)
{
    switch(state) {
    case Fw::ActiveState: {
        // Active needs every widget up to the root to be enabled and to be the focused child of
        // its parent; one broken link on the way is enough for false.
        for(UIWidget* widget = this; widget; widget = widget->m_parent.get()) {
            if(!widget->m_enabled)
                return false;
            if(widget->m_parent && widget->m_parent->m_focusedChild.get() != widget)
                return false;
        }
        return true;
    }
    case Fw::FocusState: return m_parent && m_parent->m_focusedChild.get() == this;
    // Reads the stored disabled bit, not the enabled flags, so the result depends on that bit
    // being up to date.
    case Fw::HoverState: return g_ui.getHoveredWidget().get() == this && !(m_states & Fw::DisabledState);
    case Fw::PressedState: return g_ui.getPressedWidget().get() == this;
    case Fw::DraggingState: return g_ui.getDraggingWidget().get() == this;
    case Fw::DisabledState:
        // One disabled ancestor disables the whole subtree, whatever the widget's own flag says.
        // The hidden state below works the same way with the visible flag.
        for(UIWidget* widget = this; widget; widget = widget->m_parent.get()) {
            if(!widget->m_enabled)
                return true;
        }
        return false;
    case Fw::HiddenState:
        for(UIWidget* widget = this; widget; widget = widget->m_parent.get()) {
            if(!widget->m_visible)
                return true;
        }
        return false;
    // An only child is both first and last, and therefore not middle.
    case Fw::FirstState: return m_parent && m_parent->getFirstChild().get() == this;
    case Fw::LastState: return m_parent && m_parent->getLastChild().get() == this;
    case Fw::MiddleState:
        return m_parent && m_parent->getFirstChild().get() != this && m_parent->getLastChild().get() != this;
    case Fw::AlternateState: return m_parent && m_parent->getChildIndex(self()) % 2 == 1;
    default: return false;
    }
}

void UIWidget::updateState(Fw::WidgetState state)
{
    if(m_destroyed)
        return;
    switch(state) {
    case Fw::ActiveState:
    case Fw::FocusState:
    case Fw::HoverState:
    case Fw::PressedState:
    case Fw::DisabledState:
    case Fw::FirstState:
    case Fw::MiddleState:
    case Fw::LastState:
    case Fw::AlternateState:
    case Fw::DraggingState:
    case Fw::HiddenState: break;
    default: return; // checked, on and anything else are set only by their setters
    }

    const bool newValue = computeState(state);
    const bool inherited = state == Fw::ActiveState || state == Fw::DisabledState || state == Fw::HiddenState;
    // Descendants are visited only when the value flips, so an unchanged flag costs O(depth).
    if(inherited && newValue != hasState(state)) {
        // Children go before this widget's own bit is set. That works because these three states
        // are computed from flags and focus links, not from the parent's bits. Disabling a widget
        // under an already disabled parent changes no bit, so the subtree is not walked.
        for(const UIWidgetPtr& child : UIWidgetList(m_children))
            child->updateState(state);
    }

    if(!setState(state, newValue))
        return;
    if(state == Fw::DisabledState && !newValue && hasState(Fw::HoverState))
        g_ui.updateHoveredWidget(false);
    else if(state == Fw::HiddenState)
        onVisibilityChange(!newValue);
}

void UIWidget::updateAllStates()
{
    if(m_destroyed)
        return;
    // Steps through the states by doubling the bit. States owned by their setters are ignored by
    // updateState, so their bits survive.
    for(int state = Fw::ActiveState; state != Fw::LastWidgetState; state <<= 1)
        updateState(static_cast<Fw::WidgetState>(state));
}

// These four states depend on the place among siblings, so one added, removed or moved child can
// change them for others.
void UIWidget::updateChildPositionStates()
{
    if(m_destroyed)
        return;
    for(const UIWidgetPtr& child : UIWidgetList(m_children)) {
        child->updateState(Fw::FirstState);
        child->updateState(Fw::MiddleState);
        child->updateState(Fw::LastState);
        child->updateState(Fw::AlternateState);
    }
}

void UIWidget::setEnabled(bool enabled)
{
    if(enabled == m_enabled)
        return;
    // Must be set before the updates, because computeState reads it.
    m_enabled = enabled;
    updateState(Fw::DisabledState);
    updateState(Fw::ActiveState);
}

void UIWidget::setVisible(bool visible)
{
    if(visible == m_visible)
        return;
    m_visible = visible;
    // Keeps the widget alive through the handlers that run below.
    const UIWidgetPtr self = this->self();
    // Focus moves on before the hidden bit is set. The widget still looks like a candidate then,
    // but the rotated search order leaves out the focused child, so it cannot pick itself. If no
    // sibling qualifies, the focus stays.
    if(!visible && m_parent && hasState(Fw::FocusState))
        m_parent->focusPreviousChild(Fw::ActiveFocusReason, true);
    updateParentLayout();
    updateState(Fw::ActiveState);
    updateState(Fw::HiddenState);
    if(visible)
        g_ui.widgetAppeared(self);
    else
        g_ui.widgetDisappeared(self);
}

void UIWidget::setOn(bool on)
{
    setState(Fw::OnState, on);
}

void UIWidget::setChecked(bool checked)
{
    // The Lua callback fires only when the checked bit really changed.
    if(setState(Fw::CheckedState, checked))
        callLuaField("onCheckChange", checked);
}

void UIWidget::setFocusable(bool focusable)
{
    if(focusable == m_focusable)
        return;
    m_focusable = focusable;
    if(!m_parent)
        return;
    if(focusable) {
        // Becoming focusable takes the focus only when no sibling has it and the parent's policy
        // allows automatic focus.
        if(!m_parent->getFocusedChild() && m_parent->getAutoFocusPolicy() != Fw::AutoFocusNone)
            focus();
    } else if(hasState(Fw::FocusState)) {
        m_parent->focusPreviousChild(Fw::ActiveFocusReason, true);
    }
}

void UIWidget::onVisibilityChange(bool visible)
{
    // Makes up for geometry changes of the parent that passed this widget by while it was hidden.
    if(!isAnchored())
        bindRectToParent();
    callLuaField("onVisibilityChange", visible);
}

// Moves this widget's focus link to the child; null clears it. An unknown child is logged and
// refused, and choosing the current one again does nothing.
void UIWidget::focusChild(const UIWidgetPtr& child, Fw::FocusReason reason)
{
    if(m_destroyed || child == m_focusedChild)
        return;
    if(child && !hasChild(child)) {
        g_logger.error("attempt to focus an unknown child in a UIWidget");
        return;
    }

    const UIWidgetPtr oldFocused = m_focusedChild;
    // Set before the state updates, which read this link to decide who is focused and active.
    m_focusedChild = child;

    // The new child is told first, so its handler runs while the old child's focus bit is still
    // set.
    if(child) {
        child->setLastFocusReason(reason);
        child->updateState(Fw::FocusState);
        child->updateState(Fw::ActiveState);
        child->onFocusChange(true, reason);
    }
    if(oldFocused) {
        oldFocused->setLastFocusReason(reason);
        oldFocused->updateState(Fw::FocusState);
        oldFocused->updateState(Fw::ActiveState);
        oldFocused->onFocusChange(false, reason);
    }
    onChildFocusChange(child, oldFocused, reason);
}

bool UIWidget::isFocusCandidate(const UIWidgetPtr& child) const
{
    // The hidden bit also covers hidden ancestors, while the enabled check looks at the child's
    // own flag alone.
    return child->isFocusable() && child->isExplicitlyEnabled() && !child->hasState(Fw::HiddenState);
}

// Focuses the first candidate of the order, which lists the children in search order.
void UIWidget::focusAlong(const UIWidgetList& order, Fw::FocusReason reason)
{
    const auto target =
        std::find_if(order.begin(), order.end(), [this](const UIWidgetPtr& child) { return isFocusCandidate(child); });
    // Without a candidate the focus stays where it is.
    if(target != order.end() && *target != m_focusedChild)
        focusChild(*target, reason);
}

namespace {

// The children to search from the focused one on: with rotation, every other child, wrapping
// around; without it, only those after the focused one, or all when none is focused.
UIWidgetList searchOrder(UIWidgetList children, const UIWidgetPtr& focused, bool rotate)
{
    const auto focusedIt = std::find(children.begin(), children.end(), focused);
    if(rotate) {
        if(focused && focusedIt != children.end()) {
            // With children 1 2 3 4 and 3 focused, rotating gives 3 4 1 2, and dropping the front
            // leaves 4 1 2. Without rotation only 4 would be left.
            std::rotate(children.begin(), focusedIt, children.end());
            children.pop_front();
        }
        return children;
    }
    if(!focused)
        return children;
    if(focusedIt == children.end())
        return {};
    return UIWidgetList(focusedIt + 1, children.end());
}

} // namespace

void UIWidget::focusNextChild(Fw::FocusReason reason, bool rotate)
{
    if(m_destroyed)
        return;
    focusAlong(searchOrder(m_children, m_focusedChild, rotate), reason);
}

void UIWidget::focusPreviousChild(Fw::FocusReason reason, bool rotate)
{
    if(m_destroyed)
        return;
    // Searching the reversed list turns "after" into "before": with 3 of 1 2 3 4 focused, the
    // order is 2 1 4.
    focusAlong(searchOrder(UIWidgetList(m_children.rbegin(), m_children.rend()), m_focusedChild, rotate), reason);
}

void UIWidget::focus()
{
    if(m_destroyed || !m_focusable || !m_parent)
        return;
    m_parent->focusChild(self(), Fw::ActiveFocusReason);
}

void UIWidget::recursiveFocus(Fw::FocusReason reason)
{
    if(m_destroyed || !m_parent)
        return;
    // Held locally because a focus handler may detach this widget before the walk goes on.
    const UIWidgetPtr parent = m_parent;
    // A widget that cannot take focus is passed over, but its ancestors are still focused, up to
    // the root.
    if(m_focusable)
        parent->focusChild(self(), reason);
    parent->recursiveFocus(reason);
}

void UIWidget::grabMouse()
{
    if(!m_destroyed)
        g_ui.setMouseReceiver(self());
}

void UIWidget::ungrabMouse()
{
    // Only the current holder can release the grab, so a late call does not take it from another
    // widget. The root widget then receives the mouse again.
    if(g_ui.getMouseReceiver().get() == this)
        g_ui.setMouseReceiver(g_ui.getRootWidget());
}

void UIWidget::grabKeyboard()
{
    if(!m_destroyed)
        g_ui.setKeyboardReceiver(self());
}

void UIWidget::ungrabKeyboard()
{
    if(g_ui.getKeyboardReceiver().get() == this)
        g_ui.setKeyboardReceiver(g_ui.getRootWidget());
}
