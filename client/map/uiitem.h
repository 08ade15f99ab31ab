#pragma once

#include <client/objects/item.h>
#include <framework/ui/uiwidget.h>

class UIItem;
using UIItemPtr = stdext::shared_object_ptr<UIItem>;

// Shows one item in the bottom-right corner of its padding rect, with its count and, for items
// of an itemization rarity, a coloured frame (inventory slots, containers, trade windows).
class UIItem : public UIWidget
{
public:
    UIItem() { setDraggable(true); }

    void drawSelf(Fw::DrawPane drawPane) override;

    // Id 0 drops the item; another id changes the item's or makes one of count 1. Raises
    // "onItemChange" in every case.
    void setItemId(int id);
    void setItem(const ItemPtr& item);
    void clearItem() { setItemId(0); }
    // Count and subtype share the item's count byte, which keeps 8 bits.
    void setItemCount(int count);
    void setItemSubType(int subType) { setItemCount(subType); }
    void setItemVisible(bool visible) { m_itemVisible = visible; }
    void setVirtual(bool isVirtual) { m_virtual = isVirtual; }
    void setShowId(bool showId) { m_showId = showId; }

    int getItemId() const { return m_item ? static_cast<int>(m_item->getId()) : 0; }
    int getItemCount() { return m_item ? m_item->getCount() : 0; }
    int getItemSubType() { return m_item ? m_item->getSubType() : 0; }
    const ItemPtr& getItem() const { return m_item; }
    bool isItemVisible() const { return m_itemVisible; }
    bool isVirtual() const { return m_virtual; }
    bool isShowingId() const { return m_showId; }

protected:
    void onStyleApply(const std::string& styleName, const QZMLNodePtr& styleNode) override;

private:
    void drawRarityFrame(int rarity);
    void drawItem();
    void drawCount();

    ItemPtr m_item;
    bool m_virtual = false;
    bool m_itemVisible = true;
    bool m_showId = false;
};
