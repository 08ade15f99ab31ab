/*
 * Draws one item in a slot, from back to front: rarity frame, item, count and, if asked for, the
 * server id. The item and the count each set the painter's colour, because the part drawn before
 * leaves its own behind. drawItem and drawCount use m_item without a null test and rely on
 * drawSelf having made it.
 */
#include <client/map/uiitem.h>

#include <client/map/uiwidgetframe.h>
#include <algorithm>
#include <cmath>

#include <framework/graphics/painter.h>
#include <framework/qzml/qzmlnode.h>

namespace {

const Color kFrameBorderColor(14, 17, 22);
const Color kCountColor(231, 231, 231);

struct RarityColors
{
    Color frame;
    Color accent;
};

// The frame and accent colours of rarities 1 to 3.
const RarityColors kRarityColors[] = {
    {Color(50, 230, 94), Color(134, 255, 159)},
    {Color(41, 143, 255), Color(137, 202, 255)},
    {Color(255, 167, 38), Color(255, 224, 147)},
};

} // namespace

void UIItem::setItemId(int id)
{
    if(id == 0)
        m_item = nullptr;
    else if(m_item)
        m_item->setId(static_cast<uint32>(id));
    else
        m_item = Item::create(id);
    callLuaField("onItemChange");
}

void UIItem::setItem(const ItemPtr& item)
{
    m_item = item;
    callLuaField("onItemChange");
}

void UIItem::setItemCount(int count)
{
    // Without an item the count is dropped, not kept for a later one.
    if(m_item)
        m_item->setCount(count);
}

void UIItem::drawSelf(Fw::DrawPane drawPane)
{
    drawWidgetFrame(*this, drawPane, [this] {
        if(!m_itemVisible || !m_item)
            return;
        const int rarity = m_item->getRarity();
        // The test also keeps rarity - 1 inside the three-entry colour table.
        if(rarity >= 1 && rarity <= 3)
            drawRarityFrame(rarity);
        drawItem();
        drawCount();
        if(m_showId && getFontPtr())
            getFontPtr()->drawText(std::to_string(m_item->getServerId()), getRect(), Fw::AlignBottomRight);
    });
}

void UIItem::drawRarityFrame(int rarity)
{
    const Rect rect = getRect();
    const int side = std::min(rect.width(), rect.height());
    if(side <= 11)
        return;
    const bool large = side > 23;
    const RarityColors& colors = kRarityColors[rarity - 1];

    g_painter->setColor(kFrameBorderColor);
    // The dark band is two pixels wider than the coloured one drawn over it one pixel further in,
    // so a dark line stays on both sides: 4 = 1 + 2 + 1, or 3 = 1 + 1 + 1.
    g_painter->drawBoundingRect(rect, large ? 4 : 3);
    const Rect inner = rect.expanded(-1);
    g_painter->setColor(colors.frame);
    g_painter->drawBoundingRect(inner, large ? 2 : 1);

    // An L of one-pixel lines at each corner of the inner rect.
    const int length = std::min(2 * rarity + 2, side / 4);
    // The arms grow with the rarity up to a quarter of the side: side 34 gives 4, 6 and 8 pixels,
    // while at side 24 rarity 3 stops at 6. The right and bottom edges are the last pixels inside,
    // hence the + 1 below: r = 32 and length 8 start at 25.
    const int l = inner.left(), t = inner.top(), r = inner.right(), b = inner.bottom();
    g_painter->setColor(colors.accent);
    for(const Rect& line : {Rect(l, t, length, 1), Rect(l, t, 1, length), Rect(r - length + 1, t, length, 1),
                            Rect(r, t, 1, length), Rect(l, b, length, 1), Rect(l, b - length + 1, 1, length),
                            Rect(r - length + 1, b, length, 1), Rect(r, b - length + 1, 1, length)})
        g_painter->drawFilledRect(line);
}

void UIItem::drawItem()
{
    const Rect padding = getPaddingRect();
    // Items above 32 pixels shrink to fit, smaller ones count as 32: in a padding rect of 32 by
    // 32, size 64 gives scale 0.5 and size 20 gives 1.
    const int size = std::max(32, m_item->getExactSize());
    const float scale = std::min(static_cast<float>(padding.height()) / static_cast<float>(size),
                                 static_cast<float>(padding.width()) / static_cast<float>(size));
    const Point displacement = m_item->getDisplacement() - Point(32, 32);
    const Point dest = Point(padding.right() + 1, padding.bottom() + 1) +
                       Point(static_cast<int>(displacement.x * scale), static_cast<int>(displacement.y * scale));
    g_painter->setColor(getColor());
    m_item->draw(dest, scale, true);
}

void UIItem::drawCount()
{
    const int count = m_item->getCountOrSubType();
    if(!getFontPtr() || count <= 1)
        return;
    const ThingType* type = m_item->rawGetThingType();
    if(!type->isStackable() && !type->isChargeable())
        return;
    Rect rect = getRect();
    rect.setRight(rect.right() - 3);
    g_painter->setColor(kCountColor);
    getFontPtr()->drawText(std::to_string(count), rect, Fw::AlignBottomRight);
}

void UIItem::onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode)
{
    UIWidget::onStyleApply(styleName, styleNode);
    if(isDestroyed())
        return;
    // Keys apply in the style's order, so on an empty widget item-id has to come before
    // item-count.
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(node->tag() == "item-id")
            setItemId(node->value<int>());
        else if(node->tag() == "item-count")
            setItemCount(node->value<int>());
        else if(node->tag() == "item-visible")
            setItemVisible(node->value<bool>());
        else if(node->tag() == "virtual")
            setVirtual(node->value<bool>());
        else if(node->tag() == "show-id")
            setShowId(node->value<bool>());
    }
}
