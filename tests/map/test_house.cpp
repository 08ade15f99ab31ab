/*
 * Checks houses and their global manager, from single attributes to XML files, Lua scripts and the
 * cleaning of the whole map. Loading reads from the resource directory behind m_dir, while saving
 * writes to data/ below the working directory, so a round trip has to carry the text from one to
 * the other. Neither g_houses.load() nor g_houses.save() throws at its caller: failures become
 * logged errors, which the tests collect with StdoutCapture. In contrast, removing a door by a bad
 * id does throw. The manager's list is shared by the process, so the fixture empties it around
 * each test.
 */
#include <gtest/gtest.h>

#include <client/map/creaturemanager.h>
#include <client/map/spawn.h>
#include <client/map/housemanager.h>
#include <client/map/houseluafunctions.h>
#include <client/map/townmanager.h>
#include <client/objects/itemluafunctions.h>
#include <tests/map/mapfixture.h>
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>
#include <tools/mapdata/xmlgenerator.h>

#include <filesystem>

namespace {

using mapgen::housesFile;

// The houses are cleared inside the base fixture's set-up and tear-down, so they are dropped while
// the map environment is still in place.
class HouseTest : public test::MapTest
{
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        g_houses.clear();
    }
    void TearDown() override
    {
        g_houses.clear();
        MapTest::TearDown();
    }

    // The names come in list order, so comparing them also checks how the manager sorted the
    // houses.
    static std::vector<std::string> names()
    {
        std::vector<std::string> list;
        for(const HousePtr& house : g_houses.getHouseList())
            list.push_back(house->getName());
        return list;
    }
};

TEST_F(HouseTest, AttributesReadZeroUntilSetAndReadersKeepOnlyValidEntries)
{
    House empty;
    EXPECT_EQ(empty.getId(), 0u);
    EXPECT_EQ(empty.getName(), "");
    EXPECT_EQ(empty.getRent(), 0u);
    EXPECT_FALSE(empty.getEntry().isValid());

    // A default Position is invalid, and passing one leaves the house without a valid entry. The
    // same constructor keeps (1, 2, 3) as given.
    const House read(7, "Villa", Position());
    EXPECT_EQ(read.getId(), 7u);
    EXPECT_FALSE(read.getEntry().isValid());
    EXPECT_EQ(House(8, "", Position(1, 2, 3)).getEntry(), Position(1, 2, 3));
}

TEST_F(HouseTest, TilesAreMarkedEveryTimeAndKeptOncePerPosition)
{
    const HousePtr house(new House(5, "Villa", Position()));
    // Two different tiles share one position. The house keeps the first, but setTile() marks the
    // second with house id 5 as well, so a mark on a tile does not prove that the house holds it.
    const TilePtr first(new Tile(Position(10, 10, 7)));
    const TilePtr second(new Tile(Position(10, 10, 7)));
    house->setTile(first);
    house->setTile(second);
    house->setTile(nullptr);
    EXPECT_EQ(house->getTile(Position(10, 10, 7)), first);
    EXPECT_FALSE(house->getTile(Position(11, 10, 7)));
    for(const TilePtr& tile : {first, second}) {
        EXPECT_TRUE(tile->isHouseTile());
        EXPECT_EQ(tile->getHouseId(), 5u);
    }
}

TEST_F(HouseTest, DoorsTakeConsecutiveIdsAndRemovalLeavesAGap)
{
    House house;
    const ItemPtr a = Item::create(test::Common);
    const ItemPtr b = Item::create(test::Common);
    house.addDoor(a);
    // A null door is ignored and uses up no id, which is why b gets 1 and not 2.
    house.addDoor(nullptr);
    house.addDoor(b);
    EXPECT_EQ(a->getHouseDoorId(), 0);
    EXPECT_EQ(b->getHouseDoorId(), 1);

    try {
        // Ids 0 and 1 were given, so 2 is the first one out of range. The "max id" in the message
        // is the number of door slots, not the highest valid id.
        house.removeDoorById(2);
        ADD_FAILURE() << "door id 2 was never given";
    } catch(const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "Failed to remove door of id 2 (would overflow), max id: 2");
    }
    house.removeDoor(a);
    // Removal empties the slot instead of erasing it. Door ids are indexes into this list, so
    // erasing a would shift b away from its id 1.
    EXPECT_EQ(house.getDoors(), (std::vector<ItemPtr>{nullptr, b}));
}

TEST_F(HouseTest, ManagerKeepsOneHousePerIdAndSortsByName)
{
    int id = 0;
    // The ids follow the order of the names: alpha 1, Alpha 2, Alp 3, Alpha 4.
    for(const char* name : {"alpha", "Alpha", "Alp", "Alpha"})
        g_houses.addHouse(HousePtr(new House(++id, name, Position())));
    // Id 1 is taken, so this house is dropped and "alpha" keeps its place.
    g_houses.addHouse(HousePtr(new House(1, "Duplicate", Position())));
    g_houses.addHouse(nullptr);
    g_houses.getHouse(2)->setTownId(3);
    g_houses.sort();
    // The order is by character code: capitals come before small letters and "Alp" before the
    // longer "Alpha". Of the two equal names id 2 stands before id 4.
    EXPECT_EQ(names(), (std::vector<std::string>{"Alp", "Alpha", "Alpha", "alpha"}));
    EXPECT_EQ(g_houses.getHouseList()[1]->getId(), 2u);
    EXPECT_EQ(g_houses.getHouseByName("Alpha")->getId(), 2u);
    EXPECT_FALSE(g_houses.getHouseByName("Nobody"));
    EXPECT_FALSE(g_houses.getHouse(9));
    EXPECT_EQ(g_houses.filterHouses(3), std::vector<HousePtr>{g_houses.getHouse(2)});
    // Houses without a town have town id 0, so filtering for 0 finds the other three.
    EXPECT_EQ(g_houses.filterHouses(0).size(), 3u);
    g_houses.removeHouse(2);
    // An unknown id is ignored, and the list only loses house 2.
    g_houses.removeHouse(99);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alp", "Alpha", "alpha"}));
}

TEST_F(HouseTest, LoadFillsHousesAndUpdatesTheOnesTheMapMade)
{
    // House 7 exists before the file is read. Loading has to fill this same object, because others
    // may already hold a pointer to it.
    const HousePtr fromMap(new House(7, "", Position()));
    g_houses.addHouse(fromMap);
    // The first house has no name and a size that is not a number; the second sets its attributes
    // with the name before the id; the third has no id and becomes house 0.
    m_dir.write("houses.xml", housesFile({{{"houseid", "7"}, {"rent", "500"}, {"size", "x"}},
                                          {{"name", "Villa"},
                                           {"houseid", "8"},
                                           {"entryx", "100"},
                                           {"entryy", "200"},
                                           {"entryz", "7"},
                                           {"townid", "3"},
                                           {"size", "20"},
                                           {"guildhall", "2"}},
                                          {{"name", "Zero"}}}));
    g_houses.load("houses.xml");
    // A house without a name gets one made from its id.
    EXPECT_EQ(names(), (std::vector<std::string>{"Unnamed house #7", "Villa", "Zero"}));
    EXPECT_EQ(g_houses.getHouse(7), fromMap);
    EXPECT_EQ(fromMap->getRent(), 500u);
    EXPECT_EQ(fromMap->getSize(), 0u);
    // Missing entry attributes read as 0, so the entry is now (0, 0, 0) and no longer the invalid
    // position the house started with.
    EXPECT_EQ(fromMap->getEntry(), Position(0, 0, 0));
    const HousePtr villa = g_houses.getHouse(8);
    EXPECT_EQ(villa->getEntry(), Position(100, 200, 7));
    EXPECT_EQ(villa->getTownId(), 3u);
    EXPECT_EQ(villa->getSize(), 20u);
    // The file says "2": a number other than 1 also counts as true.
    EXPECT_TRUE(villa->isGuildHall());
    EXPECT_EQ(g_houses.getHouse(0)->getName(), "Zero");
}

TEST_F(HouseTest, LoadFailuresKeepTheHousesReadAndStillSort)
{
    struct Case
    {
        std::string text;
        std::string message;
        std::vector<std::string> names;
    };
    // Zed is in the manager before each load. In the second case Bee is read before the unknown
    // tag fails and is added after Zed, so finding it in front shows that the list is sorted even
    // after a failure. A message ending in a colon leaves the parser's own words open.
    const Case cases[] = {
        {"<house houseid=\"1\"/>", "invalid root tag name", {"Zed"}},
        {"<houses><house houseid=\"2\" name=\"Bee\"/><home/></houses>", "invalid house tag.", {"Bee", "Zed"}},
        {"<houses><house>", "failed to load 'bad.xml': ", {"Zed"}},
        {mapgen::nested("houses", 300),
         "failed to load 'bad.xml': elements nest deeper than 256 levels (House XML)",
         {"Zed"}},
    };
    for(const Case& c : cases) {
        g_houses.clear();
        g_houses.addHouse(HousePtr(new House(9, "Zed", Position())));
        m_dir.write("bad.xml", c.text);
        // A new capture for each case starts from no errors, so exactly one must come from this
        // load.
        test::StdoutCapture log;
        g_houses.load("bad.xml");
        ASSERT_EQ(log.errors().size(), 1u) << log.text();
        // The log line wraps the inner message, so for parse errors the file name appears twice.
        EXPECT_NE(log.errors()[0].find("Failed to load 'bad.xml': " + c.message), std::string::npos) << log.text();
        EXPECT_EQ(names(), c.names);
    }
}

// Runs each test inside a temporary working directory with a data folder, so that saved files land
// there and not in the directory the tests were started from.
class HouseSaveTest : public HouseTest
{
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        // Must be read before the directory changes, or the way back is lost.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_cwd.path());
        m_cwd.makeDir("data");
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process, and later tests would otherwise run
        // inside m_cwd.
        std::filesystem::current_path(m_previous);
        HouseTest::TearDown();
    }

    test::TempDir m_cwd;
    std::filesystem::path m_previous;
};

TEST_F(HouseSaveTest, SavedFileReadsBackToTheSameHouses)
{
    // A leading slash still means the data folder: "/houses.xml" and "houses.xml" name the same
    // file. With no houses the root element is written empty.
    g_houses.save("/houses.xml");
    EXPECT_EQ(m_cwd.read("data/houses.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<houses />\n");

    const HousePtr villa(new House(8, "Villa", Position(100, 200, 7)));
    villa->setRent(500);
    villa->setTownId(3);
    villa->setSize(20);
    g_houses.addHouse(villa);
    g_houses.addHouse(HousePtr(new House(9, "Hut", Position())));
    g_houses.save("houses.xml");
    const std::string text = m_cwd.read("data/houses.xml");
    EXPECT_NE(text.find("<house name=\"Villa\" houseid=\"8\" entryx=\"100\" entryy=\"200\" entryz=\"7\" rent=\"500\" "
                        "townid=\"3\" size=\"20\" guildhall=\"0\" />"),
              std::string::npos)
        << text;
    // Hut has no entry, so the numbers of the invalid position are written as they are.
    EXPECT_NE(text.find("entryx=\"65535\" entryy=\"65535\" entryz=\"255\""), std::string::npos);

    // Without this the load would update the houses already in memory, and the checks below could
    // pass on old values.
    g_houses.clear();
    m_dir.write("houses.xml", text);
    g_houses.load("houses.xml");
    ASSERT_EQ(names(), (std::vector<std::string>{"Hut", "Villa"}));
    const HousePtr reread = g_houses.getHouse(8);
    EXPECT_EQ(reread->getEntry(), Position(100, 200, 7));
    EXPECT_EQ(reread->getRent(), 500u);
    EXPECT_EQ(reread->getTownId(), 3u);
    EXPECT_EQ(reread->getSize(), 20u);
}

TEST_F(HouseSaveTest, RefusedNamesAndFailedWritesKeepTheOldFile)
{
    m_cwd.write("data/houses.xml", "old");
    // A directory under the temporary file's name makes the write fail before the real file is
    // touched, which is how "old" survives.
    m_cwd.makeDir("data/houses.xml.tmp");
    test::StdoutCapture log;
    // The first name is acceptable and fails only at the blocked write. The others are empty or
    // climb out of the data folder.
    for(const char* name : {"/houses.xml", "../x", "", "/a/../../x"})
        g_houses.save(name);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 4u) << log.text();
    EXPECT_NE(errors[0].find("Failed to save '/houses.xml': failed to save houses XML /houses.xml: "),
              std::string::npos);
    EXPECT_NE(errors[1].find("Failed to save '../x': failed to save houses XML ../x: invalid file name"),
              std::string::npos);
    EXPECT_EQ(m_cwd.read("data/houses.xml"), "old");
    // From the data folder both "../x" and "/a/../../x" would lead to this path.
    EXPECT_FALSE(std::filesystem::exists(m_cwd.path() / "x"));
}

// A backslash leads out of the data folder on Windows and a colon into a stream of a file there:
// such names are refused on every system, and nothing at all is written.
TEST_F(HouseSaveTest, NamesWithBackslashesOrColonsWriteNoFile)
{
    test::StdoutCapture log;
    for(const char* name : {"/..\\evil.xml", "/x.xml:s", "C:evil.xml"})
        g_houses.save(name);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 3u) << log.text();
    EXPECT_NE(
        errors[0].find("Failed to save '/..\\evil.xml': failed to save houses XML /..\\evil.xml: invalid file name"),
        std::string::npos);
    EXPECT_NE(errors[1].find("invalid file name"), std::string::npos);
    std::vector<std::string> written;
    for(const auto& entry : std::filesystem::recursive_directory_iterator(m_cwd.path()))
        written.push_back(entry.path().lexically_relative(m_cwd.path()).generic_string());
    // Only the empty data folder may be left, so a stray temporary file would fail the test too.
    EXPECT_EQ(written, std::vector<std::string>{"data"});
}

TEST_F(HouseTest, ScriptsEditHousesAndNilDoesNothing)
{
    registerItemLuaFunctions();
    registerHouseLuaFunctions();
    // The nil calls must pass without an error, or the script stops there. removeDoorById is
    // handed to pcall as a plain function, so the house goes in as its first argument, and id 5 is
    // out of range with one door added.
    test::runLua(R"(
        local house = House.create()
        house:setId(4)
        house:setName('Lodge')
        house:setTownId(2)
        house:setEntry({x = 5, y = 6, z = 7})
        house:setSize(12)
        house:setRent(300)
        house:setTile(nil)
        g_houses.addHouse(house)
        g_houses.addHouse(nil)
        local door = Item.create(104)
        house:addDoor(door)
        assert(not pcall(house.removeDoorById, house, 5))
        house:removeDoor(door)
    )");
    EXPECT_EQ(test::evalLua("g_houses.getHouse(4):getEntry().y"), "6");
    EXPECT_EQ(test::evalLua("g_houses.getHouseByName('Lodge'):getRent()"), "300");
    EXPECT_EQ(test::evalLua("#g_houses.filterHouses(2)"), "1");
    // Setting the entry adds no tile at that position, and setTile(nil) added none either.
    EXPECT_EQ(test::evalLua("g_houses.getHouse(4):getTile({x = 5, y = 6, z = 7})"), "nil");
    EXPECT_EQ(test::evalLua("g_houses.getHouse(99)"), "nil");
    EXPECT_EQ(test::evalLua("#g_houses.getHouseList()"), "1");
}

TEST_F(HouseTest, CleaningTheMapEmptiesHousesTownsAndSpawns)
{
    g_houses.addHouse(HousePtr(new House(1, "A", Position())));
    g_towns.addTown(TownPtr(new Town(99, "Harbour", Position(1, 1, 7))));
    g_creatures.addSpawn(Position(5, 5, 7), 1);
    g_map.clean();
    EXPECT_TRUE(g_houses.getHouseList().empty());
    EXPECT_TRUE(g_towns.getTowns().empty());
    EXPECT_TRUE(g_creatures.getSpawns().empty());
    // Unlike getHouse(), which answers null, a failed town look-up gives a placeholder with id 0
    // and no name.
    const TownPtr town = g_towns.getTown(99);
    ASSERT_TRUE(town);
    EXPECT_EQ(town->getId(), 0u);
    EXPECT_EQ(town->getName(), "");
}

} // namespace
