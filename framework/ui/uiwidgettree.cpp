// UIWidget tree operations: adding, inserting, removing and reordering children, locks,
// moving between parents, destruction and the collectors by position.
#include <framework/ui/uiwidget.h>

#include <algorithm>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>
#include <framework/ui/uianchorlayout.h>
#include <framework/ui/uimanager.h>

namespace {

void appendAll(UIWidgetList& to, const UIWidgetList& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

// The child must already be in m_children: setParent calls addChild on a parent that does not list
// it yet. The layout is made only when the first child arrives.
void UIWidget::attachChild(const UIWidgetPtr& child)
{
    child->setParent(self());
    if(!m_layout)
        m_layout = stdext::make_shared_object<UIAnchorLayout>(self());
    m_layout->addWidget(child);
    // Leaving the old parent runs focus and lock handling, after which the child may already be
    // destroyed.
    if(!child->isDestroyed())
        child->updateAllStates();
}

void UIWidget::addChild(const UIWidgetPtr& child)
{
    if(!child) {
        logTraceWarning("attempt to add a null child into a UIWidget");
        return;
    }
    if(child->isDestroyed()) {
        logTraceWarning("attemp to add a destroyed child into a UIWidget");
        return;
    }
    if(hasChild(child)) {
        logTraceWarning("attempt to add a child again into a UIWidget");
        return;
    }
    // Read before the push, because this is the one sibling that stops being last and needs its
    // position states refreshed.
    const UIWidgetPtr oldLastChild = getLastChild();
    m_children.push_back(child);
    attachChild(child);
    if(oldLastChild) {
        oldLastChild->updateState(Fw::MiddleState);
        oldLastChild->updateState(Fw::LastState);
    }
    g_ui.widgetAppeared(child);
}

// Positive indexes count from 1, while zero and negative ones count back from the end. With three
// children, 1 inserts at the front, 0 appends, -1 goes before the last child, and 9 or -5 is
// clamped to the end or the front.
void UIWidget::insertChild(int index, const UIWidgetPtr& child)
{
    if(!child) {
        logTraceWarning("attempt to insert a null child into a UIWidget");
        return;
    }
    if(hasChild(child)) {
        logTraceWarning("attempt to insert a child again into a UIWidget");
        return;
    }
    const int count = getChildCount();
    const int position = std::clamp(index <= 0 ? count + index : index - 1, 0, count);
    m_children.insert(m_children.begin() + position, child);
    attachChild(child);
    if(!m_destroyed)
        updateChildPositionStates();
    g_ui.widgetAppeared(child);
}

// The child is taken by value, so it outlives the erase even if the caller passed the list's own
// element. Focus and lock are given up first, while the child is still listed, because unlockChild
// refuses a widget that is not a child.
void UIWidget::removeChild(UIWidgetPtr child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if(it == m_children.end()) {
        logTraceError("attempt to remove an unknown child from a UIWidget");
        return;
    }
    // Remembered now, since focusChild(nullptr) changes m_focusedChild before the end of this
    // method asks for it.
    const bool hadFocus = child == m_focusedChild;
    if(hadFocus)
        focusChild(nullptr, Fw::ActiveFocusReason);
    if(isChildLocked(child))
        unlockChild(child);
    // Focus and lock handlers may have changed the list: look again.
    const auto at = std::find(m_children.begin(), m_children.end(), child);
    if(at != m_children.end())
        m_children.erase(at);
    // The child is off the list by now, so setParent does not call back into removeChild.
    child->setParent(nullptr);
    // A widget with children always has a layout; a handler may have destroyed this one.
    if(m_layout)
        m_layout->removeWidget(child);
    if(!child->isDestroyed())
        child->updateAllStates();
    if(!m_destroyed)
        updateChildPositionStates();
    // Focus passes to a sibling only if the removed child had it and no handler has focused
    // another one meanwhile.
    if(m_autoFocusPolicy != Fw::AutoFocusNone && hadFocus && !m_focusedChild)
        focusPreviousChild(Fw::ActiveFocusReason, true);
    g_ui.widgetDisappeared(child);
}

// Works in step with addChild and removeChild, each of which calls back here. The equality test
// and the hasChild tests end that recursion: setParent(p) sets m_parent, p adds the child, and the
// nested setParent(p) returns at once.
void UIWidget::setParent(const UIWidgetPtr& parent)
{
    if(parent == m_parent)
        return;
    // Holds the widget alive while the old parent drops its reference.
    const UIWidgetPtr self = this->self();
    if(const UIWidgetPtr oldParent = m_parent; oldParent && oldParent->hasChild(self))
        oldParent->removeChild(self);
    m_parent = nullptr;
    if(parent) {
        m_parent = parent;
        if(!parent->hasChild(self))
            parent->addChild(self);
    }
}

// The front of the list is the lowest place and the back the highest; collectByPos looks from the
// back.
bool UIWidget::moveChildTo(const UIWidgetPtr& child, bool front)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if(it == m_children.end()) {
        g_logger.logWithCaller(Fw::LogError, "cannot find child",
                               front ? "void UIWidget::lowerChild(UIWidgetPtr)"
                                     : "void UIWidget::raiseChild(UIWidgetPtr)");
        return false;
    }
    // The erase would end a reference into the list, so callers must pass a pointer of their own,
    // as lowerChild and raiseChild do with their by-value parameters.
    m_children.erase(it);
    if(front)
        m_children.push_front(child);
    else
        m_children.push_back(child);
    updateChildPositionStates();
    return true;
}

void UIWidget::lowerChild(UIWidgetPtr child)
{
    if(!m_destroyed && child)
        moveChildTo(child, true);
}

void UIWidget::raiseChild(UIWidgetPtr child)
{
    if(!m_destroyed && child)
        moveChildTo(child, false);
}

// The index runs from 1 to the child count and is the final place: moving A to 3 in A, B, C first
// leaves B, C and then gives B, C, A. Unlike in insertChild, other values are refused, not
// clamped.
void UIWidget::moveChildToIndex(const UIWidgetPtr& child, int index)
{
    if(m_destroyed || !child)
        return;
    if(index < 1 || index > getChildCount()) {
        logTraceError(stdext::format("moving %s to index %d on %s", child->getId(), index, m_id));
        return;
    }
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if(it == m_children.end()) {
        logTraceError("cannot find child");
        return;
    }
    // The caller's reference may be the very list element erased next.
    const UIWidgetPtr held = child;
    m_children.erase(it);
    m_children.insert(m_children.begin() + (index - 1), held);
    updateChildPositionStates();
    updateLayout();
}

void UIWidget::lower()
{
    if(!m_destroyed && m_parent)
        m_parent->lowerChild(self());
}

void UIWidget::raise()
{
    if(!m_destroyed && m_parent)
        m_parent->raiseChild(self());
}

void UIWidget::enableOnly(const UIWidgetPtr& holder)
{
    // Walks a copy, because setEnabled may lead to handlers that change m_children. A null holder
    // enables every child.
    for(const UIWidgetPtr& widget : UIWidgetList(m_children))
        widget->setEnabled(!holder || widget == holder);
}

// m_lockedChildren works as a stack whose front is the current holder, the only child left
// enabled.
void UIWidget::lockChild(const UIWidgetPtr& child)
{
    if(m_destroyed || !child)
        return;
    if(!hasChild(child)) {
        logTraceError("cannot find child");
        return;
    }
    // Locking again moves the child to the front and keeps it from being listed twice.
    if(isChildLocked(child))
        unlockChild(child);
    enableOnly(child);
    m_lockedChildren.push_front(child);
    if(child->isFocusable())
        focusChild(child, Fw::ActiveFocusReason);
}

// Hands control to the next holder. After locking A and then B, unlocking B gives it back to A,
// while unlocking A first leaves B in charge.
void UIWidget::unlockChild(const UIWidgetPtr& child)
{
    if(m_destroyed || !child)
        return;
    if(!hasChild(child)) {
        logTraceError("cannot find child");
        return;
    }
    const auto it = std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child);
    // A child without a lock must leave the enabled states of its siblings alone.
    if(it == m_lockedChildren.end())
        return;
    m_lockedChildren.erase(it);
    const UIWidgetPtr holder = m_lockedChildren.empty() ? nullptr : m_lockedChildren.front();
    // Without a holder every child is enabled, also those disabled before the first lock.
    enableOnly(holder);
    if(holder && holder->isFocusable())
        focusChild(holder, Fw::ActiveFocusReason);
}

void UIWidget::lock()
{
    if(!m_destroyed && m_parent)
        m_parent->lockChild(self());
}

void UIWidget::unlock()
{
    if(!m_destroyed && m_parent)
        m_parent->unlockChild(self());
}

void UIWidget::destroy()
{
    if(m_destroyed)
        g_logger.warning(stdext::format("attempt to destroy widget '%s' two times", m_id));
    const UIWidgetPtr self = this->self();
    // Set before leaving the parent, so that removeChild skips the state update for this widget.
    m_destroyed = true;
    // A local copy is needed because removeChild clears m_parent on the way.
    if(const UIWidgetPtr parent = m_parent)
        parent->removeChild(self);
    tearDown();
}

// Takes down the whole subtree without going through removeChild. The self pointer keeps the
// widget alive until the last call, even when the parent's list held the final reference.
void UIWidget::tearDown()
{
    const UIWidgetPtr self = this->self();
    m_destroyed = true;
    m_enabled = false;
    m_visible = false;
    m_focusedChild = nullptr;
    if(m_layout) {
        m_layout->setParent(nullptr);
        m_layout = nullptr;
    }
    m_parent = nullptr;
    m_lockedChildren.clear();
    // Children go down in place, without removal, focus or layout calls, each before us.
    for(const UIWidgetPtr& child : UIWidgetList(m_children))
        child->tearDown();
    m_children.clear();
    // The callback has to run before the Lua fields are released.
    callLuaField("onDestroy");
    releaseLuaFieldsTable();
    g_ui.widgetDestroyed(self);
}

// Each child is popped before setParent(nullptr), which therefore skips removeChild and its focus
// and state work. The child's own destroy then finds no parent and goes straight to tearDown.
void UIWidget::destroyChildren()
{
    // The local pointer ensures that updates are enabled again on the same layout, even if a
    // handler drops m_layout.
    const UILayoutPtr layout = m_layout;
    if(layout)
        layout->disableUpdates();
    m_focusedChild = nullptr;
    m_lockedChildren.clear();
    // Taking the front anew each round stays valid when a handler adds or removes children.
    while(!m_children.empty()) {
        const UIWidgetPtr child = m_children.front();
        m_children.pop_front();
        child->setParent(nullptr);
        if(layout)
            layout->removeWidget(child);
        child->destroy();
    }
    if(layout)
        layout->enableUpdates();
}

// Descendants come before their ancestor: a child A holding X, followed by B, gives X, A, B.
UIWidgetList UIWidget::recursiveGetChildren()
{
    UIWidgetList children;
    for(const UIWidgetPtr& child : m_children) {
        appendAll(children, child->recursiveGetChildren());
        children.push_back(child);
    }
    return children;
}

// Goes from the last child to the first and puts descendants before their parent, so the first
// entry is the deepest hit in the last matching child. A child that is missed hides its whole
// subtree, even parts that reach outside it. byMargin widens only the test on children; each level
// still requires the point to be inside its padding.
UIWidgetList UIWidget::collectByPos(const Point& point, bool byMargin)
{
    UIWidgetList children;
    if(!containsPaddingPoint(point))
        return children;
    for(auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if(!child->isExplicitlyVisible() ||
           !(byMargin ? child->containsMarginPoint(point) : child->containsPoint(point)))
            continue;
        appendAll(children, child->collectByPos(point, byMargin));
        children.push_back(child);
    }
    return children;
}

UIWidgetList UIWidget::recursiveGetChildrenByPos(const Point& childPos)
{
    return collectByPos(childPos, false);
}

UIWidgetList UIWidget::recursiveGetChildrenByMarginPos(const Point& childPos)
{
    return collectByPos(childPos, true);
}
