/*
 * Builds small binary maps with the mapgen helpers, loads them into the global g_map and compares
 * the outcome with expected text, mainly through tiles(), which gives one line per tile, and
 * through the lists of towns, houses and waypoints. The load tests cover a refused header, a bad
 * node partway through, and odd but accepted content. The save tests run the circle of save, clean
 * and load, so that what they compare can only come from the file. g_map, g_towns, g_houses and
 * g_things are shared state, so a test that loads more than once cleans the map wherever old
 * content would blur the result.
 */
#include <gtest/gtest.h>

#include <client/map/mapfileluafunctions.h>
#include <client/map/mapluafunctions.h>
#include <tests/map/mapfilefixture.h>
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>
#include <tools/mapdata/mapfilegenerator.h>

namespace {

using itemsgen::Payload;
using mapgen::Node;
using test::CommonItem;
using test::GroundItem;
using test::HeavyItem;
using test::TopItem;

// Attribute 3 carries the tile's flag bits as one 32-bit number, so flags(1 | 8) stores 9.
Payload flags(uint32 value)
{
    return Payload().u8(3).u32(value);
}

// Attribute 9 names the ground by its server id inside the tile's own payload, with no child item
// node. This is the short form of a ground item.
Payload groundOf(uint16 serverId)
{
    return Payload().u8(9).u16(serverId);
}

// Puts the attributes of second after those of first. The first payload is taken by value, so the
// caller's copy stays as it was, and the loader meets the attributes in argument order.
Payload join(Payload first, const Payload& second)
{
    first.bytes.insert(first.bytes.end(), second.bytes.begin(), second.bytes.end());
    return first;
}

// Adds a one-step load to the map file fixture. It does not clean g_map beforehand, which lets a
// test add file content to tiles it has already placed.
class QzbmTest : public test::MapFileTest
{
protected:
    // Writes a file with a version 2 header and the map data node, and loads it.
    void load(std::vector<Node> mapChildren, const std::vector<std::pair<uint8_t, std::string>>& attributes = {},
              const std::string& name = "map.qzbm", mapgen::QzbmHeader header = {})
    {
        // The children are moved into a single map data node, the one root child the loader
        // expects. Tests that need a broken root or header call buildQzbm themselves.
        m_dir.write(name, mapgen::buildQzbm(header, {mapgen::mapData(attributes, std::move(mapChildren))}));
        g_map.loadQzbm(name);
    }
};

// Each case breaks one thing and expects exactly one logged error. A fault in the header or the
// root leaves the map empty, while a fault in a later child keeps the nodes read before it, since
// nothing is rolled back.
TEST_F(QzbmTest, HeaderAndNodeFailuresAreLoggedAndKeepWhatWasRead)
{
    using mapgen::tile;
    using mapgen::tileArea;
    // Starts from a valid default header and lets the case spoil one field, so that the failure
    // can have no other cause.
    const auto header = [](auto change) {
        mapgen::QzbmHeader h;
        change(h);
        return h;
    };
    const std::vector<Node> good = {tileArea(100, 100, 7, {tile(1, 1, groundOf(GroundItem))}),
                                    mapgen::towns({mapgen::town(1, "Harbour", 5, 5, 7)})};
    // Puts the extra node after the good tile and town. Because children are read in file order,
    // the good ones are already in place when the loader reaches the bad one. The list is copied,
    // so good serves each case unchanged.
    const auto withGood = [&](Node extra) {
        std::vector<Node> children = good;
        children.push_back(std::move(extra));
        return std::vector<Node>{mapgen::mapData({}, children)};
    };
    struct Case
    {
        std::string bytes;
        std::string message;
        bool keepsGood;
    };
    // The waypoint node 15 is unknown under version 1 although the default header accepts it, so
    // node types depend on the header version. A town node 13 is refused directly under map data
    // because it belongs inside a towns node. The file cut to 30 bytes has an empty message, so
    // for it only the "Failed to load" prefix is compared.
    const Case cases[] = {
        {"QZB", "Could not read file identifier", false},
        {mapgen::buildQzbm(header([](auto& h) { h.identifier = "ABCD"; }), withGood(mapgen::towns({}))),
         "Invalid file identifier detected: ABCD", false},
        {mapgen::buildQzbm(header([](auto& h) { h.version = 4; }), withGood(mapgen::towns({}))),
         "Unknown QZBM version detected: 4.", false},
        {mapgen::buildQzbm(header([](auto& h) { h.itemMajor = 4; }), withGood(mapgen::towns({}))),
         "This map was saved with different QZB version. read 4 what it's supposed to be: 3", false},
        {mapgen::buildQzbm({}, {}), "Could not read root data node", false},
        {mapgen::buildQzbm({}, {mapgen::towns({})}), "Could not read root data node", false},
        {mapgen::buildQzbm({}, {mapgen::mapData({{7, "x"}})}), "Invalid attribute '7'", false},
        {mapgen::buildQzbm(header([](auto& h) { h.version = 1; }), withGood(mapgen::waypoints({}))),
         "Unknown map data node 15", true},
        {mapgen::buildQzbm({}, withGood(mapgen::town(2, "x", 1, 1, 1))), "Unknown map data node 13", true},
        {mapgen::buildQzbm({}, withGood(tileArea(0, 0, 7, {mapgen::town(2, "x", 1, 1, 1)}))),
         "invalid node tile type 13", true},
        {mapgen::buildQzbm({}, withGood(tileArea(0, 0, 7, {tile(1, 2, Payload().u8(5).u8(0))}))),
         "invalid tile attribute 5 at pos 1 2 7", true},
        {mapgen::buildQzbm({}, withGood(tileArea(0, 0, 7, {tile(1, 2, {}, {mapgen::towns({})})}))), "invalid item node",
         true},
        {mapgen::buildQzbm(
             {}, withGood(tileArea(0, 0, 7, {tile(1, 2, {}, {mapgen::item(CommonItem, {}, {mapgen::towns({})})})}))),
         "invalid container item node", true},
        {mapgen::buildQzbm({}, withGood(mapgen::towns({mapgen::waypoints({})}))), "invalid town node.", true},
        {mapgen::buildQzbm({}, withGood(mapgen::waypoints({mapgen::towns({})}))), "invalid waypoint node.", true},
        // The node tree's own failure on a file cut short.
        {mapgen::buildQzbm({}, withGood(mapgen::towns({}))).substr(0, 30), "", false},
    };
    for(const Case& c : cases) {
        // Without this, a tile or town kept by one case would still be there in the next. The last
        // case expects nothing to be kept and follows cases that do keep both.
        g_map.clean();
        m_dir.write("bad.qzbm", c.bytes);
        test::StdoutCapture log;
        g_map.loadQzbm("bad.qzbm");
        // Stops the test here when the count differs, because the next line reads the first error.
        ASSERT_EQ(log.errors().size(), 1u) << c.message << "\n" << log.text();
        EXPECT_NE(log.errors()[0].find("Failed to load 'bad.qzbm': " + c.message), std::string::npos) << log.text();
        // The good tile lies at its area's base plus its offset: 100 + 1 = 101 on both axes.
        EXPECT_EQ(bool(g_map.getTile(Position(101, 101, 7))), c.keepsGood) << c.message;
        // The result is used without a null check: looking up an unknown town id has to give an
        // object whose name is empty.
        EXPECT_EQ(g_towns.getTown(1)->getName(), c.keepsGood ? "Harbour" : "") << c.message;
    }

    test::StdoutCapture log;
    g_map.loadQzbm("missing.qzbm");
    EXPECT_NE(log.text().find("Failed to load 'missing.qzbm': unable to open file"), std::string::npos) << log.text();
}

// A different item major stops the load, while a newer item minor only logs a warning and the map
// is still read.
TEST_F(QzbmTest, VersionChecksLookAtTheItemMajorsLowByteAndWarnOnANewerMinor)
{
    mapgen::QzbmHeader header;
    // The low byte of 0x103 is 3, which matches the loaded item types, so the upper byte must not
    // make the check fail.
    header.itemMajor = 0x103;
    header.itemMinor = 58;
    header.width = 2048;
    header.height = 0xFDFE;
    test::StdoutCapture log;
    load({}, {}, "map.qzbm", header);
    EXPECT_TRUE(log.errors().empty()) << log.text();
    EXPECT_EQ(log.count("This map needs an updated QZB. read 58 what it's supposed to be: 57 or less"), 1u);
    EXPECT_EQ(g_map.getSize(), Size(2048, 0xFDFE));

    // Four zero bytes and "QZBM" are both identifiers.
    header.identifier = "QZBM";
    header.itemMinor = 1;
    log.clear();
    // Attribute 1 appears twice and the later value replaces the earlier one. The spawn and house
    // names are stored bare, and the loader puts the map's own folder, "maps/", before them.
    load({}, {{1, "first"}, {1, "second"}, {11, "world-spawns.xml"}, {13, "world-houses.xml"}}, "maps/world.qzbm",
         header);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(g_map.getDescriptions(), std::vector<std::string>{"second"});
    EXPECT_EQ(g_map.getSpawnFile(), "maps/world-spawns.xml");
    EXPECT_EQ(g_map.getHouseFile(), "maps/world-houses.xml");
    // A map name without a folder adds nothing before the stored name.
    load({}, {{11, "s.xml"}}, "flat.qzbm");
    EXPECT_EQ(g_map.getSpawnFile(), "s.xml");

    // Starting g_things afresh drops the loaded item types. The load must then fail with a
    // message, as server ids could not be turned into items.
    g_things.terminate();
    g_things.init();
    log.clear();
    load({});
    EXPECT_NE(log.text().find("Failed to load 'map.qzbm': QZB isn't loaded yet to load a map."), std::string::npos);
}

// Covers how flags are reduced, how flags reach a tile that already exists, and how positions are
// worked out from area base plus offset.
TEST_F(QzbmTest, TilesKeepOneZoneFlagAndAddToTilesThatExist)
{
    using mapgen::tile;
    const Position existing(300, 300, 7);
    g_map.addThing(Item::create(test::Ground), existing);
    // The first tile lands on 0xFF00 + 0xFF = 65535 and the second on 65281, 201. In the last area
    // 0xFFF0 + 0x20 = 65552, which wraps to 16.
    load({mapgen::tileArea(0xFF00, 200, 7,
                           {tile(0xFF, 0, join(flags(1 | 4 | 16 | 2 | 128), groundOf(GroundItem))),
                            tile(0x01, 0x01, join(flags(4 | 16 | 8 | 32), groundOf(GroundItem)))}),
          mapgen::tileArea(300, 300, 7, {tile(0, 0, flags(16)), tile(5, 5, flags(1))}),
          // Offsets wrap around at 65536.
          mapgen::tileArea(0xFFF0, 10, 8, {tile(0x20, 0, groundOf(GroundItem))})});
    // The second tile asked for 4 + 8 + 16 + 32 = 60. Of the zone bits 4 and 16 only 4 stays, and
    // 8 and 32 are kept beside it, giving 44. The tile at 300, 300 already had a ground and gains
    // 16 from the file.
    EXPECT_EQ(tiles(), (std::vector<std::string>{"16 10 8 f0 h0: 4349x1", "300 300 7 f16 h0: 4349x1",
                                                 "65281 201 7 f44 h0: 4349x1"}));
    // 65535 is off the map: the first tile's ground found no tile.
    EXPECT_FALSE(g_map.getTile(Position(0xFFFF, 200, 7)));
    // Flags alone do not create a plain tile, so the record with flags(1) at 305, 305 leaves
    // nothing behind.
    EXPECT_FALSE(g_map.getTile(Position(305, 305, 7)));
}

// A house tile creates its house on first mention and is itself created even without items. Within
// it, items that can be moved are dropped with a log line and fixed ones stay.
TEST_F(QzbmTest, HouseTilesMakeTheirHousesAndRefuseMoveableItems)
{
    using mapgen::houseTile;
    test::StdoutCapture log;
    // The same CommonItem stands on a house tile and on a plain tile, which shows that the refusal
    // comes from the house and not from the item.
    load({mapgen::tileArea(
              100, 100, 7,
              {houseTile(0, 0, 7, flags(1)),
               houseTile(1, 0, 7, groundOf(GroundItem), {mapgen::item(CommonItem), mapgen::item(HeavyItem)}),
               mapgen::tile(2, 0, {}, {mapgen::item(CommonItem)})}),
          // Off the map: skipped with its items and makes no house.
          mapgen::tileArea(0xFF00, 0, 7, {houseTile(0xFF, 0, 9, {}, {mapgen::item(HeavyItem)})}),
          mapgen::tileArea(0, 0, 16, {houseTile(0, 0, 9, {}, {mapgen::item(HeavyItem)})})});
    EXPECT_TRUE(log.errors().empty()) << log.text();
    // One message is expected: HeavyItem is accepted, and the tiles off the map are skipped before
    // their items are looked at.
    EXPECT_EQ(log.count("Moveable item found in house: 104 at pos 101 100 7 - escaping..."), 1u) << log.text();

    const HousePtr house = g_houses.getHouse(7);
    ASSERT_TRUE(house);
    // The map file gives only the house id, so a house made by a tile has no name and no valid
    // entry yet.
    EXPECT_EQ(house->getName(), "");
    EXPECT_FALSE(house->getEntry().isValid());
    EXPECT_FALSE(g_houses.getHouse(9));
    const TilePtr empty = g_map.getTile(Position(100, 100, 7));
    ASSERT_TRUE(empty);
    EXPECT_EQ(house->getTile(Position(100, 100, 7)), empty);
    EXPECT_TRUE(empty->isHouseTile());
    // The house bit 64 is added to the protection zone bit 1 from the file, which tiles() shows as
    // f65.
    EXPECT_EQ(empty->getFlags(), static_cast<uint32>(TILESTATE_HOUSE | TILESTATE_PROTECTIONZONE));
    EXPECT_EQ(tiles(), (std::vector<std::string>{"100 100 7 f65 h7:", "101 100 7 f64 h7: 4349x1 4351x1",
                                                 "102 100 7 f0 h0: 4350x1"}));
}

// Sixty-four containers around an item still load and sixty-five make the load fail, so the limit
// is tested from both sides.
TEST_F(QzbmTest, ContainerContentsAreReadAtEveryDepthUpToSixtyFour)
{
    // Wraps one item in depth containers, from the inside out: nested(2) is a container holding a
    // container holding the item with action id 77.
    const auto nested = [](int depth) {
        Node inner = mapgen::item(TopItem, Payload().u8(4).u16(77));
        for(int i = 0; i < depth; ++i)
            inner = mapgen::item(CommonItem, {}, {inner});
        return inner;
    };
    load({mapgen::tileArea(
        10, 10, 7, {mapgen::tile(0, 0, {}, {mapgen::item(CommonItem, {}, {mapgen::item(TopItem), nested(2)})})})});
    // Braces mark a container's contents and each item inside ends with a semicolon, so both the
    // depth and the order of siblings are compared.
    EXPECT_EQ(tiles(), std::vector<std::string>{"10 10 7 f0 h0: 4350x1 {4605x1;4350x1 {4350x1 {4605x1 aid 77;};};}"});

    g_map.clean();
    load({mapgen::tileArea(10, 10, 7, {mapgen::tile(0, 0, {}, {nested(64)})})});
    EXPECT_EQ(tiles().size(), 1u);

    g_map.clean();
    test::StdoutCapture log;
    load({mapgen::tileArea(10, 10, 7, {mapgen::tile(0, 0, {}, {nested(65)})})});
    EXPECT_NE(log.text().find("Failed to load 'map.qzbm': container items nested deeper than 64 levels"),
              std::string::npos);
}

// A second town with a known id and a second waypoint on a used position are ignored. A waypoint
// with an empty name or the position 0xFFFF, 0xFFFF, 0xFF is dropped too.
TEST_F(QzbmTest, TownsAndWaypointsKeepTheirFirstEntries)
{
    load({mapgen::towns(
              {mapgen::town(1, "Zen", 1, 1, 7), mapgen::town(2, "Ab", 2, 2, 7), mapgen::town(1, "Other", 9, 9, 9)}),
          mapgen::waypoints({mapgen::waypoint("first", 5, 5, 7), mapgen::waypoint("second", 5, 5, 7),
                             mapgen::waypoint("", 6, 6, 7), mapgen::waypoint("nowhere", 0xFFFF, 0xFFFF, 0xFF)})});
    const std::vector<TownPtr> towns = g_towns.getTowns();
    ASSERT_EQ(towns.size(), 2u);
    // "Ab" comes first although "Zen" was read earlier and has the lower id, so the list follows
    // neither file order nor ids.
    EXPECT_EQ(towns[0]->getName(), "Ab");
    EXPECT_EQ(towns[1]->getName(), "Zen");
    EXPECT_EQ(towns[1]->getPos(), Position(1, 1, 7));
    const auto& waypoints = g_map.getWaypoints();
    ASSERT_EQ(waypoints.size(), 1u);
    EXPECT_EQ(waypoints.at(Position(5, 5, 7)), "first");
}

// Runs the round trip once per item major, since the major decides which file version is written.
class QzbmSaveTest : public QzbmTest, public testing::WithParamInterface<uint32>
{};

// A map read from a generated file, saved, cleaned and read back holds the same content.
TEST_P(QzbmSaveTest, SavedMapReadsBackToTheSameContent)
{
    const uint32 major = GetParam();
    // The item types must be loaded with the same major that goes into the header, or the version
    // check would refuse the map.
    loadItemTypes(major, 57);
    mapgen::QzbmHeader header;
    header.width = 512;
    header.height = 256;
    header.itemMajor = major;
    // Many positions and ids contain the bytes 0xFD, 0xFE or 0xFF, as in 0x01FD, 0xFE00 and
    // 0x0A0B0CFD. Since 0xFE also opens a node in the saved file, such bytes inside values must be
    // written so that the reader does not take them for structure.
    load({mapgen::tileArea(
              0x01FD, 0xFE00, 7,
              {mapgen::tile(0xFD, 0xFF, join(flags(1 | 8), groundOf(GroundItem)),
                            {mapgen::item(TopItem), mapgen::item(CommonItem, Payload().u8(15).u8(7),
                                                                 {mapgen::item(TopItem), mapgen::item(HeavyItem)})}),
               mapgen::houseTile(0, 0, 0x0A0B0CFD, groundOf(GroundItem), {mapgen::item(HeavyItem)})}),
          mapgen::tileArea(40000, 0, 0, {mapgen::tile(1, 1, groundOf(GroundItem))}),
          mapgen::towns({mapgen::town(0xFFFE, "Port", 0xFDFE, 10, 7), mapgen::town(3, "Ab", 1, 1, 1)}),
          mapgen::waypoints({mapgen::waypoint("temple", 100, 100, 7)})},
         {{1, "A test map"}, {11, "spawns.xml"}, {13, "houses.xml"}}, "maps/world.qzbm", header);
    // Creatures are not stored.
    g_map.addThing(test::creature("walker", 5), Position(40001, 1, 0));
    const std::vector<std::string> before = tiles();
    ASSERT_EQ(before.size(), 3u);

    g_map.saveQzbm("saved.qzbm");
    const std::string bytes = m_dir.read("saved.qzbm");
    ASSERT_GE(bytes.size(), 10u);
    // The length 6 is given explicitly because the expected text starts with zero bytes. They are
    // the identifier, followed by the start of the root node and its type.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\0\0\0\0\xFE\x00", 6));
    // The byte after the root type is the file version: 2 for majors above 9, otherwise 1.
    EXPECT_EQ(static_cast<uint8>(bytes[6]), major > 9 ? 2 : 1);

    g_map.clean();
    test::StdoutCapture log;
    g_map.loadQzbm("saved.qzbm");
    EXPECT_TRUE(log.errors().empty()) << log.text();
    std::vector<std::string> after = before;
    // The walker stands at 40001, 1, 0, whose line comes first in tiles(). Its creature mark is
    // cut from the expected text because the file does not hold it.
    after[0].erase(after[0].find(" creature"), std::string(" creature").size());
    EXPECT_EQ(tiles(), after);
    EXPECT_EQ(g_map.getSize(), Size(512, 256));
    EXPECT_EQ(g_map.getDescriptions(), std::vector<std::string>{"A test map"});
    EXPECT_EQ(g_map.getSpawnFile(), "spawns.xml");
    EXPECT_EQ(g_map.getHouseFile(), "houses.xml");
    ASSERT_EQ(g_towns.getTowns().size(), 2u);
    EXPECT_EQ(g_towns.getTown(0xFFFE)->getPos(), Position(0xFDFE, 10, 7));
    EXPECT_EQ(g_houses.getHouse(0x0A0B0CFD)->getTile(Position(0x01FD, 0xFE00, 7)),
              g_map.getTile(Position(0x01FD, 0xFE00, 7)));
    // Version 1 has no waypoint node, so the waypoint is lost for major 9 and kept for major 10.
    EXPECT_EQ(g_map.getWaypoints().size(), major > 9 ? 1u : 0u);
}

// The two values sit on either side of the "above 9" rule that selects the file version.
INSTANTIATE_TEST_SUITE_P(ItemMajors, QzbmSaveTest, testing::Values(9u, 10u));

// Without companion names set, saving derives them from the map's file name, and loading then adds
// the folder.
TEST_F(QzbmTest, SavingNamesCompanionFilesAndKeepsPlainGroundsShort)
{
    const ItemPtr ground = Item::createQzb(GroundItem);
    ground->setActionId(55);
    g_map.addThing(ground, Position(10, 10, 7));
    g_map.addThing(test::creature("alone", 3), Position(11, 10, 7));

    m_dir.makeDir("maps");
    g_map.saveQzbm("maps/world.qzbm");
    g_map.clean();
    g_map.loadQzbm("maps/world.qzbm");
    EXPECT_EQ(g_map.getSpawnFile(), "maps/world-spawns.xml");
    EXPECT_EQ(g_map.getHouseFile(), "maps/world-houses.xml");
    // The action id went with the short form; the tile of creatures alone came back as nothing.
    EXPECT_EQ(tiles(), std::vector<std::string>{"10 10 7 f0 h0: 4349x1"});

    g_map.clean();
    // The load above has set both names, and saving would reuse them. Emptying them makes the next
    // save derive new ones.
    g_map.setSpawnFile("");
    g_map.setHouseFile("");
    g_map.saveQzbm("world.map");
    g_map.loadQzbm("world.map");
    // "world.map" does not end in ".qzbm", so the derived stem is empty and only the suffix
    // remains.
    EXPECT_EQ(g_map.getSpawnFile(), "-spawns.xml");
    EXPECT_EQ(g_map.getHouseFile(), "-houses.xml");

    test::StdoutCapture log;
    // A save that cannot open its file logs the failure and returns normally.
    g_map.saveQzbm("");
    EXPECT_NE(log.text().find("Failed to save '': "), std::string::npos) << log.text();
}

// Empty lines at the start, in the middle and at the end must survive, which a save that skips or
// trims blanks would lose.
TEST_F(QzbmTest, SavedDescriptionKeepsEveryLine)
{
    for(const std::string& description : {std::string("\n\nthird line"), std::string("one\n\nthree\n")}) {
        g_map.setDescription(description);
        // A copy is taken, so the expected lines outlive the clearing below.
        const std::vector<std::string> lines = g_map.getDescriptions();
        g_map.saveQzbm("described.qzbm");
        g_map.clean();
        g_map.clearDescriptions();
        g_map.loadQzbm("described.qzbm");
        EXPECT_EQ(g_map.getDescriptions(), lines) << description;
    }
}

TEST_F(QzbmTest, ScriptsLoadAndSaveMaps)
{
    // The functions must be registered before the script runs, otherwise it could not call g_map's
    // methods.
    registerMapLuaFunctions();
    registerMapFileLuaFunctions();
    g_map.addThing(Item::createQzb(GroundItem), Position(10, 10, 7));
    test::runLua("g_map.saveQzbm('lua.qzbm') g_map.clean() g_map.loadQzbm('lua.qzbm')");
    EXPECT_EQ(tiles(), std::vector<std::string>{"10 10 7 f0 h0: 4349x1"});
}

} // namespace
