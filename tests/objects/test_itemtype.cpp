/*
 * Checks how item types are loaded from a binary QZB file and then given names and categories by
 * an XML file. Each test builds its files with the generator, writes them to the fixture's
 * directory and loads them into the global g_things, which keeps one list by server id and a
 * lookup by client id. QZB has to come before XML, because the XML adds to types that already
 * exist. Much of the checking concerns ids that are skipped, out of order or lowered by the client
 * version, and what remains after a load fails.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

#include <client/objects/itemtypeluafunctions.h>
#include <client/objects/thingtypeluafunctions.h>
#include <tests/support/luarunner.h>
#include <tools/items/itemsgenerator.h>

namespace {

using itemsgen::ItemTypeNode;
using itemsgen::XmlItem;

// Writes generated files and loads them in one step. A second load in the same test works on top
// of the first, which the reload tests rely on.
class ItemTypes : public test::ThingTypeTest
{
protected:
    void loadQzb(const itemsgen::QzbFile& file, const std::string& name = "items.qzb")
    {
        m_dir.write(name, itemsgen::buildQzb(file));
        g_things.loadQzb(name);
    }
    // Each XmlItem holds two lists: the attributes of the item element itself, then the key and
    // value pairs nested in it.
    void loadXml(const std::vector<XmlItem>& items, const std::string& root = "items")
    {
        m_dir.write("items.xml", itemsgen::buildItemsXml(items, root));
        g_things.loadXml("items.xml");
    }
    // A file of the server ids, each with client id server id + 1000.
    static itemsgen::QzbFile fileOf(std::initializer_list<uint16> ids)
    {
        itemsgen::QzbFile file;
        for(uint16 id : ids)
            file.items.push_back(ItemTypeNode().serverId(id).clientId(id + 1000));
        return file;
    }
    static const ItemTypeList& list() { return g_things.getItemTypes(); }
};

} // namespace

TEST_F(ItemTypes, NodesGiveIdsNamesCategoriesAndTheClientList)
{
    // Ids holding node markers go through the escape.
    itemsgen::QzbFile file;
    file.items.push_back(ItemTypeNode().serverId(0xFD).clientId(0xFEFF).name("torch").writable());
    // Attribute 40 is unknown to the loader and must be skipped by its length, or the name after
    // it would be misread. This type also has no client id.
    file.items.push_back(ItemTypeNode().serverId(0xFE).other(40, "skipped").name("Torch"));
    file.items.back().group = 5;
    file.items.push_back(ItemTypeNode().serverId(0xFF).clientId(300));
    std::string seen;
    g_lua.bindGlobalFunction("seen", [&](const std::string& name) { seen = name; });
    // The handler is a field of the Lua table g_things and receives the name of the loaded file.
    test::runLua("g_things = g_things or {} g_things.onLoadQzb = seen");
    loadQzb(file);
    EXPECT_TRUE(g_things.isQzbLoaded());
    EXPECT_EQ(seen, "items.qzb");
    EXPECT_EQ(g_things.getQzbMajorVersion(), 3u);
    EXPECT_EQ(g_things.getQzbMinorVersion(), 57u);

    const ItemTypePtr& torch = g_things.getItemType(0xFD);
    EXPECT_FALSE(torch->isNull());
    EXPECT_EQ(torch->getClientId(), 0xFEFF);
    EXPECT_EQ(torch->getName(), "torch");
    EXPECT_TRUE(torch->isWritable());
    EXPECT_EQ(g_things.findItemTypeByClientId(0xFEFF), torch);
    EXPECT_EQ(g_things.getItemType(0xFE)->getCategory(), 5);
    EXPECT_FALSE(g_things.getItemType(0xFE)->isWritable());
    EXPECT_EQ(g_things.findItemTypeByClientId(300)->getServerId(), 0xFF);
    // A type without a client id is not entered under 0, so looking up 0 gives the null type.
    EXPECT_EQ(g_things.findItemTypeByClientId(0), g_things.getNullItemType());
    EXPECT_EQ(g_things.findItemTypeByClientId(301), g_things.getNullItemType());

    // Lookup by name respects case, so Torch and torch are two types. The search by part of a name
    // finds both through orch.
    EXPECT_EQ(g_things.findItemTypeByName("Torch")->getServerId(), 0xFE);
    EXPECT_EQ(g_things.findItemTypeByName(""), g_things.getNullItemType());
    EXPECT_EQ(g_things.findItemTypesByName("torch").size(), 1u);
    EXPECT_EQ(g_things.findItemTypesByString("orch").size(), 2u);
    EXPECT_EQ(g_things.findItemTypeByCategory(static_cast<ItemCategory>(5)).size(), 1u);
}

TEST_F(ItemTypes, ARootWithoutVersionBlockKeepsTheVersionsAndReadsTheNodes)
{
    loadQzb(fileOf({100}));
    itemsgen::QzbFile file = fileOf({100, 101});
    // With root attribute 0 the version block is not taken, so the 9 set below has no effect and
    // the 3 from the first load remains. Type 101 shows that the nodes were read all the same.
    file.rootAttribute = 0;
    file.major = 9;
    loadQzb(file);
    EXPECT_EQ(g_things.getQzbMajorVersion(), 3u);
    EXPECT_EQ(g_things.getItemType(101)->getClientId(), 1101);
}

TEST_F(ItemTypes, SkippedIdsGetPlaceholdersButReadTypesStay)
{
    g_game.setClientVersion(860);
    loadQzb(fileOf({100, 101, 104}));
    // The list is indexed by server id, so its size is the highest id plus one.
    ASSERT_EQ(list().size(), 105u);
    for(uint16 id : {102, 103}) {
        // A placeholder counts as null but knows its own server id, unlike the shared null type.
        EXPECT_TRUE(list()[id]->isNull()) << id;
        EXPECT_EQ(list()[id]->getServerId(), id);
        EXPECT_EQ(list()[id]->getCategory(), 0);
    }
    EXPECT_EQ(list()[101]->getClientId(), 1101);

    // Out of order: 103 falls after 105 and makes no placeholders; the rise after it fills only
    // what the file has not filled itself.
    loadQzb(fileOf({100, 105, 103, 107}));
    // The step from 100 to 105 fills 101 to 104, and 103 then gets its real type. The step from
    // 103 to 107 covers 104 to 106, but 105 was read from the file and stays.
    EXPECT_EQ(list()[103]->getClientId(), 1103);
    EXPECT_EQ(list()[105]->getClientId(), 1105);
    EXPECT_EQ(list()[100]->getClientId(), 1100);
    EXPECT_TRUE(list()[104]->isNull());
    EXPECT_TRUE(list()[106]->isNull());
    EXPECT_EQ(list().size(), 108u);
    EXPECT_EQ(list()[0], g_things.getNullItemType());

    // No placeholders before the first node.
    loadQzb(fileOf({105}));
    // These slots hold the one shared null type and not placeholders with ids of their own.
    for(uint16 id = 100; id < 105; ++id)
        EXPECT_EQ(list()[id], g_things.getNullItemType()) << id;
}

TEST_F(ItemTypes, AReloadLeavesBothListsAgreeing)
{
    std::vector<uint16> first;
    for(uint16 id = 100; id <= 250; ++id)
        first.push_back(id);
    itemsgen::QzbFile earlier;
    for(uint16 id : first)
        earlier.items.push_back(ItemTypeNode().serverId(id).clientId(id + 1000));
    loadQzb(earlier);
    itemsgen::QzbFile later;
    later.items.push_back(ItemTypeNode().serverId(100).clientId(1100));
    for(uint16 id = 150; id <= 300; ++id)
        later.items.push_back(ItemTypeNode().serverId(id).clientId(id + 1000));
    loadQzb(later);

    // The second file jumps from 100 to 150, so 120 changes from a real type to a placeholder. Its
    // old client id 1120 must disappear from the other lookup too, or the two would disagree.
    EXPECT_TRUE(list()[120]->isNull());
    EXPECT_EQ(list()[120]->getServerId(), 120);
    EXPECT_EQ(g_things.findItemTypeByClientId(1120), g_things.getNullItemType());
    for(const ItemTypePtr& type : list()) {
        if(!type->isNull()) {
            EXPECT_EQ(g_things.findItemTypeByClientId(type->getClientId()), type) << type->getServerId();
        }
    }
}

TEST_F(ItemTypes, ANodeWithoutServerIdMakesNoPlaceholders)
{
    itemsgen::QzbFile file = fileOf({100, 101});
    // Without a server id the node counts as 0. That must not fill the gap between 0 and 102 with
    // placeholders, nor replace the null type in slot 0.
    file.items.push_back(ItemTypeNode().clientId(777));
    file.items.push_back(ItemTypeNode().serverId(102).clientId(1102));
    loadQzb(file);
    EXPECT_EQ(list().size(), 103u);
    EXPECT_EQ(list()[0], g_things.getNullItemType());
    EXPECT_EQ(g_things.getItemType(102)->getClientId(), 1102);
    EXPECT_EQ(g_things.findItemTypeByClientId(777)->getServerId(), 0);
}

TEST_F(ItemTypes, AnEmptyNameLeavesTheNextAttributeWhole)
{
    itemsgen::QzbFile file;
    // The name has length zero. The client id and the writable flag come after it, so a byte too
    // many or too few read for the name would spoil them.
    file.items.push_back(ItemTypeNode().serverId(100).name("").clientId(1100).writable());
    loadQzb(file);
    const ItemTypePtr& type = g_things.getItemType(100);
    EXPECT_EQ(type->getName(), "");
    EXPECT_EQ(type->getClientId(), 1100);
    EXPECT_TRUE(type->isWritable());
}

TEST_F(ItemTypes, SpecialIdsAreLoweredByTheClientVersion)
{
    g_game.setClientVersion(860);
    loadQzb(fileOf({100, 20050, 101}));
    // At version 860 the id 20050 is lowered by 20000 to 50. The client id is not lowered and
    // stays 20050 + 1000 = 21050.
    EXPECT_EQ(g_things.getItemType(50)->getClientId(), 21050);
    EXPECT_EQ(list().size(), 102u);

    g_game.setClientVersion(960);
    // At version 960 the same id stays as it is, and it is 30007 that is lowered, by 30000 to 7.
    loadQzb(fileOf({20050}));
    EXPECT_EQ(g_things.getItemType(20050)->getClientId(), 21050);
    loadQzb(fileOf({30007}));
    EXPECT_EQ(g_things.getItemType(7)->getClientId(), 31007);
}

TEST_F(ItemTypes, BadFilesAreLoggedAndChangeNoFlag)
{
    itemsgen::QzbFile badIdentifier = fileOf({100});
    badIdentifier.identifier = 1;
    itemsgen::QzbFile badFlags = fileOf({100});
    badFlags.rootFlags = 2;
    itemsgen::QzbFile badSize = fileOf({100});
    badSize.versionSize = 139;
    const std::pair<std::string, std::string> cases[] = {
        {itemsgen::buildQzb(badIdentifier), "invalid qzb file"},
        {itemsgen::buildQzb(badFlags), "invalid qzb file"},
        {itemsgen::buildQzb(badSize), "invalid qzb root attr version size"},
        {itemsgen::buildQzb(fileOf({100})).substr(0, 60), ""},
        {itemsgen::buildQzb(fileOf({100})).substr(0, 160), ""},
        {std::string(2, '\0'), ""},
    };
    for(const auto& [bytes, error] : cases) {
        m_dir.write("bad.qzb", bytes);
        test::StdoutCapture out;
        g_things.loadQzb("bad.qzb");
        EXPECT_EQ(out.count("Failed to load 'bad.qzb' (QZB file): " + error), 1u) << out.text();
        EXPECT_FALSE(g_things.isQzbLoaded());
    }
    test::StdoutCapture out;
    g_things.loadQzb("missing.qzb");
    EXPECT_EQ(out.count("Failed to load 'missing.qzb' (QZB file): "), 1u);

    // A node cut short after others were read keeps the types of the earlier file.
    loadQzb(fileOf({100, 101}));
    itemsgen::QzbFile cut = fileOf({100, 102});
    // The attribute announces 50 bytes but five follow, so reading fails in the second node, after
    // 100 was read without trouble.
    cut.items[1].attributes.u8(18).u16(50).raw("short");
    cut.major = 9;
    cut.minor = 8;
    loadQzb(cut, "cut.qzb");
    EXPECT_EQ(out.count("Failed to load 'cut.qzb' (QZB file): "), 1u);
    EXPECT_EQ(g_things.getQzbMajorVersion(), 3u) << "the versions stay with the lists they came with";
    EXPECT_EQ(g_things.getQzbMinorVersion(), 57u);
    // A failed load changes nothing: the size is still 101 + 1, although the cut file reached id
    // 102, and 101 is still the type from the earlier file.
    EXPECT_EQ(list().size(), 102u);
    EXPECT_EQ(g_things.getItemType(101)->getClientId(), 1101);
    EXPECT_EQ(g_things.findItemTypeByClientId(1101)->getServerId(), 101);
}

TEST_F(ItemTypes, MissingFileIsLogged)
{
    test::StdoutCapture out;
    g_things.loadQzb("missing.qzb");
    EXPECT_EQ(out.count("Failed to load 'missing.qzb' (QZB file): "), 1u);
}

TEST_F(ItemTypes, XmlNamesIdsRangesAndLists)
{
    g_game.setClientVersion(860);
    loadQzb(fileOf({1, 2, 3, 4, 10, 11, 100, 101, 102, 103, 104, 105}));
    loadXml({
        {{{"id", "100-102;105"}, {"name", "stone"}}, {{"Description", "grey"}, {"type", "Door"}}},
        {{{"fromid", "1;10"}, {"toid", "3;11"}, {"name", "ranged"}}, {{"weapontype", "x"}}},
        {{{"fromid", "4;104"}, {"toid", "4"}, {"name", "lone"}}, {}},
        {{{"toid", "4"}, {"name", "lone"}}, {}},
        {{{"id", "20003"}, {"name", "special"}}, {{"armor", "1"}}},
    });
    EXPECT_TRUE(g_things.isXmlLoaded());
    for(uint16 id : {100, 101, 102, 105}) {
        EXPECT_EQ(list()[id]->getName(), "stone") << id;
        EXPECT_EQ(list()[id]->getDesc(), "grey");
        EXPECT_EQ(list()[id]->getCategory(), ItemCategoryDoor);
    }
    EXPECT_EQ(list()[103]->getName(), "");
    for(uint16 id : {1, 2, 10, 11})
        EXPECT_EQ(list()[id]->getCategory(), ItemCategoryWeapon) << id;
    EXPECT_EQ(list()[3]->getCategory(), ItemCategoryArmor);
    // At version 860 the id 20003 becomes 3 and gets a fresh type in place of the loaded one. It
    // has the new name and category but no client id, so it counts as null.
    EXPECT_TRUE(list()[3]->isNull());
    EXPECT_EQ(list()[3]->getName(), "special");
    EXPECT_EQ(list()[4]->getName(), "");
}

TEST_F(ItemTypes, XmlOfAnIdWithoutTypeLeavesTheNullTypeAlone)
{
    loadQzb(fileOf({100}));
    test::StdoutCapture out;
    loadXml({{{{"id", "200"}, {"name", "ghost"}}, {{"armor", ""}}}});
    EXPECT_EQ(out.count("invalid thing type, server id: 200"), 1u);
    // The null type is shared by failed lookups, so a name written to it would show up for every
    // id without a type.
    EXPECT_EQ(g_things.getNullItemType()->getName(), "");
    EXPECT_EQ(g_things.getNullItemType()->getCategory(), 0);
}

TEST_F(ItemTypes, XmlRangeToTheLastIdEnds)
{
    loadQzb(fileOf({100, 65535}));
    // 65535 is the largest 16 bit value. A 16 bit counter compared with <= would wrap to 0 after
    // it and the loop would not end.
    loadXml({{{{"id", "65530-65535"}, {"name", "last"}}, {}}});
    EXPECT_EQ(list()[65535]->getName(), "last");
    EXPECT_TRUE(g_things.isXmlLoaded());
}

TEST_F(ItemTypes, XmlFailuresAreLogged)
{
    test::StdoutCapture out;
    // The file does not exist yet either, but the missing QZB is what gets reported.
    g_things.loadXml("items.xml");
    EXPECT_EQ(out.count("Failed to load 'items.xml' (XML file): QZB must be loaded before XML"), 1u);

    loadQzb(fileOf({100, 101}));
    m_dir.write("items.xml", "<items><item id=\"100\"></items>");
    g_things.loadXml("items.xml");
    EXPECT_EQ(out.count("Failed to load 'items.xml' (XML file): failed to parse 'items.xml': '"), 1u);

    loadXml({}, "things");
    EXPECT_EQ(out.count("Failed to load 'items.xml' (XML file): invalid root tag name"), 1u);

    loadXml({{{{"id", "100"}, {"name", "first"}}, {}},
             {{{"id", "100;x"}, {"name", "bad"}}, {}},
             {{{"id", "101"}, {"name", "never"}}, {}}});
    // Four failures so far share this start of the message, the last one from the id x.
    EXPECT_EQ(out.count("Failed to load 'items.xml' (XML file): "), 4u);
    EXPECT_FALSE(g_things.isXmlLoaded());
    // Entries are applied as they are read and not undone: 100 was renamed before x failed, and
    // the entry for 101 was not reached.
    EXPECT_EQ(list()[100]->getName(), "bad");
    EXPECT_EQ(list()[101]->getName(), "");
}

TEST_F(ItemTypes, XmlBeyondTheParserBoundsIsRefused)
{
    loadQzb(fileOf({100}));
    std::string many = "<items><item id=\"100\"";
    for(int i = 0; i < 40000; ++i)
        many += " a" + std::to_string(i) + "=\"1\"";
    many += "/></items>";
    // The elements are left open, so the depth has to be refused before the parser reaches the end
    // and finds the closing tags missing.
    std::string deep = "<items>";
    for(int i = 0; i < 50000; ++i)
        deep += "<item>";
    const std::pair<std::string, std::string> cases[] = {
        {many, "an element has more than 1024 attributes"},
        {deep, "elements nest deeper than 256 levels"},
    };
    for(const auto& [text, error] : cases) {
        test::StdoutCapture out;
        m_dir.write("items.xml", text);
        g_things.loadXml("items.xml");
        EXPECT_EQ(out.count("Failed to load 'items.xml' (XML file): failed to parse 'items.xml': '" + error + "'"), 1u);
        EXPECT_FALSE(g_things.isXmlLoaded());
    }
}

TEST_F(ItemTypes, LuaReachesTheItemTypes)
{
    registerThingsLuaFunctions();
    registerThingsItemLuaFunctions();
    registerItemTypeLuaFunctions();
    itemsgen::QzbFile file = fileOf({100});
    file.items[0].name("axe").writable();
    loadQzb(file);
    EXPECT_EQ(test::evalLua("g_things.getItemType(100):getClientId()"), "1100");
    EXPECT_EQ(test::evalLua("g_things.findItemTypeByName('axe'):getServerId()"), "100");
    EXPECT_EQ(test::evalLua("g_things.findItemTypeByClientId(1100):isWritable()"), "true");
    EXPECT_EQ(test::evalLua("#g_things.findItemTypesByString('x')"), "1");
    // Category 0 matches the null entries in slots 0 to 99 as well as the axe, which makes 101.
    EXPECT_EQ(test::evalLua("#g_things.findItemTypeByCategory(0)"), "101");
    EXPECT_EQ(test::evalLua("g_things.isQzbLoaded()"), "true");
}
