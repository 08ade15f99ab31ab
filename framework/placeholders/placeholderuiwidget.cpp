// Stands in for the widget operations whose subsystems are not built yet: the tree operations
// (without the default anchor layout and the manager's destroy notice), the style
// application (styles are not applied) and the style parts (stored, not drawn). Each is
// replaced by its own source when that part of the user interface lands.
#include <framework/ui/uiwidget.h>

#include <framework/core/logger.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>
#include <framework/placeholders/placeholderlayout.h>
#include <framework/placeholders/placeholderui.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>
#include <framework/ui/uirect.h>

// Tree operations.

void UIWidget::addChild(const UIWidgetPtr& child)
{
    // hasChild keeps a widget from standing twice in the list, where one removal would leave a
    // stale entry.
    if(!child || child->isDestroyed() || hasChild(child)) {
        logTraceWarning("attempt to add a null, destroyed or present child into a UIWidget");
        return;
    }
    // Taken before the append, because this widget stops being the last child and its middle and
    // last states must be worked out again.
    const UIWidgetPtr oldLastChild = getLastChild();
    // The child enters the list before setParent runs, so setParent finds it there and does not
    // call addChild again.
    m_children.push_back(child);
    child->setParent(self());
    if(m_layout)
        m_layout->addWidget(child);
    if(!child->isDestroyed())
        child->updateAllStates();
    if(oldLastChild) {
        oldLastChild->updateState(Fw::MiddleState);
        oldLastChild->updateState(Fw::LastState);
    }
    g_ui.widgetAppeared(child);
}

void UIWidget::insertChild(int index, const UIWidgetPtr& child)
{
    if(!child || hasChild(child)) {
        logTraceWarning("attempt to insert a null or present child into a UIWidget");
        return;
    }
    const int count = getChildCount();
    // Positive indices count from 1 and the others from the end. With three children, 1 gives
    // position 0, 0 gives 3 (append), -1 gives 2 (before the last), and 9 is clamped from 8 to 3.
    const int position = std::clamp(index <= 0 ? count + index : index - 1, 0, count);
    m_children.insert(m_children.begin() + position, child);
    child->setParent(self());
    if(m_layout)
        m_layout->addWidget(child);
    if(!child->isDestroyed())
        child->updateAllStates();
    // An insertion shifts the siblings behind it, so the position states of the whole list are
    // refreshed, not just the neighbour's as in addChild.
    if(!m_destroyed)
        updateChildPositionStates();
    g_ui.widgetAppeared(child);
}

// The pointer is taken by value, so the child outlives its list entry even when the caller passed
// that very entry.
void UIWidget::removeChild(UIWidgetPtr child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if(it == m_children.end()) {
        logTraceError("attempt to remove an unknown child from a UIWidget");
        return;
    }
    // Remembered now, because the focus is cleared below and the choice of a successor at the end
    // depends on it.
    const bool hadFocus = child == m_focusedChild;
    if(hadFocus)
        focusChild(nullptr, Fw::ActiveFocusReason);
    // Must come before the erase: unlockChild refuses a widget that is no longer in the child
    // list, and its siblings would stay disabled.
    if(isChildLocked(child))
        unlockChild(child);
    // Searched again rather than reusing the first iterator, which a change to the list during the
    // focus and unlock calls would invalidate.
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    // With the child already out of the list, setParent only clears its parent and does not call
    // removeChild again.
    child->setParent(nullptr);
    if(m_layout)
        m_layout->removeWidget(child);
    if(!child->isDestroyed())
        child->updateAllStates();
    if(!m_destroyed)
        updateChildPositionStates();
    // Another child gets the focus only if the removed one had it and nothing has taken it in the
    // meantime.
    if(m_autoFocusPolicy != Fw::AutoFocusNone && hadFocus && !m_focusedChild)
        focusPreviousChild(Fw::ActiveFocusReason, true);
    g_ui.widgetDisappeared(child);
}

// Works together with addChild and removeChild: a move can start from either side, and the
// hasChild checks stop the calls from going round in circles.
void UIWidget::setParent(const UIWidgetPtr& parent)
{
    if(parent == m_parent)
        return;
    // Keeps this widget alive while the old parent drops its reference.
    const UIWidgetPtr self = this->self();
    if(m_parent && m_parent->hasChild(self))
        m_parent->removeChild(self);
    // removeChild has normally cleared this already; the line covers a parent whose list no longer
    // holds the widget, as in destroyChildren.
    m_parent = nullptr;
    if(parent) {
        m_parent = parent;
        if(!parent->hasChild(self))
            parent->addChild(self);
    }
}

void UIWidget::lowerChild(UIWidgetPtr child)
{
    if(m_destroyed || !child)
        return;
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if(it == m_children.end()) {
        logTraceError("cannot find child");
        return;
    }
    m_children.erase(it);
    // The front of the list is the bottom of the stack, since the searches by position try the
    // last child first.
    m_children.push_front(child);
    updateChildPositionStates();
}

void UIWidget::raiseChild(UIWidgetPtr child)
{
    if(m_destroyed || !child)
        return;
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if(it == m_children.end()) {
        logTraceError("cannot find child");
        return;
    }
    m_children.erase(it);
    // The last child is the topmost one for the searches by position.
    m_children.push_back(child);
    updateChildPositionStates();
}

void UIWidget::moveChildToIndex(const UIWidgetPtr& child, int index)
{
    if(m_destroyed || !child)
        return;
    // Indices run from 1 to the child count; unlike insertChild, this refuses others instead of
    // clamping them.
    if(index < 1 || index > getChildCount()) {
        logTraceError(stdext::format("moving %s to index %d on %s", child->getId(), index, m_id));
        return;
    }
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if(it == m_children.end()) {
        logTraceError("cannot find child");
        return;
    }
    // The argument may refer to the list entry itself, which the erase destroys, so a copy carries
    // the widget across.
    const UIWidgetPtr held = child;
    m_children.erase(it);
    // The index is the place after the move. Moving A to 3 in A, B, C leaves B, C after the erase,
    // and inserting at offset 2 gives B, C, A.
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

void UIWidget::lockChild(const UIWidgetPtr& child)
{
    if(m_destroyed || !child)
        return;
    if(!hasChild(child)) {
        logTraceError("cannot find child");
        return;
    }
    // Locking again moves the child to the front of the locked list instead of entering it twice.
    if(isChildLocked(child))
        unlockChild(child);
    // Loops over a copy, so a change to the children during setEnabled cannot invalidate the
    // iteration.
    for(const UIWidgetPtr& widget : UIWidgetList(m_children))
        widget->setEnabled(widget == child);
    // The list works as a stack: its front is the child that holds the lock now, and earlier
    // holders wait behind it.
    m_lockedChildren.push_front(child);
    if(child->isFocusable())
        focusChild(child, Fw::ActiveFocusReason);
}

void UIWidget::unlockChild(const UIWidgetPtr& child)
{
    if(m_destroyed || !child)
        return;
    if(!hasChild(child)) {
        logTraceError("cannot find child");
        return;
    }
    const auto it = std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child);
    if(it == m_lockedChildren.end())
        return;
    m_lockedChildren.erase(it);
    // The lock falls back to the most recent remaining holder. After locking A and then B,
    // unlocking B leaves only A enabled, and unlocking A then enables every child, including one
    // disabled before the first lock.
    const UIWidgetPtr holder = m_lockedChildren.empty() ? nullptr : m_lockedChildren.front();
    for(const UIWidgetPtr& widget : UIWidgetList(m_children))
        widget->setEnabled(!holder || widget == holder);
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
    // Holds the widget until the end of the method, since the parent may drop the last other
    // reference.
    const UIWidgetPtr self = this->self();
    // Set before the removal, so that removeChild skips the state update for a widget being torn
    // down.
    m_destroyed = true;
    if(m_parent)
        m_parent->removeChild(self);

    m_enabled = false;
    m_visible = false;
    m_focusedChild = nullptr;
    if(m_layout) {
        // The widget and its layout point at each other; both links are cut so that neither keeps
        // the other alive.
        m_layout->setParent(nullptr);
        m_layout = nullptr;
    }
    m_parent = nullptr;
    m_lockedChildren.clear();
    // A copy again, so onDestroy handlers that touch the child list do not disturb the loop.
    for(const UIWidgetPtr& child : UIWidgetList(m_children)) {
        // Children are torn down in place, without removal, focus or layout calls.
        child->m_parent = nullptr;
        child->destroy();
    }
    m_children.clear();
    // Must run before the fields table is released, because the handler is looked up there.
    callLuaField("onDestroy");
    releaseLuaFieldsTable();
}

void UIWidget::destroyChildren()
{
    // The local reference keeps the layout usable to the end, even if a handler destroys this
    // widget and clears m_layout.
    const UILayoutPtr layout = m_layout;
    if(layout)
        layout->disableUpdates();
    m_focusedChild = nullptr;
    m_lockedChildren.clear();
    while(!m_children.empty()) {
        const UIWidgetPtr child = m_children.front();
        // Taken out of the list first, so setParent finds no entry and skips removeChild with its
        // focus and state work for each child.
        m_children.pop_front();
        child->setParent(nullptr);
        if(layout)
            layout->removeWidget(child);
        child->destroy();
    }
    // Balances disableUpdates, which holds layout updates back while the children go.
    if(layout)
        layout->enableUpdates();
}

UIWidgetList UIWidget::recursiveGetChildren()
{
    UIWidgetList children;
    for(const UIWidgetPtr& child : m_children) {
        // Descendants come before their ancestor: a child A holding A1, followed by a child B,
        // gives A1, A, B.
        const UIWidgetList descendants = child->recursiveGetChildren();
        children.insert(children.end(), descendants.begin(), descendants.end());
        children.push_back(child);
    }
    return children;
}

UIWidgetList UIWidget::recursiveGetChildrenByPos(const Point& childPos)
{
    UIWidgetList children;
    // A point outside the padding area ends the search, so children reaching beyond that area are
    // not found there.
    if(!containsPaddingPoint(childPos))
        return children;
    // Runs from the last child to the first and puts descendants ahead of their parent, so the
    // first entry is the topmost, deepest match.
    for(auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if(child->isExplicitlyVisible() && child->containsPoint(childPos)) {
            const UIWidgetList descendants = child->recursiveGetChildrenByPos(childPos);
            children.insert(children.end(), descendants.begin(), descendants.end());
            children.push_back(child);
        }
    }
    return children;
}

UIWidgetList UIWidget::recursiveGetChildrenByMarginPos(const Point& childPos)
{
    UIWidgetList children;
    if(!containsPaddingPoint(childPos))
        return children;
    for(auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        // Differs from recursiveGetChildrenByPos only in counting a child's margin as part of it,
        // at every depth.
        if(child->isExplicitlyVisible() && child->containsMarginPoint(childPos)) {
            const UIWidgetList descendants = child->recursiveGetChildrenByMarginPos(childPos);
            children.insert(children.end(), descendants.begin(), descendants.end());
            children.push_back(child);
        }
    }
    return children;
}

// Style application: styles are not applied yet.

void UIWidget::mergeStyle(const QZMLNodePtr& styleNode) {}
void UIWidget::applyStyle(const QZMLNodePtr& styleNode) {}
void UIWidget::setStyle(const std::string& styleName) {}
void UIWidget::setStyleFromNode(const QZMLNodePtr& styleNode) {}
void UIWidget::updateStyle() {}

// Style parts: the values are kept; nothing of them is drawn yet.

void UIWidget::drawSelf(Fw::DrawPane drawPane) {}

void UIWidget::setIcon(const std::string& iconFile)
{
    m_icon = iconFile.empty() ? nullptr : g_textures.getTexture(iconFile);
    // The whole icon is the default clip; a valid clip set earlier survives a change of icon.
    if(m_icon && !m_iconClipRect.isValid())
        m_iconClipRect = Rect(0, 0, m_icon->getWidth(), m_icon->getHeight());
}

void UIWidget::setImageSource(const std::string& source)
{
    m_imageTexture = source.empty() ? nullptr : g_textures.getTexture(source);
    m_imageMustRecache = true;
}

void UIWidget::setText(std::string text, bool dontFireLuaCall)
{
    // An unchanged text causes neither a redraw nor a notice.
    if(text == m_text)
        return;
    const std::string oldText = m_text;
    m_text = std::move(text);
    // Done before the notice, so a handler already sees the new drawn text.
    updateText();
    if(!dontFireLuaCall)
        onTextChange(m_text, oldText);
}

void UIWidget::updateText()
{
    // m_text keeps the text as given; only the drawn copy is put in upper case.
    m_drawnText = m_text;
    if(m_textOnlyUpperCase)
        stdext::toupper(m_drawnText);
    m_textMustRecache = true;
}

void UIWidget::setTextScale(float scale)
{
    // Limits the scale to 0.75 to 1.5: 2.0 becomes 1.5 and 0.5 becomes 0.75.
    m_textScale = std::clamp(scale, 0.75f, 1.5f);
    m_textMustRecache = true;
}

void UIWidget::setFont(const std::string& fontName)
{
    m_font = g_fonts.getFont(fontName);
    // The cached text was laid out for the old font, so it is marked for rebuilding.
    updateText();
    onFontChange(fontName);
}
