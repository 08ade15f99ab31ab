// Setters of UIWidget whose value reaches beyond its own field: the rect through setRect, the
// spacings through the layouts.
#include <framework/ui/uiwidget.h>

#include <algorithm>
#include <cmath>

#include <framework/ui/uianchorlayout.h>

void UIWidget::move(int x, int y)
{
    // Working on a copy leaves m_rect with its old value until setRect runs, so setRect can still
    // compare the two.
    Rect rect = m_rect;
    rect.moveTo(Point(x, y));
    setRect(rect);
}

void UIWidget::resize(int width, int height)
{
    Rect rect = m_rect;
    rect.setWidth(width);
    rect.setHeight(height);
    setRect(rect);
}

void UIWidget::setOpacity(float opacity)
{
    // NaN is caught first because it fails both comparisons inside std::clamp and would come out
    // unchanged. It becomes 0, while 1.7 becomes 1.
    m_opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
}

void UIWidget::setMarginSides(std::initializer_list<Side> sides, int margin)
{
    for(const Side side : sides)
        m_margin[side] = margin;
    // Margins concern the parent's layout, which places this widget among its siblings; paddings
    // concern the widget's own layout.
    updateParentLayout();
}

void UIWidget::setPaddingSides(std::initializer_list<Side> sides, int padding)
{
    for(const Side side : sides)
        m_padding[side] = padding;
    updateLayout();
}

void UIWidget::setImageBorderSides(std::initializer_list<Side> sides, int border)
{
    for(const Side side : sides)
        m_imageBorder[side] = border;
    // Both flags are set whatever the value, so a border of 0 still marks the image as bordered.
    m_imageMustRecache = true;
    m_imageBordered = true;
}

void UIWidget::setBorderWidth(int width)
{
    m_borderWidth.fill(width);
    updateLayout();
}

void UIWidget::setBorderColor(const Color& color)
{
    m_borderColor.fill(color);
    updateLayout();
}

void UIWidget::setFixedSize(bool fixed)
{
    m_fixedSize = fixed;
    updateParentLayout();
}

void UIWidget::setVirtualOffset(const Point& offset)
{
    m_virtualOffset = offset;
    if(m_layout)
        m_layout->update();
}
