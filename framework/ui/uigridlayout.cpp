/*
 * Places children by a running index, whose quotient and remainder by the number of columns give
 * the line and the column. Each pass settles the columns first, then the spacing, which
 * auto-spacing derives from them, and then walks the visible children. The setters store their
 * value and ask for an update, so a style with several tags asks once for each.
 */
#include <framework/ui/uigridlayout.h>

#include <cmath>

#include <framework/qzml/qzmlnode.h>
#include <framework/ui/uiwidget.h>

void UIGridLayout::applyStyle(const QZMLNodePtr& styleNode)
{
    for(const QZMLNodePtr& node : styleNode->children()) {
        const std::string& tag = node->tag();
        if(tag == "cell-size")
            setCellSize(node->value<Size>());
        else if(tag == "cell-width")
            setCellWidth(node->value<int>());
        else if(tag == "cell-height")
            setCellHeight(node->value<int>());
        else if(tag == "cell-spacing")
            setCellSpacing(node->value<int>());
        else if(tag == "num-columns")
            setNumColumns(node->value<int>());
        else if(tag == "num-lines")
            setNumLines(node->value<int>());
        else if(tag == "fit-children")
            setFitChildren(node->value<bool>());
        else if(tag == "auto-spacing")
            setAutoSpacing(node->value<bool>());
        else if(tag == "flow")
            setFlow(node->value<bool>());
    }
}

void UIGridLayout::setCellSize(const Size& size)
{
    m_cellSize = size;
    update();
}
void UIGridLayout::setCellWidth(int width)
{
    m_cellSize.setWidth(width);
    update();
}
void UIGridLayout::setCellHeight(int height)
{
    m_cellSize.setHeight(height);
    update();
}
void UIGridLayout::setCellSpacing(int spacing)
{
    m_cellSpacing = spacing;
    update();
}
void UIGridLayout::setNumColumns(int columns)
{
    m_numColumns = columns;
    update();
}
void UIGridLayout::setNumLines(int lines)
{
    m_numLines = lines;
    update();
}
void UIGridLayout::setAutoSpacing(bool autoSpacing)
{
    m_autoSpacing = autoSpacing;
    update();
}
void UIGridLayout::setFitChildren(bool fitChildren)
{
    m_fitChildren = fitChildren;
    update();
}
void UIGridLayout::setFlow(bool flow)
{
    m_flow = flow;
    update();
}

int UIGridLayout::columnsForPass(int paddingWidth, int spacing, int childCount, bool& computed)
{
    computed = false;
    if(m_flow && m_cellSize.width() > 0) {
        // A negative spacing can make the divisor 0 or less: that leaves one column.
        const int divisor = m_cellSize.width() + spacing;
        // A row of n cells has only n - 1 gaps, so one spacing is added to the width: 100 wide
        // with cells of 16 and a spacing of 4 gives 104 / 20 = 5 columns, which take up 96.
        const int columns = divisor > 0 ? (paddingWidth + spacing) / divisor : 0;
        // The flag stays false here, so auto-spacing leaves the configured spacing alone.
        if(columns < 1)
            return 1;
        // These overwrite the configured numbers, so the getters report the last computed flow,
        // also after flow is turned off. The lines are rounded up to hold every child: 7 children
        // in 5 columns need 2.
        m_numColumns = columns;
        m_numLines = static_cast<int>(std::ceil(static_cast<float>(childCount) / static_cast<float>(columns)));
        computed = true;
        return columns;
    }
    // At least one column is returned in every case, because internalUpdate divides by the result.
    if(m_numColumns < 1)
        return 1;
    computed = true;
    return m_numColumns;
}

bool UIGridLayout::internalUpdate()
{
    const UIWidgetPtr parent = m_parentWidget;
    if(!parent)
        return false;
    const UIWidgetList children = parent->getChildren();
    const Rect area = parent->getPaddingRect();
    const Point offset = parent->getVirtualOffset();
    int spacing = m_cellSpacing;
    bool computed = false;
    const int columns = columnsForPass(area.width(), spacing, static_cast<int>(children.size()), computed);
    // A single column has no gap to widen, and the divisor would be 0. For 5 columns of 16 in a
    // width of 100, the remaining 20 is shared by 4 gaps of 5.
    if(m_autoSpacing && computed && columns != 1)
        spacing = (area.width() - columns * m_cellSize.width()) / (columns - 1);

    int index = 0;
    int preferred = 0;
    bool changed = false;
    for(const UIWidgetPtr& child : children) {
        if(!child->isExplicitlyVisible())
            continue;
        const int line = index / columns;
        const int column = index % columns;
        const int left = area.left() + column * (spacing + m_cellSize.width()) - offset.x;
        const int top = area.top() + line * (spacing + m_cellSize.height()) - offset.y;
        Rect rect(left, top, m_cellSize.width(), m_cellSize.height());
        // Margins shrink the child inside its cell and leave the neighbouring cells where they
        // are.
        rect.setCoords(rect.left() + child->getMarginLeft(), rect.top() + child->getMarginTop(),
                       rect.right() - child->getMarginRight(), rect.bottom() - child->getMarginBottom());
        changed |= child->setRect(rect);
        preferred = line * (spacing + m_cellSize.height()) + m_cellSize.height();
        ++index;
        // Children past the last line are not placed and keep the rectangle they had; 0 lines
        // means no limit.
        if(m_numLines > 0 && index >= m_numLines * m_numColumns)
            break;
    }
    // Only the height is fitted to the children; the width is an input to the pass.
    if(m_fitChildren)
        resizeParentLater(preferred + parent->getPaddingTop() + parent->getPaddingBottom(), true);
    return changed;
}
