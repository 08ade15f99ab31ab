/*
 * Drives a container with the calls that add, update and remove items, and checks both its
 * contents and the events it raises. The open helper builds the container, fills it, and publishes
 * it to Lua as "c" with handlers that append a line to the text "log". Each test then makes its
 * calls and compares that text, which shows the order of the events as well as their arguments.
 * The log grows over a whole test unless open or the test empties it, so later expectations repeat
 * the earlier text.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

#include <client/objects/container.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/game/game.h>
#include <tests/support/luarunner.h>

namespace {

// A container seen from Lua as the global "c"; its events are written to the text "log".
class ContainerTest : public test::ThingTypeTest
{
protected:
    void SetUp() override
    {
        ThingTypeTest::SetUp();
        datgen::DatFile dat;
        dat.counts[0] = 110;
        ASSERT_TRUE(load(dat, datgen::Layout()));
        // The handlers call getId on items and the tests call container methods from Lua, so the
        // bindings must be there before open runs any script.
        registerThingLuaFunctions();
        registerItemLuaFunctions();
        registerContainerLuaFunctions();
    }
    void TearDown() override
    {
        // Lua's references to the container and its log go first, before the fixture beneath is
        // taken down.
        test::runLua("c = nil log = nil");
        // Forgets the open containers.
        g_game.init();
        ThingTypeTest::TearDown();
    }

    // The container has id 2, which the tests see as y 66 in its slot positions. The arguments
    // size and shown are separate: a paged container can count 40 items and show 3.
    ContainerPtr open(int capacity, bool pages, int size, int firstIndex, int shown)
    {
        const ContainerPtr container(
            new Container(2, capacity, "bag", Item::create(100), false, true, pages, size, firstIndex));
        std::vector<ItemPtr> items;
        // The items get the ids 101, 102 and so on, so an id tells which slot an item began in:
        // 103 started at index 2.
        for(int i = 0; i < shown; ++i)
            items.push_back(Item::create(101 + i));
        // The first items go in before the handlers exist and before the log is set, so filling
        // the container leaves no trace in it.
        container->onAddItems(items);
        g_lua.pushObject(container);
        g_lua.setGlobal("c");
        test::runLua(R"(
            log = ''
            local function id(item) return item and tostring(item:getId()) or 'nil' end
            function c.onOpen(self, previous) log = log .. 'open ' .. tostring(previous and previous:getId()) .. ';' end
            function c.onClose(self) log = log .. 'close;' end
            function c.onSizeChange(self, size) log = log .. 'size ' .. size .. ';' end
            function c.onAddItem(self, slot, item) log = log .. 'add ' .. slot .. ' ' .. id(item) .. ';' end
            function c.onUpdateItem(self, slot, item, old)
                log = log .. 'update ' .. slot .. ' ' .. id(item) .. ' ' .. id(old) .. ';'
            end
            function c.onRemoveItem(self, slot, item) log = log .. 'remove ' .. slot .. ' ' .. id(item) .. ';' end
        )");
        return container;
    }

    // Reading does not empty the log.
    static std::string log() { return test::evalLua("log"); }

    // The ids of the shown items in slot order, for comparing the whole contents at once.
    static std::vector<int> ids(const ContainerPtr& container)
    {
        std::vector<int> out;
        for(const ItemPtr& item : container->getItems())
            out.push_back(static_cast<int>(item->getId()));
        return out;
    }
};

} // namespace

TEST_F(ContainerTest, AddsBeyondThePageOnlyGrowTheSize)
{
    // Slot 25 lies beyond the page of 20 that begins at index 0, so only the size goes from 3 to
    // 4. Slot 20 is still taken: the item becomes the fourth one shown, while the event names the
    // slot 20 it was given.
    const ContainerPtr c = open(20, true, 3, 0, 3);
    c->onAddItem(Item::create(110), 25);
    EXPECT_EQ(log(), "size 4;");
    EXPECT_EQ(c->getItemsCount(), 3);
    c->onAddItem(Item::create(110), 20);
    EXPECT_EQ(log(), "size 4;size 5;add 20 110;");
    EXPECT_EQ(ids(c), (std::vector<int>{101, 102, 103, 110}));
}

TEST_F(ContainerTest, AnAddAtSlotZeroMovesTheOthersUp)
{
    const ContainerPtr c = open(20, false, 2, 0, 2);
    const ItemPtr first = Item::create(110);
    c->onAddItem(first, 0);
    EXPECT_EQ(ids(c), (std::vector<int>{110, 101, 102}));
    EXPECT_EQ(first->getPosition(), Position(65535, 66, 0));
    // Item 102 began in slot 1; its stored position must follow it to slot 2.
    EXPECT_EQ(c->getItem(2)->getPosition(), Position(65535, 66, 2));
    // Slot 3 is empty here: a slot position is worked out from the index and needs no item.
    EXPECT_EQ(c->getSlotPosition(3), Position(65535, 66, 3));
}

TEST_F(ContainerTest, AtMost256ItemsAreShown)
{
    // A paged container whose page takes any slot the server names.
    const ContainerPtr c = open(255, true, 2, 0, 2);
    // Starting from 2 items, 254 adds reach the limit of 256. An add at slot 1 goes to the end,
    // not between 101 and 102, as the check of the first three ids below shows.
    for(int i = 2; i < Container::kMaxShownItems; ++i)
        c->onAddItem(Item::create(105), 1);
    ASSERT_EQ(c->getItemsCount(), Container::kMaxShownItems);
    test::runLua("log = ''");

    // In front, the last shown item goes; behind, the item only counts in the size.
    c->onAddItem(Item::create(110), 0);
    // The size still grows to 258, but no add event follows, since 109 is not shown.
    c->onAddItem(Item::create(109), 1);
    EXPECT_EQ(log(), "size 257;add 0 110;size 258;");
    EXPECT_EQ(c->getItemsCount(), Container::kMaxShownItems);
    EXPECT_EQ(c->getSize(), 258);
    const std::vector<int> shown = ids(c);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 3), (std::vector<int>{110, 101, 102}));
    EXPECT_EQ(shown.back(), 105);
    EXPECT_EQ(c->getItem(255)->getPosition(), Position(65535, 66, 255));

    // An open with more items than can be shown keeps the first 256.
    const ContainerPtr opened = open(20, false, 0, 0, 0);
    // The same item 300 times over is enough, as only the count is checked.
    opened->onAddItems(std::vector<ItemPtr>(300, Item::create(101)));
    EXPECT_EQ(opened->getItemsCount(), Container::kMaxShownItems);
}

TEST_F(ContainerTest, ARemovalWithALastItemRaisesFourEvents)
{
    const ContainerPtr c = open(5, false, 5, 0, 5);
    // The second argument is the item that moves up into view. It is added first, taking the size
    // from 5 to 6, and then the size falls to 4 as 104 goes. The add names slot 4, the place 110
    // holds once the removal is done.
    c->onRemoveItem(3, Item::create(110));
    EXPECT_EQ(log(), "size 6;add 4 110;size 4;remove 3 104;");
    EXPECT_EQ(c->getSize(), 4);
    EXPECT_EQ(ids(c), (std::vector<int>{101, 102, 103, 105, 110}));
    EXPECT_EQ(c->getItem(3)->getPosition(), Position(65535, 66, 3));

    const ContainerPtr single = open(1, false, 1, 0, 1);
    // Sizes run 1, 2, 0: the size ends at 0 although 110 is shown.
    single->onRemoveItem(0, Item::create(110));
    EXPECT_EQ(ids(single), (std::vector<int>{110}));
    EXPECT_EQ(single->getSize(), 0);
}

TEST_F(ContainerTest, RemovalsOffTheShownItems)
{
    // The page shows the slots 5 to 9 of 12. Slot 11 is off the page, so only the size drops; slot
    // 7 is index 7 - 5 = 2, which holds 103.
    const ContainerPtr paged = open(5, true, 12, 5, 5);
    paged->onRemoveItem(11, nullptr);
    EXPECT_EQ(log(), "size 11;");
    paged->onRemoveItem(7, nullptr);
    EXPECT_EQ(log(), "size 11;size 10;remove 2 103;");

    const ContainerPtr c = open(5, false, 2, 0, 2);
    // The capture must be in place before the refused calls, since their messages are the only
    // sign of them: neither the size nor the log changes. Slot 2 is one past the last item and -1
    // one before the first.
    test::StdoutCapture out;
    c->onRemoveItem(2, nullptr);
    c->onRemoveItem(-1, nullptr);
    c->onUpdateItem(2, Item::create(110));
    EXPECT_EQ(out.count("slot not found"), 3u);
    EXPECT_EQ(out.count("Container::onRemoveItem"), 2u);
    EXPECT_EQ(out.count("Container::onUpdateItem"), 1u);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(c->getSize(), 2);
}

TEST_F(ContainerTest, UpdatesCountFromTheFirstIndex)
{
    const ContainerPtr c = open(20, true, 40, 20, 3);
    const ItemPtr item = Item::create(110);
    // Slot 21 on a page that begins at 20 is index 1, which held 102. The event and the item's new
    // position both use that index, not 21.
    c->onUpdateItem(21, item);
    EXPECT_EQ(log(), "update 1 110 102;");
    EXPECT_EQ(item->getPosition(), Position(65535, 66, 1));
    EXPECT_EQ(c->findItemById(110, -1), item);
    EXPECT_EQ(c->findItemById(109, -1), nullptr);
}

TEST_F(ContainerTest, OpenCloseAndLuaReads)
{
    const ContainerPtr c = open(20, false, 2, 0, 2);
    c->onOpen(nullptr);
    // The container is given as its own predecessor only to have an id to print.
    c->onOpen(c);
    c->onClose();
    EXPECT_TRUE(c->isClosed());
    EXPECT_EQ(log(), "open nil;open 2;close;");
    // With two items the valid indices are 0 and 1; the ones on either side answer nil and raise
    // no error.
    EXPECT_EQ(test::evalLua("c:getItem(-1)"), "nil");
    EXPECT_EQ(test::evalLua("c:getItem(2)"), "nil");
    EXPECT_EQ(test::evalLua("c:getItem(1):getId()"), "102");
    EXPECT_EQ(test::evalLua("#c:getItems()"), "2");
    EXPECT_EQ(test::evalLua("c:getSlotPosition(3).y"), "66");
    EXPECT_EQ(test::evalLua("c:getContainerItem():getId()"), "100");
    EXPECT_EQ(test::evalLua("c:getName() .. c:getCapacity() .. tostring(c:isUnlocked())"), "bag20true");
    // The container was built directly and not opened through g_game; its item answers nil for a
    // parent.
    EXPECT_EQ(test::evalLua("c:getItem(0):getParentContainer()"), "nil");
}
