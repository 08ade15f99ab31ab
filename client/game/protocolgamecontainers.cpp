// The server messages that open, fill and close containers, change the inventory slots, and carry
// the trades between players and with NPCs.
#include <client/game/protocolgame.h>

#include <client/game/game.h>
#include <client/objects/item.h>
#include <framework/net/inputmessage.h>
#include <framework/stdext/exception.h>

namespace {

// The rune pouch is described slot by slot: four slot ids, 0 for an empty slot.
constexpr const char* kRunePouchName = "Rune Pouch";
constexpr int kRunePouchSlots = 4;
// The item id the container itself must carry before its contents are read in the pouch form.
constexpr int kRunePouchItemId = 2860;

bool has(Qzc::GameFeature feature)
{
    return g_game.getFeature(feature);
}

// A slot number: uint16 on servers that page container contents, else uint8.
int readSlot(const InputMessagePtr& msg)
{
    // The width has to match the server's: reading one byte of a two-byte slot would shift every
    // later field of the record.
    return has(Qzc::PagedContainers) ? msg->getU16() : msg->getU8();
}

} // namespace

// Passing 0 makes getItem take each id from the message, so the records are consumed in wire
// order. A count of 0 reads nothing and gives an empty list.
std::vector<ItemPtr> ProtocolGame::getItemList(const InputMessagePtr& msg, int count)
{
    std::vector<ItemPtr> items;
    for(int i = 0; i < count; ++i)
        items.push_back(getItem(msg, 0));
    return items;
}

void ProtocolGame::parseOpenContainer(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    const ItemPtr containerItem = getItem(msg, 0);
    const std::string name = msg->getString();
    const int capacity = msg->getU8();
    const bool hasParent = msg->getU8() != 0;
    // These values stand when the server does not page containers, as the record then has none of
    // the four fields.
    bool isUnlocked = true;
    bool hasPages = false;
    int containerSize = 0;
    int firstIndex = 0;
    // Paging puts six bytes between the parent flag and the item count: two flags and two uint16
    // values.
    if(has(Qzc::PagedContainers)) {
        isUnlocked = msg->getU8() != 0;
        hasPages = msg->getU8() != 0;
        containerSize = msg->getU16();
        firstIndex = msg->getU16();
    }
    const int itemCount = msg->getU8();

    std::vector<ItemPtr> items;
    if(name == kRunePouchName) {
        // The pouch form is chosen by name alone, so the rest of the header must agree before four
        // slots are read. A mismatch throws, and parseMessage then ends the session.
        if(capacity != kRunePouchSlots || hasParent || itemCount != kRunePouchSlots ||
           containerItem->getId() != kRunePouchItemId)
            stdext::throw_exception("Invalid Rune Pouch container header");
        for(int slot = 0; slot < kRunePouchSlots; ++slot) {
            const int id = msg->getU16();
            // Empty slots stay in the list as null, so an index is still a slot number: ids 0, 7,
            // 0, 0 give four entries with an item only at index 1. A 0 must not reach getItem,
            // which would read another id from the message.
            items.push_back(id == 0 ? nullptr : getItem(msg, id));
        }
    } else {
        items = getItemList(msg, itemCount);
    }
    g_game.processOpenContainer(containerId, containerItem, name, capacity, hasParent, items, isUnlocked, hasPages,
                                containerSize, firstIndex);
}

void ProtocolGame::parseCloseContainer(const InputMessagePtr& msg)
{
    g_game.processCloseContainer(msg->getU8());
}

void ProtocolGame::parseContainerAddItem(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    // Without paging the record has no slot at all, so readSlot, which would consume a byte, does
    // not fit here.
    const int slot = has(Qzc::PagedContainers) ? msg->getU16() : 0;
    const ItemPtr item = getItem(msg, 0);
    g_game.processContainerAddItem(containerId, item, slot);
}

void ProtocolGame::parseContainerUpdateItem(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    const int slot = readSlot(msg);
    const ItemPtr item = getItem(msg, 0);
    g_game.processContainerUpdateItem(containerId, slot, item);
}

void ProtocolGame::parseContainerRemoveItem(const InputMessagePtr& msg)
{
    const int containerId = msg->getU8();
    const int slot = readSlot(msg);
    ItemPtr lastItem;
    // Only paged servers append an item to the removal. Its id is read here first because 0 means
    // that none follows, while getItem would take 0 as a request to read an id.
    if(has(Qzc::PagedContainers)) {
        const int id = msg->getU16();
        if(id != 0)
            lastItem = getItem(msg, id);
    }
    g_game.processContainerRemoveItem(containerId, slot, lastItem);
}

void ProtocolGame::parseAddInventoryItem(const InputMessagePtr& msg)
{
    const int slot = msg->getU8();
    const ItemPtr item = getItem(msg, 0);
    g_game.processInventoryChange(slot, item);
}

// An emptied slot goes through the same game call as a filled one, with null for the item.
void ProtocolGame::parseRemoveInventoryItem(const InputMessagePtr& msg)
{
    g_game.processInventoryChange(msg->getU8(), nullptr);
}

void ProtocolGame::parseOpenNpcTrade(const InputMessagePtr& msg)
{
    // The name is read only to move past it; the count follows directly.
    if(has(Qzc::NpcTradeName))
        msg->getString();
    const int count = g_game.getClientVersion() > 899 ? msg->getU16() : msg->getU8();
    std::vector<std::tuple<ItemPtr, std::string, uint32, uint32, uint32>> entries;
    for(int i = 0; i < count; ++i) {
        // Trade entries have their own layout, with a single count byte after the id, so the item
        // is built here instead of by getItem. Each field is read in its own statement because C++
        // does not fix the order in which function arguments are evaluated.
        const ItemPtr item = Item::create(msg->getU16());
        item->setCount(msg->getU8());
        const std::string name = msg->getString();
        const uint32 weight = msg->getU32();
        const uint32 buyPrice = msg->getU32();
        const uint32 sellPrice = msg->getU32();
        entries.emplace_back(item, name, weight, buyPrice, sellPrice);
    }
    g_game.processOpenNpcTrade(entries);
}

void ProtocolGame::parsePlayerGoods(const InputMessagePtr& msg)
{
    // Both branches widen to uint64, so the shorter form needs no separate handling.
    const uint64 money = g_game.getClientVersion() > 972 ? msg->getU64() : msg->getU32();
    const int count = msg->getU8();
    std::vector<std::tuple<ItemPtr, int>> goods;
    for(int i = 0; i < count; ++i) {
        const ItemPtr item = Item::create(msg->getU16());
        const int amount = has(Qzc::WideAmounts) ? msg->getU16() : msg->getU8();
        goods.emplace_back(item, amount);
    }
    // Scripts take the whole value (exact up to 2^53, a Lua number's integer range).
    g_game.processPlayerGoods(money, goods);
}

void ProtocolGame::parseCloseNpcTrade(const InputMessagePtr&)
{
    g_game.processCloseNpcTrade();
}

void ProtocolGame::parseOwnTrade(const InputMessagePtr& msg)
{
    const std::string name = getCreatureName(msg);
    // The count needs its own statement: it precedes the items on the wire and must be read before
    // getItemList starts.
    const int count = msg->getU8();
    g_game.processOwnTrade(name, getItemList(msg, count));
}

void ProtocolGame::parseCounterTrade(const InputMessagePtr& msg)
{
    const std::string name = getCreatureName(msg);
    const int count = msg->getU8();
    g_game.processCounterTrade(name, getItemList(msg, count));
}

// The record is the opcode alone, so nothing is read and the position already stands at the next
// record.
void ProtocolGame::parseCloseTrade(const InputMessagePtr&)
{
    g_game.processCloseTrade();
}
