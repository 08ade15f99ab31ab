/*
 * Draws the unreached part of a progress as a fan of triangles around the centre, then the
 * widget's image, border, icon and text over it. The setter clamps the percentage, from a style
 * too, so the drawing code can count on 0 to 100.
 */
#include <client/map/uiprogressrect.h>

#include <algorithm>

#include <framework/graphics/painter.h>
#include <framework/qzml/qzmlnode.h>

void UIProgressRect::setPercent(float percent)
{
    // A not-a-number fails the comparison and so takes the 0 branch.
    m_percent = percent > 0.0f ? std::min(percent, 100.0f) : 0.0f;
}

void UIProgressRect::drawSelf(Fw::DrawPane drawPane)
{
    if(!(drawPane & Fw::ForegroundPane))
        return;
    g_painter->setColor(getBackgroundColor());

    // Up to five triangles from the centre, one per eighth or quarter of the way round, each
    // covering what of its stretch the progress has not reached.
    const Rect padding = getPaddingRect();
    const int l = padding.left(), t = padding.top(), r = padding.right(), b = padding.bottom();
    const Point m((l + r) / 2, (t + b) / 2);
    const float p = m_percent;
    // The moving point slides from the top centre to the right corner: with l = 0, r = 31 and p =
    // 6.25 it is at 15 + 16 * 0.5 = 23.
    if(p < 12.5f)
        g_painter->drawFilledTriangle(
            m, Point(r + 1, t), Point(m.x + static_cast<int>(((r - l) - (r - l) / 2) * std::max(0.0f, p) / 12.5f), t));
    // Until p passes 12.5, std::max holds the moving point at the top corner, so the whole right
    // side stays covered.
    if(p < 37.5f)
        g_painter->drawFilledTriangle(m, Point(r + 1, b + 1),
                                      Point(r + 1, t + static_cast<int>((b - t) * std::max(0.0f, p - 12.5f) / 25.0f)));
    if(p < 62.5f)
        g_painter->drawFilledTriangle(
            m, Point(l, b + 1), Point(r + 1 - static_cast<int>(std::max(0.0f, p - 37.5f) * (r - l) / 25.0f), b + 1));
    if(p < 87.5f)
        g_painter->drawFilledTriangle(m, Point(l, t),
                                      Point(l, b + 1 - static_cast<int>((b - t) * std::max(0.0f, p - 62.5f) / 25.0f)));
    // At 100 this last test fails as well and nothing is darkened.
    if(p < 100.0f)
        g_painter->drawFilledTriangle(m, Point(m.x, t),
                                      Point(l + static_cast<int>((r - l) / 2 * std::max(0.0f, p - 87.5f) / 12.5f), t));

    const Rect rect = getRect();
    drawImage(rect);
    drawBorder(rect);
    drawIcon(rect);
    drawText(rect);
}

void UIProgressRect::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if(isDestroyed())
        return;
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "percent")
            setPercent(node->value<float>());
    }
}
