/*
 * Lines children up with a cursor that runs along one axis from either end. Rectangles and margins
 * are first put into main and cross terms, so that one pass serves both directions; where a child
 * goes across the axis is worked out apart from the cursor. The pass also gathers the extent it
 * has covered, from which a new parent size is requested when fitting is on. The setters store
 * their value and ask for an update.
 */
#include <framework/ui/uiboxlayout.h>

#include <algorithm>

#include <framework/qzml/qzmlnode.h>
#include <framework/ui/uiwidget.h>

namespace {

// A rectangle seen along the layout's axis: "main" runs with the children, "cross" across.
struct AxisRect
{
    // Along the main axis both ends are needed, since a reversed pass starts from the far one;
    // across it, a length is needed to stretch or centre a child.
    int mainStart, mainEnd, crossStart, crossLength;
};

AxisRect alongAxis(const Rect& rect, bool vertical)
{
    if(vertical)
        return {rect.top(), rect.bottom(), rect.left(), rect.width()};
    return {rect.left(), rect.right(), rect.top(), rect.height()};
}

// The child's margins along the axis (before, after) and across it (before, after).
struct AxisMargins
{
    int mainBefore, mainAfter, crossBefore, crossAfter;
};

AxisMargins marginsAlong(const UIWidgetPtr& child, bool vertical)
{
    if(vertical)
        return {child->getMarginTop(), child->getMarginBottom(), child->getMarginLeft(), child->getMarginRight()};
    return {child->getMarginLeft(), child->getMarginRight(), child->getMarginTop(), child->getMarginBottom()};
}

// Where the child goes across the axis: {start, length}.
std::pair<int, int> crossExtent(const UIWidgetPtr& child, const AxisRect& area, const AxisMargins& margins,
                                bool vertical)
{
    const int align = child->getTextAlign();
    if(!child->isFixedSize()) {
        // A child that is not of fixed size is stretched: an area 100 across with margins of 5 and
        // 5 leaves it 90.
        const int length = area.crossLength - (margins.crossBefore + margins.crossAfter);
        return {area.crossStart + (margins.crossBefore + margins.crossAfter) / 2, length};
    }
    // A child of fixed size keeps its own length, and only here does its text alignment have a
    // say.
    const int length = vertical ? child->getWidth() : child->getHeight();
    if(align & (vertical ? Fw::AlignLeft : Fw::AlignTop))
        return {area.crossStart + margins.crossBefore, length};
    if(!vertical && (align & Fw::AlignBottom)) {
        const int areaEnd = area.crossStart + area.crossLength - 1;
        return {std::max(area.crossStart, areaEnd - length - margins.crossAfter), length};
    }
    const int centred = area.crossStart + (area.crossLength - (margins.crossBefore + length + margins.crossAfter)) / 2;
    // A child longer than the area would start before it: length 140 in an area of 100 without
    // margins gives -20, which is raised to the area's start.
    return {std::max(area.crossStart, centred), length};
}

} // namespace

void UIBoxLayout::applyStyle(const QZMLNodePtr& styleNode)
{
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "spacing")
            setSpacing(node->value<int>());
        else if(node->tag() == "fit-children")
            setFitChildren(node->value<bool>());
    }
}

void UIBoxLayout::setSpacing(int spacing)
{
    m_spacing = spacing;
    update();
}

void UIBoxLayout::setFitChildren(bool fitChildren)
{
    m_fitChildren = fitChildren;
    update();
}

bool UIBoxLayout::layOut(bool vertical, bool reversed)
{
    const UIWidgetPtr parent = m_parentWidget;
    if(!parent)
        return false;
    // Being a copy, the list can be reversed without touching the parent's drawing order.
    UIWidgetList children = parent->getChildren();
    if(reversed)
        std::reverse(children.begin(), children.end());

    const AxisRect area = alongAxis(parent->getPaddingRect(), vertical);
    const Point offset = parent->getVirtualOffset();
    int cursor = reversed ? area.mainEnd : area.mainStart;
    bool changed = false;
    bool anyVisible = false;
    // The extent the visible children cover along the axis, margins included.
    int low = cursor, high = cursor;
    for(const UIWidgetPtr& child : children) {
        // Hidden children take up neither room nor spacing.
        if(!child->isExplicitlyVisible())
            continue;
        const AxisMargins margins = marginsAlong(child, vertical);
        const int length = vertical ? child->getHeight() : child->getWidth();
        const int before = cursor;
        // A rectangle is given by its near corner, so a reversed pass steps back over the child
        // before placing it: from 100, with a margin of 5 and a length of 20, to 75.
        cursor += reversed ? -(margins.mainAfter + length) : margins.mainBefore;
        const auto [crossStart, crossLength] = crossExtent(child, area, margins, vertical);

        // The virtual offset enters only here; the cursor, and with it the extent, does not depend
        // on scrolling.
        Rect rect = vertical ? Rect(crossStart - offset.x, cursor - offset.y, crossLength, length)
                             : Rect(cursor - offset.x, crossStart - offset.y, length, crossLength);
        changed |= child->setRect(rect);

        // Read back after setRect, so that in a forward pass the next child follows the size this
        // one really has.
        const int placed = vertical ? child->getHeight() : child->getWidth();
        // Reversed, the spacing is subtracted too, so the children never overlap by it.
        cursor += reversed ? -(margins.mainBefore + m_spacing) : placed + margins.mainAfter + m_spacing;
        if(!anyVisible) {
            low = high = before;
            anyVisible = true;
        }
        // The spacing after the last child does not count: two children of 20 with a spacing of 4
        // bring the cursor from 0 to 48, but the extent to 44.
        low = std::min(low, reversed ? cursor + m_spacing : before);
        high = std::max(high, reversed ? before : cursor - m_spacing);
    }

    if(m_fitChildren) {
        // The children's extent; no visible child leaves the paddings less one spacing.
        const int preferred = anyVisible ? high - low : -m_spacing;
        const int size = preferred + (vertical ? parent->getPaddingTop() + parent->getPaddingBottom()
                                               : parent->getPaddingLeft() + parent->getPaddingRight());
        resizeParentLater(size, vertical);
    }
    return changed;
}
