// UIWidget geometry: the rect with its deferred change event, the derived rects, the layout
// hook-up and the widget's side of anchoring.
#include <framework/ui/uiwidget.h>

#include <framework/core/eventdispatcher.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/logger.h>
#include <framework/ui/uianchorlayout.h>
#include <framework/ui/uimanager.h>
#include <framework/platform/win32window.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/ui/uirect.h>

// Stores the widget's rectangle and spreads each change to layouts, children and Lua. A new rect
// is kept at once and the layouts are told, while the geometry event is queued on the dispatcher,
// so handlers see the final rect and not the steps in between. Padding, margin and children rects
// are worked out from the stored rect on demand and never cached. Anchors belong to the parent's
// layout, so the anchor methods look that layout up first and only pass requests on. The destroyed
// flag turns most of the changing methods into no-ops.
bool UIWidget::setRect(const Rect& rect)
{
    if(rect == m_rect)
        return false;
    const Rect oldRect = m_rect;
    m_rect = rect;
    updateLayout();

    // A burst of changes in one turn raises one event, from the rect before the first change.
    if(!m_geometryUpdateScheduled) {
        // The event holds a strong pointer, so the widget stays alive until the event has run.
        UIWidgetPtr self = this->self();
        g_dispatcher.addEvent([self, oldRect] { self->runGeometryEvent(oldRect); });
        m_geometryUpdateScheduled = true;
    }

    if(uirect::contains(rect, g_window.getMousePosition()))
        g_ui.updateHoveredWidget(false);
    return true;
}

void UIWidget::runGeometryEvent(const Rect& oldRect)
{
    // Cleared before the handlers run, so a rect change made inside one of them can queue a new
    // event.
    m_geometryUpdateScheduled = false;
    // A rect that moved away and came back within the same turn raises nothing.
    if(oldRect != m_rect)
        onGeometryChange(oldRect, m_rect);
}

void UIWidget::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    // Compares extents, not positions: a move from 10..19 to 30..39 keeps the extent 9 and leaves
    // the wrapped text alone.
    const bool resized = oldRect.right() - oldRect.left() != newRect.right() - newRect.left() ||
                         oldRect.bottom() - oldRect.top() != newRect.bottom() - newRect.top();
    if(m_textWrap && resized)
        updateText();

    // Runs over a copy, so the loop stays valid if moving a child changes the child list.
    for(const UIWidgetPtr& child : UIWidgetList(m_children)) {
        // Anchored children are placed by the layout. Hidden ones are skipped here and are bound
        // in onVisibilityChange once their hidden state flips.
        if(!child->isAnchored() && !child->hasState(Fw::HiddenState))
            child->bindRectToParent();
    }

    callLuaField("onGeometryChange", oldRect, newRect);
    g_app.repaint();
}

// Shifts the widget into the parent's padding rect without resizing it. Without a parent, or when
// either rect is invalid, the rect stays as it is and setRect returns early.
void UIWidget::bindRectToParent()
{
    if(m_destroyed)
        return;
    Rect boundRect = m_rect;
    const Rect parentRect = m_parent ? m_parent->getPaddingRect() : Rect();
    if(m_parent && boundRect.isValid() && parentRect.isValid()) {
        // Right and bottom are corrected before left and top, so a widget too big for its parent
        // ends up aligned to the top left. With a parent of 0..99 and a child of 50..169, the
        // first step gives -20..99 and the left check then gives 0..119.
        if(boundRect.right() > parentRect.right())
            boundRect.translate(Point(parentRect.right() - boundRect.right(), 0));
        if(boundRect.bottom() > parentRect.bottom())
            boundRect.translate(Point(0, parentRect.bottom() - boundRect.bottom()));
        if(boundRect.left() < parentRect.left())
            boundRect.translate(Point(parentRect.left() - boundRect.left(), 0));
        if(boundRect.top() < parentRect.top())
            boundRect.translate(Point(0, parentRect.top() - boundRect.top()));
    }
    setRect(boundRect);
}

Rect UIWidget::getMarginRect()
{
    return Rect(Point(m_rect.left() - m_margin[Left], m_rect.top() - m_margin[Top]),
                Point(m_rect.right() + m_margin[Right], m_rect.bottom() + m_margin[Bottom]));
}

Rect UIWidget::getPaddingRect()
{
    return Rect(Point(m_rect.left() + m_padding[Left], m_rect.top() + m_padding[Top]),
                Point(m_rect.right() - m_padding[Right], m_rect.bottom() - m_padding[Bottom]));
}

// Unites the margin rects of the children that are explicitly visible and have a valid rect. The
// result is at least as wide and as high as the padding rect, which is also the answer when no
// child counts.
Rect UIWidget::getChildrenRect()
{
    const Rect paddingRect = getPaddingRect();
    Rect united;
    for(const UIWidgetPtr& child : m_children) {
        if(!child->isExplicitlyVisible() || !child->getRect().isValid())
            continue;
        const Rect marginRect = child->getMarginRect();
        // An invalid union means that no child has been taken in yet, so the first one is copied;
        // uniting it with an empty rect would pull in a false corner.
        if(!united.isValid()) {
            united = marginRect;
            continue;
        }
        united =
            Rect(Point(std::min(united.left(), marginRect.left()), std::min(united.top(), marginRect.top())),
                 Point(std::max(united.right(), marginRect.right()), std::max(united.bottom(), marginRect.bottom())));
    }
    if(!united.isValid())
        return paddingRect;
    united.setWidth(std::max(united.width(), paddingRect.width()));
    united.setHeight(std::max(united.height(), paddingRect.height()));
    return united;
}

bool UIWidget::containsPoint(const Point& point)
{
    return uirect::contains(m_rect, point);
}

bool UIWidget::containsMarginPoint(const Point& point)
{
    return uirect::contains(getMarginRect(), point);
}

bool UIWidget::containsPaddingPoint(const Point& point)
{
    return uirect::contains(getPaddingRect(), point);
}

void UIWidget::updateLayout()
{
    if(m_destroyed)
        return;
    // The widget's own layout runs immediately, since its children depend on the new rect.
    if(m_layout)
        m_layout->update();
    // The parent's layout runs once per turn however many children change.
    if(m_parent && m_parent->getLayout())
        m_parent->getLayout()->updateLater();
}

// Runs the parent's layout now and queues the grandparent's, through the parent's updateLayout. A
// widget without a parent updates its own layout instead.
void UIWidget::updateParentLayout()
{
    if(m_destroyed)
        return;
    if(m_parent)
        m_parent->updateLayout();
    else
        updateLayout();
}

void UIWidget::setLayout(const UILayoutPtr& layout)
{
    // Thrown before anything is touched, so the current layout stays in place.
    if(!layout)
        throw stdext::exception("attempt to set a nil layout to a widget");
    // Detaching the layout the widget already has would leave it placing nothing.
    if(layout == m_layout)
        return;

    const UILayoutPtr oldLayout = m_layout;
    // Both layouts are muted while the children move across, so neither one places a half-moved
    // set of children.
    if(oldLayout)
        oldLayout->disableUpdates();
    layout->setParent(self());
    layout->disableUpdates();
    for(const UIWidgetPtr& child : m_children) {
        if(oldLayout)
            oldLayout->removeWidget(child);
        layout->addWidget(child);
    }
    if(oldLayout) {
        oldLayout->enableUpdates();
        oldLayout->setParent(nullptr);
        oldLayout->update();
    }
    layout->enableUpdates();
    m_layout = layout;
}

// Returns the parent's layout when it is an anchor layout, otherwise null. The type check must
// come first because the static cast does no check of its own.
UIAnchorLayoutPtr UIWidget::getAnchoredLayout()
{
    if(!m_parent)
        return nullptr;
    const UILayoutPtr layout = m_parent->getLayout();
    if(!layout || !layout->isUIAnchorLayout())
        return nullptr;
    return stdext::static_pointer_cast<UIAnchorLayout>(layout);
}

bool UIWidget::isAnchored()
{
    const UIAnchorLayoutPtr anchorLayout = getAnchoredLayout();
    return anchorLayout && anchorLayout->hasAnchors(self());
}

namespace {

std::string noAnchorLayoutMessage(const std::string& id)
{
    return stdext::format("cannot add anchors to widget '%s': the parent doesn't use anchors layout", id);
}

} // namespace

// Without an anchor layout on the parent the request is logged and dropped; nothing is thrown.
void UIWidget::addAnchor(Fw::AnchorEdge anchoredEdge, const std::string& hookedWidgetId, Fw::AnchorEdge hookedEdge)
{
    if(m_destroyed)
        return;
    if(const UIAnchorLayoutPtr anchorLayout = getAnchoredLayout())
        anchorLayout->addAnchor(self(), anchoredEdge, hookedWidgetId, hookedEdge);
    else
        logTraceError(noAnchorLayoutMessage(m_id));
}

// Goes through addAnchor with "none" as the hook, so the same destroyed and layout checks apply.
void UIWidget::removeAnchor(Fw::AnchorEdge anchoredEdge)
{
    addAnchor(anchoredEdge, "none", Fw::AnchorNone);
}

void UIWidget::centerIn(const std::string& hookedWidgetId)
{
    if(m_destroyed)
        return;
    const UIAnchorLayoutPtr anchorLayout = getAnchoredLayout();
    if(!anchorLayout) {
        logTraceError(noAnchorLayoutMessage(m_id));
        return;
    }
    anchorLayout->addAnchor(self(), Fw::AnchorHorizontalCenter, hookedWidgetId, Fw::AnchorHorizontalCenter);
    anchorLayout->addAnchor(self(), Fw::AnchorVerticalCenter, hookedWidgetId, Fw::AnchorVerticalCenter);
}

// Ties all four edges to the same edges of the hooked widget, so the size follows it too, whereas
// centerIn ties only the two centre lines.
void UIWidget::fill(const std::string& hookedWidgetId)
{
    if(m_destroyed)
        return;
    const UIAnchorLayoutPtr anchorLayout = getAnchoredLayout();
    if(!anchorLayout) {
        logTraceError(noAnchorLayoutMessage(m_id));
        return;
    }
    anchorLayout->addAnchor(self(), Fw::AnchorLeft, hookedWidgetId, Fw::AnchorLeft);
    anchorLayout->addAnchor(self(), Fw::AnchorRight, hookedWidgetId, Fw::AnchorRight);
    anchorLayout->addAnchor(self(), Fw::AnchorTop, hookedWidgetId, Fw::AnchorTop);
    anchorLayout->addAnchor(self(), Fw::AnchorBottom, hookedWidgetId, Fw::AnchorBottom);
}

void UIWidget::breakAnchors()
{
    if(m_destroyed)
        return;
    // Having no anchor layout is no error here, unlike in addAnchor, as there are no anchors to
    // break.
    if(const UIAnchorLayoutPtr anchorLayout = getAnchoredLayout())
        anchorLayout->removeAnchors(self());
}
