/*
 * Checks reading and writing of dat files against the appearances that g_things then holds. The
 * usual path is a datgen::DatFile filled in memory, turned into bytes for one layout, loaded, and
 * compared through item, creature or describe. The layout set for loading also governs saveDat, so
 * changing it between a load and a save tests conversion from one version to another. Later tests
 * cover files that fail part way, reloads over earlier data, lookups, the Lua callback, and saved
 * files compared by content or byte for byte.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

#include <tests/support/luarunner.h>

using test::describe;

namespace {

class DatFile : public test::ThingTypeTest
{};

// One attribute as raw file bytes and the code it must be held under. Two-byte values are stored
// low byte first, so {9, 44, 1} is code 9 with 44 + 1 * 256 = 300.
struct CodeCase
{
    int version;
    std::vector<uint8_t> attribute; // file code and payload
    int held;
    std::string shows; // a part of the appearance's description
};

} // namespace

// Each file code is held under the code of its version and reads exactly its payload: the
// ground speed written after it arrives intact.
TEST_F(DatFile, FileCodesAreHeldByVersion)
{
    // The same number means different things by version: 16 is pickupable in 860 but ThingAttr253
    // in 1000, where pickupable has moved to 17. Displacement has no payload in 754 and 750 and
    // reads as 8 8 there, while 770 takes its two values from the file.
    const CodeCase cases[] = {
        {1000, {17}, ThingAttrPickupable, ""},
        {1000, {16}, ThingAttr253, ""},
        {1000, {25, 5, 0, 6, 0}, ThingAttrDisplacement, "displacement 5 6"},
        {1000, {35, 3, 0}, ThingAttrUsable, ""},
        {860, {16}, ThingAttrPickupable, ""},
        {860, {21, 7, 0, 200, 0}, ThingAttrLight, "light 7 200"},
        {800, {8}, ThingAttrChargeable, ""},
        {800, {9, 44, 1}, ThingAttrWritable, "text 300"},
        {770, {23}, ThingAttr252, ""},
        {770, {24, 1, 0, 2, 0}, ThingAttrDisplacement, "displacement 1 2"},
        {755, {25, 9, 0}, ThingAttrElevation, "elevation 9"},
        {754, {20}, ThingAttrDisplacement, "displacement 8 8"},
        {750, {20}, ThingAttrDisplacement, "displacement 8 8"},
        {750, {5}, ThingAttrMultiUse, ""},
        {750, {6}, ThingAttrForceUse, ""},
        {750, {7, 10, 0}, ThingAttrWritable, "text 10"},
        {750, {16, 4, 1, 215, 0}, ThingAttrLight, "light 4 215"},
        {750, {19, 12, 0}, ThingAttrElevation, "elevation 12"},
        {750, {22, 33, 0}, ThingAttrMinimapColor, "minimap 33"},
        {750, {23}, ThingAttrRotateable, ""},
        {750, {25}, ThingAttrHangable, ""},
        {750, {28}, ThingAttrAnimateAlways, ""},
        {750, {17}, ThingAttr252, ""},
        {750, {18}, ThingAttrFullGround, ""},
    };
    for(const CodeCase& c : cases) {
        SCOPED_TRACE(stdext::format("version %d code %d", c.version, c.attribute[0]));
        datgen::DatFile file;
        datgen::Appearance& a = file.at(0, 100);
        a.attributes = c.attribute;
        a.u16(0, 77);
        ASSERT_TRUE(load(file, {c.version}));
        const ThingTypePtr& type = item(100);
        EXPECT_TRUE(type->hasAttribute(static_cast<ThingAttr>(c.held)));
        EXPECT_EQ(type->getGroundSpeed(), 77);
        EXPECT_NE(describe(type).find(c.shows), std::string::npos) << describe(type);
    }
}

TEST_F(DatFile, MarketDataAndRepeatedCodes)
{
    datgen::DatFile file;
    // After the code come category, tradeAs, showAs, the name, restrictVocation and requiredLevel.
    // The name has variable length, so the ground speeds behind it come out right if the reader
    // consumed exactly the bytes of the block.
    file.at(0, 100).market(34, 3, 4, 5, "sword", 6, 7).u16(0, 10).u16(0, 20);
    ASSERT_TRUE(load(file, {1000}));
    const MarketData market = item(100)->getMarketData();
    EXPECT_EQ(market.name, "sword");
    EXPECT_EQ(market.category, 3);
    EXPECT_EQ(market.tradeAs, 4);
    EXPECT_EQ(market.showAs, 5);
    EXPECT_EQ(market.restrictVocation, 6);
    EXPECT_EQ(market.requiredLevel, 7);
    // A code read again replaces the earlier value.
    EXPECT_EQ(item(100)->getGroundSpeed(), 20);
}

TEST_F(DatFile, HeaderListsAndSignature)
{
    datgen::DatFile file;
    // 65538 is 1 * 65536 + 2, and the content revision is the low 16 bits, hence 2 below.
    file.signature = 65538;
    file.counts[0] = 99;
    // A count is the highest id, not a number of entries: 2 gives three creature slots, with slot
    // 0 null. Effects have no count set here and still get their one slot 0.
    file.counts[1] = 2;
    file.counts[3] = 1;
    ASSERT_TRUE(load(file, {1000}));
    EXPECT_TRUE(g_things.isDatLoaded());
    EXPECT_EQ(g_things.getDatSignature(), 65538u);
    EXPECT_EQ(g_things.getContentRevision(), 2);
    // Item count 99 defines no items: 100 entries, all the null appearance.
    const ThingTypeList& items = g_things.getThingTypes(ThingCategoryItem);
    ASSERT_EQ(items.size(), 100u);
    for(const ThingTypePtr& type : items)
        EXPECT_EQ(type, g_things.getNullThingType());
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryCreature).size(), 3u);
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryEffect).size(), 1u);
    EXPECT_FALSE(creature(2)->isNull());
    EXPECT_EQ(creature(2)->getCategory(), ThingCategoryCreature);
    EXPECT_EQ(creature(2)->getId(), 2);
    EXPECT_TRUE(creature(0)->isNull());
}

TEST_F(DatFile, GroupGeometryByVersion)
{
    datgen::DatFile file;
    datgen::FrameGroup& big = file.at(0, 100).group();
    big.width = big.height = 2;
    big.realSize = 40;
    // Files under 755 have no z pattern, so 754 reads 2 * 2 = 4 sprites and a z pattern of 1; from
    // 755 on the same appearance has 2 * 2 * 3 = 12.
    big.patternZ = 3;
    datgen::FrameGroup& huge = file.at(0, 101).group();
    huge.width = huge.height = 2;
    huge.realSize = 200;

    ASSERT_TRUE(load(file, {754}));
    EXPECT_EQ(item(100)->getNumPatternZ(), 1);
    EXPECT_EQ(item(100)->getSprites().size(), 4u);
    EXPECT_EQ(item(100)->getRealSize(), 40);
    ASSERT_TRUE(load(file, {755}));
    EXPECT_EQ(item(100)->getNumPatternZ(), 3);
    EXPECT_EQ(item(100)->getSprites().size(), 12u);
    EXPECT_EQ(item(101)->getRealSize(), 200);
    EXPECT_EQ(item(101)->getSize(), Size(2, 2));
}

TEST_F(DatFile, WideSpriteIdsAnimatorsAndFrameGroups)
{
    // The three flags turn on wide sprite ids, animator blocks and frame groups, in that order.
    const datgen::Layout layout{1094, true, true, true};
    datgen::DatFile file;
    datgen::FrameGroup& animated = file.at(0, 100).group();
    animated.phases = 2;
    animated.sprites = {70000, 70001};
    // A leading 0 makes the animator asynchronous and 3 is its loop count; the pairs at the end
    // are durations, one pair for each of the two phases.
    animated.animator = {0, 3, -1, {{10, 20}, {30, 40}}};
    datgen::Appearance& outfit = file.at(1, 1);
    outfit.groups.resize(2);
    outfit.groups[0].phases = 1;
    outfit.groups[0].sprites = {5};
    outfit.groups[1].type = 1;
    outfit.groups[1].width = 2;
    outfit.groups[1].phases = 3;
    // Width 2 times 3 phases needs six ids; with the one id of the first group the creature ends
    // up with seven.
    outfit.groups[1].sprites = {6, 7, 8, 9, 10, 11};
    file.at(1, 2).groups.clear(); // a creature without frame groups

    ASSERT_TRUE(load(file, layout));
    EXPECT_EQ(item(100)->getSprites(), (std::vector<int>{70000, 70001}));
    ASSERT_TRUE(item(100)->getAnimator());
    EXPECT_TRUE(item(100)->getAnimator()->isAsync());
    EXPECT_EQ(item(100)->getAnimator()->getLoopCount(), 3);
    EXPECT_EQ(item(100)->getAnimator()->getPhaseDurations()[1], std::make_pair(30, 40));
    // Phases summed, sprite ids appended, the last group's geometry.
    EXPECT_EQ(creature(1)->getAnimationPhases(), 4);
    EXPECT_EQ(creature(1)->getSprites(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(creature(1)->getWidth(), 2);
    EXPECT_EQ(creature(2)->getAnimationPhases(), 0);
    EXPECT_TRUE(creature(2)->getSprites().empty());

    // Without the features: 16-bit ids, no animator block, one group for creatures too.
    datgen::DatFile plain;
    // The builder numbers sprites from 1 when none are given, so two phases yield ids 1 and 2.
    plain.at(0, 100).group().phases = 2;
    plain.at(1, 1).group().sprites = {9};
    ASSERT_TRUE(load(plain, {1000}));
    EXPECT_FALSE(item(100)->getAnimator());
    EXPECT_EQ(item(100)->getSprites(), (std::vector<int>{1, 2}));
    EXPECT_EQ(creature(1)->getSprites(), (std::vector<int>{9}));
}

TEST_F(DatFile, ZeroGeometryIsKeptAsRead)
{
    datgen::DatFile file;
    datgen::FrameGroup& flat = file.at(0, 100).group();
    flat.width = 0;
    flat.layers = 3;
    ASSERT_TRUE(load(file, {1000}));
    EXPECT_EQ(item(100)->getWidth(), 0);
    EXPECT_EQ(item(100)->getLayers(), 3);
    EXPECT_TRUE(item(100)->getSprites().empty());
}

// Loading builds no texture: the frame lists of every phase stay empty until its first texture.
TEST_F(DatFile, FrameListsWaitForTheFirstTexture)
{
    datgen::DatFile file;
    file.at(0, 100).group().phases = 3;
    ASSERT_TRUE(load(file, {1000}));
    EXPECT_EQ(item(100)->getAnimationPhases(), 3);
    for(int phase : {0, 2, 3, -1}) {
        EXPECT_TRUE(item(100)->getTexturesFramesRects(phase).empty());
        EXPECT_TRUE(item(100)->getTexturesFramesOriginRects(phase).empty());
        EXPECT_TRUE(item(100)->getTexturesFramesOffsets(phase).empty());
    }
}

TEST_F(DatFile, AnAppearanceOfExactlyTheSpriteLimitLoadsAndOneMoreDoesNot)
{
    struct Case
    {
        int patternX;
        int patternY;
        bool loads;
    };
    // 64 by 64 is 4,096 sprites; 17 by 241 is 4,097.
    for(const Case& c : {Case{64, 64, true}, Case{17, 241, false}}) {
        datgen::DatFile file;
        file.counts[0] = 100;
        // Each pattern is stored as one byte, so a product just over the limit needs two factors
        // of at most 255.
        file.at(0, 100).group().patternX = static_cast<uint8_t>(c.patternX);
        file.at(0, 100).group().patternY = static_cast<uint8_t>(c.patternY);
        test::StdoutCapture log;
        ASSERT_EQ(load(file, {1000}), c.loads) << log.text();
        if(c.loads) {
            ASSERT_EQ(item(100)->getSprites().size(), 4096u);
            EXPECT_EQ(item(100)->getSprites().back(), 4096);
        } else {
            EXPECT_NE(log.text().find("a thing type has more than 4096 sprites"), std::string::npos) << log.text();
        }
    }
}

TEST_F(DatFile, FailuresKeepWhatWasReadAndLog)
{
    struct Failure
    {
        std::string name;
        std::function<std::string()> bytes;
        std::string text;
    };
    // Builds a file with items 100 and 101 and lets the case damage the second. The count is set
    // first because the truncated case edits nothing and still needs item 101.
    const auto withItem = [](const std::function<void(datgen::DatFile&)>& edit) {
        datgen::DatFile file;
        file.counts[0] = 101;
        edit(file);
        return datgen::build(file, {1000});
    };
    const Failure failures[] = {
        {"corrupt",
         [&] {
             return withItem([](datgen::DatFile& f) {
                 // 255 codes without payload and no end mark exhaust the reader, whose message
                 // then gives that count and the last code.
                 f.at(0, 101).attributes.assign(255, 3);
                 f.at(0, 101).endMark = false;
             });
         },
         "corrupt data (id: 101, category: 0, count: 255, lastAttr: 3)"},
        {"sprites",
         [&] {
             return withItem([](datgen::DatFile& f) {
                 // 64 layers times 65 patterns is 4,160 sprites, over the limit of 4,096.
                 f.at(0, 101).group().layers = 64;
                 f.at(0, 101).group().patternX = 65;
             });
         },
         "a thing type has more than 4096 sprites"},
        {"truncated",
         [&] {
             std::string bytes = withItem([](datgen::DatFile&) {});
             return bytes.substr(0, bytes.size() - 1);
         },
         "read failed"},
    };
    useLayout({1000});
    for(const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        m_dir.write("bad.dat", failure.bytes());
        test::StdoutCapture log;
        EXPECT_FALSE(g_things.loadDat("bad"));
        EXPECT_FALSE(g_things.isDatLoaded());
        ASSERT_EQ(log.errors().size(), 1u) << log.text();
        EXPECT_EQ(log.errors()[0].find("ERROR: Failed to read dat 'bad.dat': "), 0u) << log.text();
        EXPECT_NE(log.text().find(failure.text + "'"), std::string::npos) << log.text();
        // The list keeps the appearance read before the failure.
        EXPECT_FALSE(item(100)->isNull());
        // Ids 0 to 101 make 102 slots even when item 101 failed, because the list is sized from
        // the header before the items are read.
        EXPECT_EQ(g_things.getThingTypes(ThingCategoryItem).size(), 102u);
    }

    test::StdoutCapture log;
    EXPECT_FALSE(g_things.loadDat("missing"));
    EXPECT_NE(log.text().find("Failed to read dat 'missing.dat': unable to open file"), std::string::npos);
}

// A reload makes every appearance anew. One that fails leaves the ids it did not reach to
// the null appearance, not to the earlier file, and header counts it could not read to the
// earlier lists; objects still held elsewhere keep their data.
TEST_F(DatFile, AFailedReloadKeepsNothingOfTheEarlierFileItDidNotReach)
{
    datgen::DatFile first;
    first.counts[0] = 102;
    first.at(0, 101).u16(0, 150);
    first.counts[1] = 1;
    first.counts[2] = 1;
    ASSERT_TRUE(load(first, {1000}));
    // These pointers are copies that keep the old objects alive. A reload may reuse an appearance
    // that nothing else holds, so without firstItem the new item 100 could be the same object and
    // the comparison below would mean nothing.
    const ThingTypePtr firstItem = item(100);
    const ThingTypePtr heldItem = item(102);
    const ThingTypePtr heldCreature = creature(1);

    datgen::DatFile second = first;
    // Item 101 breaks off, so it ends up null itself, and item 102 and the creature behind it are
    // not reached.
    second.at(0, 101).attributes.assign(255, 3);
    second.at(0, 101).endMark = false;
    EXPECT_FALSE(load(second, {1000}));
    EXPECT_FALSE(item(100)->isNull());
    EXPECT_NE(item(100), firstItem);
    EXPECT_EQ(item(101), g_things.getNullThingType());
    EXPECT_EQ(item(102), g_things.getNullThingType());
    EXPECT_EQ(creature(1), g_things.getNullThingType());
    EXPECT_EQ(heldItem->getId(), 102);
    EXPECT_EQ(heldCreature->getCategory(), ThingCategoryCreature);

    ASSERT_TRUE(load(first, {1000}));
    // Eight bytes cover the four-byte signature and the two-byte item and creature counts. Those
    // two lists are sized anew, to 103 and 2 slots, while the effect count is cut off and the
    // earlier effect list stays.
    m_dir.write("header.dat", datgen::build(first, {1000}).substr(0, 8));
    EXPECT_FALSE(g_things.loadDat("header"));
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryItem).size(), 103u);
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryCreature).size(), 2u);
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryEffect).size(), 2u);
    EXPECT_FALSE(g_things.getThingType(1, ThingCategoryEffect)->isNull());
}

// A reload reads into the appearances that nothing else holds: each must read as one made
// anew, with nothing left of the earlier file or of its adjustments.
TEST_F(DatFile, AReloadedAppearanceKeepsNothingOfTheEarlierOne)
{
    const datgen::Layout layout{1094, true, true, true};
    datgen::DatFile rich;
    rich.at(0, 100).u16(0, 150).u16(8, 40).light(22, 3, 4).point(25, 5, 6).u16(26, 7).flag(3).market(34, 1, 2, 3,
                                                                                                     "sword", 4, 5);
    datgen::FrameGroup& group = rich.at(0, 100).group();
    group.width = group.height = 2;
    group.realSize = 64;
    group.patternX = 4;
    group.phases = 2;
    group.animator = {0, 3, -1, {{10, 20}, {30, 40}}};
    rich.at(1, 1).groups.resize(2);
    ASSERT_TRUE(load(rich, layout));
    // Adjustments go on after the load because they change appearances already held; opacity and
    // image come from here, not from the dat file.
    m_dir.write("adjust.qzml", "items\n  100\n    opacity: 0.5\n    image: /pictures/tree\n");
    ASSERT_TRUE(g_things.loadQzml("adjust"));

    datgen::DatFile plain;
    plain.at(0, 100);
    plain.at(1, 1).groups.clear();
    // Looks both appearances up afresh and returns text, so no pointer is kept that would stop a
    // reload from reusing the objects.
    const auto shown = [] {
        return describe(item(100)) +
               stdext::format(" opacity %f image '%s' | ", item(100)->getOpacity(), item(100)->getCustomImage()) +
               describe(creature(1));
    };
    ASSERT_TRUE(load(plain, layout));
    const std::string reloaded = shown();
    // Starting g_things over gives newly made appearances, whose description is the standard the
    // reloaded ones must match.
    g_things.terminate();
    g_things.init();
    ASSERT_TRUE(load(plain, layout));
    EXPECT_EQ(reloaded, shown());
}

TEST_F(DatFile, CorruptDataNamesTheChargeableCodeAsEight)
{
    datgen::DatFile file;
    // In 800 files 8 is the chargeable code. It has no payload, so 255 of these bytes count as 255
    // attributes, and the message must still say 8.
    file.at(0, 100).attributes.assign(255, 8);
    file.at(0, 100).endMark = false;
    m_dir.write("bad.dat", datgen::build(file, {800}));
    useLayout({800});
    test::StdoutCapture log;
    EXPECT_FALSE(g_things.loadDat("bad.dat"));
    EXPECT_NE(log.text().find("count: 255, lastAttr: 8)'"), std::string::npos) << log.text();
}

TEST_F(DatFile, LookupsAndTheirErrors)
{
    datgen::DatFile file;
    file.at(0, 100).flag(5);
    // Id 101 lies between without the flag, so the search must skip it and return 100 and 102 in
    // order of id.
    file.at(0, 102).flag(5);
    ASSERT_TRUE(load(file, {1000}));
    {
        test::StdoutCapture log;
        EXPECT_EQ(g_things.getThingType(0, ThingCategoryItem), g_things.getNullThingType());
        EXPECT_TRUE(log.text().empty());
    }
    {
        test::StdoutCapture log;
        EXPECT_EQ(g_things.getThingType(5, static_cast<ThingCategory>(7)), g_things.getNullThingType());
        // The plain text, with no caller appended, so a log handler can match it.
        EXPECT_EQ(log.errors(), std::vector<std::string>{"ERROR: invalid thing type client id 5 in category 7\n"});
    }
    const ThingTypeList stackable = g_things.findThingTypeByAttr(ThingAttrStackable, ThingCategoryItem);
    ASSERT_EQ(stackable.size(), 2u);
    EXPECT_EQ(stackable[1]->getId(), 102);
    EXPECT_TRUE(g_things.findThingTypeByAttr(ThingAttrStackable, ThingInvalidCategory).empty());
}

TEST_F(DatFile, ASuccessfulLoadRaisesOnLoadDat)
{
    // The script replaces the global g_things with a table holding just the callback. The failed
    // first load must leave loaded alone, and the later one passes the name with its extension.
    test::runLua("g_things = {}\n loaded = 'none'\n function g_things.onLoadDat(name) loaded = name end");
    EXPECT_FALSE(g_things.loadDat("things"));
    EXPECT_EQ(test::evalLua("loaded"), "none");
    m_dir.write("things.dat", datgen::build(datgen::DatFile(), {1000}));
    EXPECT_TRUE(g_things.loadDat("things"));
    EXPECT_EQ(test::evalLua("loaded"), "things.dat");
}

TEST_F(DatFile, SavingBeforeALoadFails)
{
    // With nothing loaded saveDat throws instead of logging, and it leaves no output file behind.
    try {
        g_things.saveDat("out.dat");
        ADD_FAILURE() << "no error";
    } catch(const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "failed to save, dat is not loaded");
    }
    EXPECT_FALSE(g_resources.fileExists("out.dat"));
}

namespace {

// File codes of the attributes with payloads, as each version's files name them.
struct PayloadCodes
{
    uint8_t light, market, displacement;
};

// The ranges are tested from the newest down, so the order of the checks matters. Files of 780 to
// 859 have an extra code at 8 and those of 1000 and up one at 16, and either pushes the later
// codes up by one: light moves from 21 to 22.
PayloadCodes payloadCodes(int version)
{
    if(version >= 1000)
        return {22, 34, 25};
    if(version >= 860)
        return {21, 33, 24};
    if(version >= 780)
        return {22, 34, 25};
    if(version >= 755)
        return {21, 33, 24};
    return {16, 33, 20};
}

// Lists categories in order and ids in order within them, null entries included, so two results
// compare position by position.
std::vector<std::string> describeAll()
{
    std::vector<std::string> all;
    for(int category = 0; category < ThingLastCategory; ++category)
        for(const ThingTypePtr& type : g_things.getThingTypes(static_cast<ThingCategory>(category)))
            all.push_back(describe(type));
    return all;
}

} // namespace

TEST_F(DatFile, SavedFilesReadBackEqualInEveryRange)
{
    const datgen::Layout layouts[] = {
        {740}, {754}, {755}, {770}, {780}, {800}, {860}, {960, true}, {1000}, {1094, true, true, true},
    };
    for(const datgen::Layout& layout : layouts) {
        SCOPED_TRACE(layout.clientVersion);
        const PayloadCodes codes = payloadCodes(layout.clientVersion);
        datgen::DatFile file;
        file.signature = 0xCAFE0003;
        datgen::Appearance& rich = file.at(0, 100);
        // Codes 1 to 6 serve as plain flags in these layouts; 7 would not do, since files of 750
        // follow it with a two-byte value.
        rich.flag(1).flag(2).flag(3).flag(4).flag(5).flag(6).u16(0, 150).light(codes.light, 3, 100);
        rich.market(codes.market, 1, 2, 3, "axe", 4, 5);
        if(layout.clientVersion >= 755)
            rich.point(codes.displacement, 4, 9);
        else
            rich.flag(codes.displacement);
        datgen::FrameGroup& animated = file.at(0, 102).group();
        animated.phases = 3;
        animated.animator = {1, 2, 1, {{100, 200}, {300, 300}, {50, 60}}};
        // 2 * 3 tiles, 2 layers and patterns of 2 in x and z make 48 sprites, or 24 in the layouts
        // under 755, which have no z pattern.
        datgen::FrameGroup& wide = file.at(0, 103).group();
        wide.width = 2;
        wide.height = 3;
        wide.realSize = 64;
        wide.layers = 2;
        wide.patternX = 2;
        wide.patternZ = 2;
        datgen::FrameGroup& outfit = file.at(1, 1).group();
        outfit.layers = 2;
        outfit.patternX = 4;
        outfit.phases = 2;
        file.counts[2] = 2;
        file.counts[3] = 1;
        ASSERT_TRUE(load(file, layout));
        // Guards the table of codes: with a wrong light code the two descriptions could still
        // agree, and the test would pass without testing light.
        ASSERT_TRUE(item(100)->hasLight());

        const std::vector<std::string> before = describeAll();
        g_things.saveDat("saved.dat");
        ASSERT_TRUE(g_things.loadDat("saved.dat"));
        EXPECT_EQ(before, describeAll());
    }
}

TEST_F(DatFile, AttributesWithoutAFileCodeAreLeftOut)
{
    datgen::DatFile file;
    file.at(0, 100).attributes = {254, 0, 1, 0}; // chargeable, ground 1
    ASSERT_TRUE(load(file, {860}));
    ASSERT_TRUE(item(100)->isChargeable());
    // Files of 1000 and up have no code for chargeable.
    useLayout({1000});
    // saveDat writes for the layout in force when it is called, so raising the version here
    // converts the file and drops the flag, while the ground speed behind it survives.
    g_things.saveDat("saved.dat");
    ASSERT_TRUE(g_things.loadDat("saved.dat"));
    EXPECT_FALSE(item(100)->isChargeable());
    EXPECT_EQ(item(100)->getGroundSpeed(), 1);
}

TEST_F(DatFile, SavedFrameGroupsFitWhatIsHeld)
{
    const datgen::Layout layout{1094, false, true, true};
    datgen::DatFile file;
    datgen::Appearance& outfit = file.at(1, 1);
    outfit.groups.resize(2);
    outfit.groups[0].phases = 2;
    outfit.groups[0].animator.durations = {{1, 2}, {3, 4}};
    outfit.groups[1].width = 2;
    outfit.groups[1].realSize = 64;
    outfit.groups[1].phases = 1;
    file.at(1, 2).groups.clear();
    ASSERT_TRUE(load(file, layout));
    g_things.saveDat("saved.dat");

    // One group of the last geometry, all three phases, ids padded with 0; the animator's two
    // durations fitted to three phases.
    const std::string saved = m_dir.read("saved.dat");
    datgen::DatFile expected;
    expected.signature = file.signature;
    expected.counts[1] = 2;
    datgen::FrameGroup& group = expected.at(1, 1).group();
    group.width = 2;
    group.realSize = 64;
    // Phases add up to 2 + 1 = 3. At width 2 that takes six ids, but the two groups hold 1, 2 and
    // 1, 2, so two zeros are added.
    group.phases = 3;
    group.animator = {1, 0, 0, {{1, 2}, {3, 4}, {500, 500}}};
    group.sprites = {1, 2, 1, 2, 0, 0};
    expected.at(1, 2).groups.clear();
    EXPECT_EQ(saved, datgen::build(expected, layout));

    // Without an animator the phases get a synchronised block of 500 ms.
    datgen::DatFile still;
    still.at(0, 100).group().phases = 2;
    ASSERT_TRUE(load(still, {1000}));
    // The appearance was loaded without an animator; switching the layout makes the save need one
    // for its two phases.
    useLayout({1000, false, true});
    g_things.saveDat("saved.dat");
    still.at(0, 100).group().animator = {1, 0, 0, {{500, 500}, {500, 500}}};
    EXPECT_EQ(m_dir.read("saved.dat"), datgen::build(still, {1000, false, true}));
}

TEST_F(DatFile, AFailedCreateIsLogged)
{
    datgen::DatFile file;
    ASSERT_TRUE(load(file, {1000}));
    // A regular file stands where the path needs a directory, so creating the output fails. This
    // failure is logged rather than thrown, unlike saving before a load.
    m_dir.write("plain", "not a directory");
    test::StdoutCapture log;
    g_things.saveDat("plain/saved.dat");
    EXPECT_NE(log.text().find("ERROR: Failed to save 'plain/saved.dat': failed to create file 'plain/saved.dat'"),
              std::string::npos)
        << log.text();
}
