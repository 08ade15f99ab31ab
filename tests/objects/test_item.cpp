/*
 * Checks items against a small generated set of appearances and item types: which picture they
 * choose, how client and server ids translate, and how counts, attributes and contained items
 * behave. The fixture writes and loads both data files before each test, so the expected numbers
 * follow from the grids and ids set there. Map records are compared byte by byte with generated
 * nodes and read back through the same steps a map load takes. The last tests cover cloning, the
 * Lua functions and the painter calls of a tinted item.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

#include <client/objects/item.h>
#include <client/objects/itemluafunctions.h>
#include <client/objects/itemtypeluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypeluafunctions.h>
#include <client/map/map.h>
#include <tests/support/luarunner.h>
#include <tests/support/recordingpainter.h>
#include <tests/support/manualclock.h>
#include <tools/items/itemsgenerator.h>

namespace {

using itemsgen::Payload;

// Appearances (file codes of version 1000, hangable is 18): 100 stackable 4 x 2, 101 stackable 3 x 2 x 2, 102 fluid container 4 x 2,
// 103 hangable with one x pattern, 104 hangable with three, 105 three phases, 106 splash,
// 107 without a picture (it draws nothing, so no texture is made), 108 hook south, 109 hook
// east.
// Item types: server id = client id + 1000; 1102 is writable.
class ItemTest : public test::ThingTypeTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since load() and the directory used below come
        // from it.
        ThingTypeTest::SetUp();
        datgen::DatFile dat;
        dat.counts[0] = 109;
        grid(dat.at(0, 100).flag(5), 4, 2);
        grid(dat.at(0, 101).flag(5), 3, 2, 2);
        grid(dat.at(0, 102).flag(10), 4, 2);
        grid(dat.at(0, 103).flag(18), 1, 1);
        grid(dat.at(0, 104).flag(18), 3, 1);
        dat.at(0, 105).group().phases = 3;
        grid(dat.at(0, 106).flag(11), 4, 2);
        dat.at(0, 107).group().width = 0;
        dat.at(0, 108).flag(19);
        dat.at(0, 109).flag(20);
        ASSERT_TRUE(load(dat, datgen::Layout()));

        itemsgen::QzbFile qzb;
        // Only 100 to 106 get an item type; 107 to 109 exist as appearances alone, so a server id
        // cannot lead to them.
        for(uint16 id = 100; id <= 106; ++id)
            qzb.items.push_back(
                itemsgen::ItemTypeNode().serverId(id + 1000).clientId(id).name("item " + std::to_string(id)));
        // Index 2 is client id 102, the third one pushed, which makes server id 1102 the writable
        // type.
        qzb.items[2].writable();
        m_dir.write("items.qzb", itemsgen::buildQzb(qzb));
        g_things.loadQzb("items.qzb");
        ASSERT_TRUE(g_things.isQzbLoaded());
    }
    void TearDown() override
    {
        // The map and the feature switch are global, so tiles or a fluid setting left by one test
        // would otherwise reach the next.
        g_map.clean();
        g_game.disableFeature(Qzc::NewFluidPatterns);
        ThingTypeTest::TearDown();
    }

    static void grid(datgen::Appearance& appearance, int x, int y, int z = 1)
    {
        appearance.group().patternX = x;
        appearance.group().patternY = y;
        appearance.group().patternZ = z;
    }

    // calculatePatterns changes its arguments in place. Returning the local copies lets a test
    // pass in odd starting values and see whether the item replaced them or left them alone.
    static std::tuple<int, int, int> patterns(const ItemPtr& item, int x = 0, int y = 0, int z = 0)
    {
        item->calculatePatterns(x, y, z);
        return {x, y, z};
    }

    static ItemPtr withCount(int id, int count)
    {
        const ItemPtr item = Item::create(id);
        item->setCount(count);
        return item;
    }

    // The map file bytes of an item written under a root node.
    static std::string write(const ItemPtr& item)
    {
        const FileStreamPtr stream(new FileStream("out", nullptr, true));
        stream->readAllToMemory();
        {
            const OutputBinaryTreePtr out(new OutputBinaryTree(stream));
            item->serializeItem(out);
            // Ends the root node, so the result has the same shape as underRoot() gives for the
            // expected record.
            out->endNode();
        }
        // After writing, the stream position is the number of bytes produced. It must be taken
        // before seek(0) moves it back for reading.
        std::string bytes(stream->tell(), '\0');
        stream->seek(0);
        stream->read(bytes.data(), 1, bytes.size());
        return bytes;
    }

    static std::string underRoot(const itemsgen::Node& node)
    {
        itemsgen::Node root;
        root.children.push_back(node);
        return itemsgen::writeNode(root);
    }

    // Reads the first item node under the root of the bytes, as the map reader would.
    static ItemPtr read(const std::string& bytes)
    {
        const FileStreamPtr stream(new FileStream("in", bytes));
        const BinaryTreePtr root = stream->getBinaryTree();
        const BinaryTreePtr node = root->getChildren().at(0);
        // One byte comes before the id and is skipped here without a check. The id is a server id,
        // so the item is made with createQzb, and unserializeItem then carries on from the same
        // place in the node.
        node->getU8();
        const ItemPtr item = Item::createQzb(node->getU16());
        item->unserializeItem(node);
        return item;
    }
};

} // namespace

TEST_F(ItemTest, StackableCountsPickTheStackPicture)
{
    // Counts up to 4 use the first row, with 0 sharing the picture of 1. The second row starts at
    // 5 and moves on one column at 10, 25 and 50, so 24 still gives column 1 and 25 gives column
    // 2.
    const std::pair<int, std::pair<int, int>> cases[] = {
        {0, {0, 0}},  {1, {0, 0}},  {4, {3, 0}},  {5, {0, 1}},  {9, {0, 1}},   {10, {1, 1}},
        {24, {1, 1}}, {25, {2, 1}}, {49, {2, 1}}, {50, {3, 1}}, {255, {3, 1}},
    };
    for(const auto& [count, xy] : cases) {
        const ItemPtr item = withCount(100, count);
        // The z passed in is 9 and the position has 5, so a result of 9 shows that the stack
        // picture leaves z untouched.
        item->setPosition(Position(5, 5, 5));
        EXPECT_EQ(patterns(item, 0, 0, 9), std::make_tuple(xy.first, xy.second, 9)) << count;
    }
    // Another grid falls through to the position.
    const ItemPtr other = withCount(101, 7);
    // With a grid of 3 x 2 x 2 the position gives 7 % 3 = 1, 5 % 2 = 1 and 7 % 2 = 1; the count of
    // 7 plays no part.
    other->setPosition(Position(7, 5, 7));
    EXPECT_EQ(patterns(other), std::make_tuple(1, 1, 1));
}

TEST_F(ItemTest, FluidsPickTheirColourByTheFeature)
{
    g_game.disableFeature(Qzc::NewFluidPatterns);
    // Without the feature the count itself is the index into the 4 x 2 grid: 2 is column 2 of row
    // 0, and 5 is column 5 % 4 = 1 of row 5 / 4 = 1.
    EXPECT_EQ(patterns(withCount(102, 2)), std::make_tuple(2, 0, 0));
    EXPECT_EQ(patterns(withCount(106, 5)), std::make_tuple(1, 1, 0));
    g_game.enableFeature(Qzc::NewFluidPatterns);
    // With the feature the count is first turned into a colour. Count 2 becomes colour 7, column 3
    // of row 1, while 0 and 18 both end at colour 0.
    EXPECT_EQ(patterns(withCount(102, 0)), std::make_tuple(0, 0, 0));
    EXPECT_EQ(patterns(withCount(102, 18)), std::make_tuple(0, 0, 0));
    EXPECT_EQ(patterns(withCount(102, 2)), std::make_tuple(3, 1, 0));
}

TEST_F(ItemTest, HangablesFollowTheTileHooks)
{
    const Position place(10, 10, 7);
    const TilePtr tile = g_map.createTile(place);
    const auto hookOn = [&](uint16 hook) {
        // Without the clean the second call would leave both hooks on the tile, and the result
        // would no longer belong to one direction.
        tile->clean();
        tile->addThing(Item::create(hook), -1);
    };
    const ItemPtr single = Item::create(103);
    const ItemPtr triple = Item::create(104);
    single->setPosition(place);
    triple->setPosition(place);

    // The tile has no hook yet, so the values passed in come back unchanged.
    EXPECT_EQ(patterns(single, 5, 6, 7), std::make_tuple(5, 6, 7));
    hookOn(108);
    EXPECT_EQ(patterns(single, 5), std::make_tuple(0, 0, 0));
    // With three x patterns, column 1 is for a south hook and column 2 for an east hook. The item
    // with a single pattern has just column 0 to show on either.
    EXPECT_EQ(patterns(triple, 5), std::make_tuple(1, 0, 0));
    hookOn(109);
    EXPECT_EQ(patterns(single, 5), std::make_tuple(0, 0, 0));
    EXPECT_EQ(patterns(triple, 5), std::make_tuple(2, 0, 0));

    // The hook is looked up at the item's own position. No tile was created at 11, 10, so x keeps
    // the 5 passed in.
    triple->setPosition(Position(11, 10, 7));
    EXPECT_EQ(patterns(triple, 5), std::make_tuple(5, 0, 0));
    // An invalid item keeps the caller's values.
    EXPECT_EQ(patterns(Item::create(0), 4, 5, 6), std::make_tuple(4, 5, 6));
}

TEST_F(ItemTest, AnimationPhases)
{
    ManualClock clock(1200);
    EXPECT_EQ(Item::create(100)->calculateAnimationPhase(true), 0);
    const ItemPtr animated = Item::create(105);
    // Without animation the last of the three phases is shown, index 2. With it the results fit
    // 500 ms a phase: 1200 / 500 = 2, and 1500 / 500 = 3 wraps round to 0.
    EXPECT_EQ(animated->calculateAnimationPhase(false), 2);
    EXPECT_EQ(animated->calculateAnimationPhase(true), 2);
    clock.setMillis(1500);
    EXPECT_EQ(animated->calculateAnimationPhase(true), 0);
}

TEST_F(ItemTest, IdsTranslateBothWays)
{
    const ItemPtr item = Item::create(102);
    EXPECT_EQ(item->getServerId(), 1102);
    EXPECT_EQ(item->getName(), "item 102");
    EXPECT_TRUE(item->isValid());
    item->setRarity(2);
    item->setItemizationTooltip("shiny");
    // Setting the id the item already has keeps its rarity and tooltip; the change to 103 below
    // resets them to 255 and an empty text.
    item->setId(102);
    EXPECT_EQ(item->getRarity(), 2);
    EXPECT_EQ(item->getItemizationTooltip(), "shiny");
    item->setId(103);
    EXPECT_EQ(item->getRarity(), 255);
    EXPECT_EQ(item->getItemizationTooltip(), "");

    // The last appearance is 109, so 110 turns the item into the invalid item 0. A server id
    // without an item type, such as 5000 below, ends the same way.
    item->setId(110);
    EXPECT_EQ(item->getId(), 0u);
    EXPECT_EQ(item->getServerId(), 0);
    EXPECT_FALSE(item->isValid());

    item->setServerId(1104);
    EXPECT_EQ(item->getId(), 104u);
    item->setServerId(5000);
    EXPECT_EQ(item->getServerId(), 0);
    EXPECT_EQ(item->getId(), 0u);
    EXPECT_EQ(Item::createQzb(1105)->getId(), 105u);
}

TEST_F(ItemTest, CountAndSubType)
{
    const ItemPtr stack = withCount(100, 300);
    // The count is kept in one byte: 300 - 256 = 44.
    EXPECT_EQ(stack->getCount(), 44);
    // An item that is not stackable reports a count of 1, whatever was set.
    EXPECT_EQ(withCount(103, 9)->getCount(), 1);
    EXPECT_EQ(withCount(102, 9)->getSubType(), 9);
    g_game.setClientVersion(862);
    // For an item that is neither stackable nor fluid the sub type depends on the client version:
    // 1 up to 862 and 0 from 863.
    EXPECT_EQ(withCount(103, 9)->getSubType(), 1);
    g_game.setClientVersion(863);
    EXPECT_EQ(withCount(103, 9)->getSubType(), 0);
}

TEST_F(ItemTest, ContainerItemsOutsideTheListChangeNothing)
{
    const ItemPtr bag = Item::create(100);
    const ItemPtr first = Item::create(101);
    bag->addContainerItem(first);
    test::StdoutCapture out;
    // The bag has the single slot 0, so 1 and -1 lie just outside on both sides. Reading there
    // gives null without a log line, while the indexed add and the removal each log one.
    EXPECT_EQ(bag->getContainerItem(1), nullptr);
    EXPECT_EQ(bag->getContainerItem(-1), nullptr);
    bag->addContainerItemIndexed(Item::create(102), 1);
    bag->removeContainerItem(-1);
    EXPECT_EQ(out.count("slot not found"), 2u);
    EXPECT_EQ(out.count("Item::addContainerItemIndexed"), 1u);
    EXPECT_EQ(out.count("Item::removeContainerItem"), 1u);
    EXPECT_EQ(bag->getContainerItems(), ItemVector{first});
    bag->removeContainerItem(0);
    // Removing an item empties its slot but keeps the slot, so the indexes of later items do not
    // shift.
    EXPECT_EQ(bag->getContainerItems(), ItemVector{nullptr});
}

TEST_F(ItemTest, RecordsReadCountsAndStopAtABadCode)
{
    ItemPtr item = read(underRoot(itemsgen::itemRecord(1100, Payload().u8(22).u16(300))));
    EXPECT_EQ(item->getCountOrSubType(), 44);

    test::StdoutCapture out;
    // Code 13 stops the reading. The action id and text before it stay on the item, and the unique
    // id after it is not read.
    item = read(underRoot(itemsgen::itemRecord(1100, Payload().u8(4).u16(7).u8(6).text("hi").u8(13).u8(5).u16(9))));
    EXPECT_EQ(out.count("Failed to unserialize QZBM item: invalid item attribute 13"), 1u);
    EXPECT_EQ(item->getActionId(), 7);
    EXPECT_EQ(item->getText(), "hi");
    EXPECT_FALSE(item->hasAttr(ItemAttrUniqueId));

    // Code 8 needs five bytes, two for x, two for y and one for z, but two follow. The failure is
    // logged and the action id read earlier stays. The capture goes on counting, hence 2.
    item = read(underRoot(itemsgen::itemRecord(1100, Payload().u8(4).u16(7).u8(8).u16(5))));
    EXPECT_EQ(out.count("Failed to unserialize QZBM item: "), 2u);
    EXPECT_EQ(item->getActionId(), 7);
}

TEST_F(ItemTest, ABareItemWritesCountAndSubTypeOnly)
{
    const ItemPtr item = withCount(100, 0xFE);
    // 0xFE is also a node marker and so has to be escaped inside the data; underRoot() applies the
    // same escape to the expected bytes.
    EXPECT_EQ(write(item), underRoot(itemsgen::itemRecord(1100, Payload().u8(15).u8(0xFE).u8(22).u16(0xFE))));
    const ItemPtr plain = withCount(103, 7);
    plain->setTeleportDestination(Position());
    // Code 15 carries the reported count, 1 for this item, and code 22 the value that was set, 7.
    // An invalid teleport destination is left out.
    EXPECT_EQ(write(plain), underRoot(itemsgen::itemRecord(1103, Payload().u8(15).u8(1).u8(22).u16(7))));
}

TEST_F(ItemTest, RecordsRoundTrip)
{
    const ItemPtr item = withCount(102, 3);
    item->setTeleportDestination(Position(1000, 0xFFFD, 7));
    item->setActionId(0xFFFF);
    item->setUniqueId(12);
    item->setText("written");
    item->setDescription("a note");
    item->setHouseDoorId(4);
    item->addContainerItem(withCount(100, 20));
    // The null entry writes no child and is not counted, so code 23 below carries 1 although the
    // container has two slots.
    item->addContainerItem(nullptr);

    const std::string bytes = write(item);
    const itemsgen::Node child = itemsgen::itemRecord(1100, Payload().u8(15).u8(20).u8(22).u16(20));
    // The order is fixed by the writer and not by the calls above: the door id, code 14, was set
    // last but comes right after the teleport destination.
    const Payload expected = Payload()
                                 .u8(15)
                                 .u8(1)
                                 .u8(22)
                                 .u16(3)
                                 .u8(8)
                                 .u16(1000)
                                 .u16(0xFFFD)
                                 .u8(7)
                                 .u8(14)
                                 .u8(4)
                                 .u8(4)
                                 .u16(0xFFFF)
                                 .u8(5)
                                 .u16(12)
                                 .u8(6)
                                 .text("written")
                                 .u8(7)
                                 .text("a note")
                                 .u8(23)
                                 .u32(1);
    EXPECT_EQ(bytes, underRoot(itemsgen::itemRecord(1102, expected, {child})));

    const ItemPtr back = read(bytes);
    EXPECT_EQ(back->getId(), 102u);
    EXPECT_EQ(back->getSubType(), 3);
    EXPECT_EQ(back->getTeleportDestination(), Position(1000, 0xFFFD, 7));
    EXPECT_EQ(back->getActionId(), 0xFFFF);
    EXPECT_EQ(back->getUniqueId(), 12);
    EXPECT_EQ(back->getText(), "written");
    EXPECT_EQ(back->getDescription(), "a note");
    EXPECT_EQ(back->getHouseDoorId(), 4);
    EXPECT_TRUE(back->hasAttr(ItemAttrContainerItems));

    // Text on an item type that is not writable is not written.
    const ItemPtr note = Item::create(101);
    note->setText("lost");
    EXPECT_EQ(write(note).find("lost"), std::string::npos);
}

TEST_F(ItemTest, ACloneKeepsItsAttributesAfterItsSourceIsGone)
{
    ItemPtr source = withCount(100, 9);
    source->setText("kept");
    source->setRarity(1);
    source->setPosition(Position(3, 4, 5));
    source->setColor(Color(10, 20, 30, 40));
    const ItemPtr inner = Item::create(101);
    source->addContainerItem(inner);
    const ItemPtr copy = source->clone();
    // Changing the source after cloning shows that the copy has attributes of its own.
    source->setText("changed");
    source = nullptr;
    EXPECT_EQ(copy->getText(), "kept");
    EXPECT_EQ(copy->getCount(), 9);
    EXPECT_EQ(copy->getRarity(), 1);
    EXPECT_EQ(copy->getPosition(), Position(3, 4, 5));
    EXPECT_EQ(copy->getColor(), Color(10, 20, 30, 40));
    // Contained items are not cloned; the copy points to the same inner item as the source did.
    EXPECT_EQ(copy->getContainerItem(0), inner);
}

TEST_F(ItemTest, LuaItems)
{
    registerThingLuaFunctions();
    registerItemLuaFunctions();
    test::runLua("item = Item.create(100) item:setCount(300) item:setActionId(5) "
                 "item:setTeleportDestination({x = 1, y = 2, z = 3})");
    EXPECT_EQ(test::evalLua("item:getCount()"), "44");
    EXPECT_EQ(test::evalLua("item:getActionId()"), "5");
    EXPECT_EQ(test::evalLua("item:getTeleportDestination().z"), "3");
    EXPECT_EQ(test::evalLua("item:isItem()"), "true");
    EXPECT_EQ(test::evalLua("item:isStackable()"), "true");
    EXPECT_EQ(test::evalLua("Item.createQzb(1101):getId()"), "101");
    EXPECT_EQ(test::evalLua("item:clone():getServerId()"), "1100");
    EXPECT_EQ(test::evalLua("item:getContainerItem(0)"), "nil");
    test::runLua("item = nil");
}

TEST_F(ItemTest, DrawingLaysTheTintOverOnlyATintedItem)
{
    RecordingPainter painter;
    const ItemPtr none = Item::create(0);
    none->setColor(Color(255, 0, 0, 255));
    none->draw(Point(0, 0), 1.0f, true);
    EXPECT_TRUE(painter.take().empty());

    const ItemPtr plain = Item::create(107);
    plain->draw(Point(0, 0), 1.0f, true);
    // take() also empties the recording, so each check sees just the calls since the previous one.
    for(const std::string& call : painter.take())
        EXPECT_EQ(call.find("setColor"), std::string::npos) << call;

    plain->setColor(Color(255, 0, 0, 128));
    plain->draw(Point(0, 0), 1.0f, true);
    const std::vector<std::string> calls = painter.take();
    // The appearance has no picture, so the two colour calls are the whole recording: the tint
    // first, then white, so that later drawing is not tinted.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "setColor " + stdext::to_string(Color(255, 0, 0, 128)));
    EXPECT_EQ(calls.back(), "setColor " + stdext::to_string(Color::white));
}
