/*
 * Calls ProtocolGame's container, inventory and trade handlers directly on records built with
 * Wire. Results are read from the containers in g_game, from the local player, or from Lua events
 * that list the items. useVersion comes before the records in each test, because the version and
 * features decide which fields a record has and how wide they are. In the expected texts item 100
 * is kPlain, 101 is kStackable and 2861 is kBag.
 */
#include <client/objects/container.h>
#include <client/objects/item.h>
#include <tests/game/protocolfixture.h>

namespace {

using namespace prototest;

class ContainerMessagesTest : public HandlerTest
{
protected:
    // "name capacity parent unlocked pages size first: id id -" (- for an empty slot).
    static std::string container(int id)
    {
        const ContainerPtr c = g_game.getContainer(id);
        if(!c)
            return "none";
        std::string shown = c->getName() + " " + std::to_string(c->getCapacity()) + " " +
                            std::to_string(c->hasParent()) + " " + std::to_string(c->isUnlocked()) + " " +
                            std::to_string(c->hasPages()) + " " + std::to_string(c->getSize()) + " " +
                            std::to_string(c->getFirstIndex()) + ":";
        // An empty slot is a null item in the list and keeps its place.
        for(const ItemPtr& item : c->getItems())
            shown += item ? " " + std::to_string(item->getId()) + "x" + std::to_string(item->getCountOrSubType())
                          : std::string(" -");
        return shown;
    }

    // The Lua events that carry items show each as "idxcount".
    static void showItemsInLua()
    {
        // An entry is either an item or a table that starts with one. The other values of a table
        // follow the item after slashes: {item, "thing", 5} is shown as "101x1/thing/5" for a
        // single item 101. The handlers have to be set before the records are parsed.
        test::runLua(R"(
            local function items(list)
                local shown = {}
                for _, entry in ipairs(list) do
                    local item = type(entry) == 'table' and entry[1] or entry
                    local rest = type(entry) == 'table' and {select(2, unpack(entry))} or {}
                    shown[#shown + 1] = item:getId() .. 'x' .. item:getCount() ..
                        (#rest > 0 and ('/' .. table.concat(rest, '/')) or '')
                end
                return table.concat(shown, ' ')
            end
            function g_game.onOpenNpcTrade(list) events[#events + 1] = 'npc ' .. items(list) end
            function g_game.onPlayerGoods(money, list) events[#events + 1] = 'goods ' .. money .. ' ' .. items(list) end
            function g_game.onOwnTrade(name, list) events[#events + 1] = 'own ' .. name .. ' ' .. items(list) end
            function g_game.onCounterTrade(name, list) events[#events + 1] = 'counter ' .. name .. ' ' .. items(list) end
        )");
    }
};

TEST_F(ContainerMessagesTest, OpenWithAndWithoutPaging)
{
    useVersion(1000);
    // The fields are container id, item, name, capacity, parent flag and item count. Without
    // paging the container counts as unlocked and its size stays 0, however many items the record
    // holds.
    parse(&ProtocolGame::parseOpenContainer,
          Wire().u8(1).item(kBag).str("bag").u8(8).u8(1).u8(2).item(kPlain).item(kStackable, 25));
    EXPECT_EQ(container(1), "bag 8 1 1 0 0 0: 100x1 101x25");

    useVersion(1000, {Qzc::PagedContainers});
    // Paging adds the unlocked and paged flags, a 16-bit total size and a 16-bit first index ahead
    // of the item count. The size of 45 is the server's total, while the page here holds one item.
    parse(&ProtocolGame::parseOpenContainer,
          Wire().u8(2).item(kBag).str("depot").u8(20).u8(0).u8(0).u8(1).u16(45).u16(20).u8(1).item(kPlain));
    EXPECT_EQ(container(2), "depot 20 0 0 1 45 20: 100x1");
}

TEST_F(ContainerMessagesTest, RunePouchIsFourSlotsWithEmptyOnes)
{
    useVersion(1000);
    // An empty slot is a bare item id of 0 with nothing after it, and it still counts towards the
    // four.
    parse(&ProtocolGame::parseOpenContainer,
          Wire().u8(3).item(kRunePouch).str("Rune Pouch").u8(4).u8(0).u8(4).u16(0).item(kStackable, 5).u16(0).u16(0));
    EXPECT_EQ(container(3), "Rune Pouch 4 0 1 0 0 0: - 101x5 - -");
}

TEST_F(ContainerMessagesTest, RunePouchHeaderIsChecked)
{
    useVersion(1000);
    struct Header
    {
        const char* name;
        int item;
        int capacity;
        int parent;
        int count;
    };
    // Each row differs in one field from the accepted header: the pouch item, capacity 4, no
    // parent, four items. The bag row is refused although it has the pouch's name and numbers.
    for(const Header& h : {Header{"capacity 5", kRunePouch, 5, 0, 4}, Header{"with a parent", kRunePouch, 4, 1, 4},
                           Header{"another item", kBag, 4, 0, 4}, Header{"three items", kRunePouch, 4, 0, 3}}) {
        SCOPED_TRACE(h.name);
        // Four empty slots follow in each row, even the one that announces three, so a failure
        // cannot come from a record that is too short.
        const Wire wire = Wire()
                              .u8(4)
                              .item(h.item)
                              .str("Rune Pouch")
                              .u8(h.capacity)
                              .u8(h.parent)
                              .u8(h.count)
                              .u16(0)
                              .u16(0)
                              .u16(0)
                              .u16(0);
        EXPECT_EQ(failure(&ProtocolGame::parseOpenContainer, wire), "Invalid Rune Pouch container header");
        // The header is refused before a container is opened under this id.
        EXPECT_EQ(container(4), "none");
    }
}

TEST_F(ContainerMessagesTest, SlotChangesFollowPaging)
{
    useVersion(1000);
    parse(&ProtocolGame::parseOpenContainer, Wire().u8(1).item(kBag).str("bag").u8(8).u8(0).u8(1).item(kPlain));
    // No slot on an add (slot 0), uint8 slots on update and remove, nothing after a remove.
    parse(&ProtocolGame::parseContainerAddItem, Wire().u8(1).item(kStackable, 2));
    // The new item goes to the front. The size rises from the 0 set on opening to 1, so it counts
    // changes here and not the two items held.
    EXPECT_EQ(container(1), "bag 8 0 1 0 1 0: 101x2 100x1");
    parse(&ProtocolGame::parseContainerUpdateItem, Wire().u8(1).u8(1).item(kStackable, 9));
    EXPECT_EQ(container(1), "bag 8 0 1 0 1 0: 101x2 101x9");
    parse(&ProtocolGame::parseContainerRemoveItem, Wire().u8(1).u8(0));
    EXPECT_EQ(container(1), "bag 8 0 1 0 0 0: 101x9");

    useVersion(1000, {Qzc::PagedContainers});
    parse(&ProtocolGame::parseOpenContainer,
          Wire().u8(2).item(kBag).str("bag").u8(2).u8(0).u8(1).u8(0).u16(2).u16(0).u8(2).item(kPlain).item(kBag));
    // With paging the slot is 16 bits wide; a single byte would shift the item that follows.
    parse(&ProtocolGame::parseContainerUpdateItem, Wire().u8(2).u16(1).item(kStackable, 4));
    EXPECT_EQ(container(2), "bag 2 0 1 0 2 0: 100x1 101x4");
    // A last-item id of 0 ends the record and passes no item.
    parse(&ProtocolGame::parseContainerRemoveItem, Wire().u8(2).u16(0).u16(0));
    EXPECT_EQ(container(2), "bag 2 0 1 0 1 0: 101x4");
    // Any other id is followed by the rest of that item.
    parse(&ProtocolGame::parseContainerAddItem, Wire().u8(2).u16(0).item(kPlain));
    // Before this, slot 0 holds 100x1 and slot 1 holds 101x4. Removing slot 0 moves 101x4 up, and
    // the item in the record, 101x7, fills the end of the page. The size falls from 2 to 1
    // although two items are listed.
    parse(&ProtocolGame::parseContainerRemoveItem, Wire().u8(2).u16(0).u16(kStackable).u8(7).u8(255).str(""));
    EXPECT_EQ(container(2), "bag 2 0 1 0 1 0: 101x4 101x7");
    parse(&ProtocolGame::parseCloseContainer, Wire().u8(2));
    EXPECT_EQ(container(2), "none");
}

TEST_F(ContainerMessagesTest, InventorySlots)
{
    useVersion(1000);
    parse(&ProtocolGame::parseAddInventoryItem, Wire().u8(3).item(kStackable, 12));
    ASSERT_TRUE(m_player->getInventoryItem(static_cast<Qzc::InventorySlot>(3)));
    EXPECT_EQ(m_player->getInventoryItem(static_cast<Qzc::InventorySlot>(3))->getCountOrSubType(), 12);
    parse(&ProtocolGame::parseRemoveInventoryItem, Wire().u8(3));
    // Removing clears the slot to a null item.
    EXPECT_FALSE(m_player->getInventoryItem(static_cast<Qzc::InventorySlot>(3)));
}

TEST_F(ContainerMessagesTest, NpcTradeCountsAndMoneyWidthsFollowTheVersion)
{
    showItemsInLua();
    // The weight is unsigned too.
    const auto entry = [](Wire& w, int id, int count) {
        // 4000000040 and 4000000000 are above 2147483647, the largest signed 32-bit value, so a
        // signed read would show them as negative.
        w.u16(id).u8(count).str("thing").u32(4000000040u).u32(10).u32(4000000000u);
    };
    useVersion(899);
    // Version 899 has a one-byte entry count and no trader name. Version 900 below puts the name
    // first and widens the count to two bytes.
    Wire narrow = Wire().u8(1);
    entry(narrow, kStackable, 5);
    parse(&ProtocolGame::parseOpenNpcTrade, narrow);
    useVersion(900, {Qzc::NpcTradeName});
    Wire wide = Wire().str("Seller").u16(2);
    entry(wide, kPlain, 1);
    entry(wide, kStackable, 3);
    parse(&ProtocolGame::parseOpenNpcTrade, wide);
    EXPECT_EQ(events(), "npc 101x5/thing/4000000040/10/4000000000 npc 100x1/thing/4000000040/10/4000000000 "
                        "101x3/thing/4000000040/10/4000000000");

    // Goods are {item, amount}; the money is the whole wire value.
    useVersion(972);
    // The amount 7 belongs to the entry, not to the item, so it shows after the slash while the
    // item's own count is 1.
    parse(&ProtocolGame::parsePlayerGoods, Wire().u32(3000000000u).u8(1).u16(kPlain).u8(7));
    useVersion(973, {Qzc::WideAmounts});
    // Both values need the wider fields: 0x100000005 is 4294967301 and would be 5 if cut to 32
    // bits, and an amount of 300 does not fit in a byte.
    parse(&ProtocolGame::parsePlayerGoods,
          Wire().u64(0x100000005ull).u8(2).u16(kPlain).u16(300).u16(kStackable).u16(1));
    EXPECT_EQ(events(), "goods 3000000000 100x1/7 goods 4294967301 100x1/300 101x1/1");
    parse(&ProtocolGame::parseCloseNpcTrade, Wire());
}

TEST_F(ContainerMessagesTest, PlayerTradesFormatTheirNames)
{
    showItemsInLua();
    useVersion(1000, {Qzc::CapitalisedNames});
    // The feature capitalises each word of the name: "ann lee" reaches Lua as "Ann Lee".
    parse(&ProtocolGame::parseOwnTrade, Wire().str("ann lee").u8(2).item(kPlain).item(kStackable, 8));
    parse(&ProtocolGame::parseCounterTrade, Wire().str("bob").u8(1).item(kBag));
    parse(&ProtocolGame::parseCloseTrade, Wire());
    EXPECT_EQ(events(), "own Ann Lee 100x1 101x8 counter Bob 2861x1 onCloseTrade()");
}

TEST_F(ContainerMessagesTest, BadItemsEndTheRecord)
{
    useVersion(1000);
    EXPECT_EQ(failure(&ProtocolGame::parseAddInventoryItem, Wire().u8(1).item(5000)),
              "unable to create item with invalid id 5000");
    // Three items are announced and one is there. The event is raised after the whole list is
    // read, so the item that was read is not reported either.
    EXPECT_EQ(failure(&ProtocolGame::parseOwnTrade, Wire().str("ann").u8(3).item(kPlain)), "InputMessage eof reached");
    EXPECT_EQ(events(), "");
}

} // namespace
