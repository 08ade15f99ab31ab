// UIWidget drawing: the widget and its children with clipping, rotation and opacity.
#include <framework/ui/uiwidget.h>

#include <numbers>

#include <framework/graphics/painter.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uirect.h>

namespace {

// Children fainter than this are not drawn at all.
constexpr float kMinimumVisibleOpacity = 0.003f;

} // namespace

void UIWidget::draw(const Rect& visibleRect, Fw::DrawPane drawPane)
{
    Rect oldClipRect;
    if(m_clipping) {
        oldClipRect = g_painter->getClipRect();
        g_painter->setClipRect(visibleRect);
    }
    if(m_rotation != 0.0f) {
        g_painter->pushTransformMatrix();
        const Point center = m_rect.center();
        g_painter->rotate(center.x, center.y, m_rotation * (std::numbers::pi_v<float> / 180.0f));
    }

    drawSelf(drawPane);

    if(!m_children.empty()) {
        if(m_clipping)
            g_painter->setClipRect(uirect::clipped(visibleRect, getPaddingRect()));
        drawChildren(visibleRect, drawPane);
    }

    if(m_rotation != 0.0f)
        g_painter->popTransformMatrix();
    if(m_clipping)
        g_painter->setClipRect(oldClipRect);
}

void UIWidget::drawChildren(const Rect& visibleRect, Fw::DrawPane drawPane)
{
    // A copy: a child's drawing may change the tree.
    for(const UIWidgetPtr& child : UIWidgetList(m_children)) {
        if(!child->isExplicitlyVisible() || !child->getRect().isValid() || child->getOpacity() < kMinimumVisibleOpacity)
            continue;
        const Rect childVisibleRect = uirect::clipped(visibleRect, child->getRect());
        if(!childVisibleRect.isValid())
            continue;

        // The painter opacity is the lowest along the path, not a product.
        const float oldOpacity = g_painter->getOpacity();
        if(child->getOpacity() < oldOpacity)
            g_painter->setOpacity(child->getOpacity());

        child->draw(childVisibleRect, drawPane);

        if(g_ui.isDrawingDebugBoxes() && (drawPane & Fw::ForegroundPane)) {
            g_painter->setColor(Color::green);
            g_painter->drawBoundingRect(child->getRect(), 1);
        }
        g_painter->setOpacity(oldOpacity);
    }
}
