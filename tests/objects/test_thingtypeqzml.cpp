/*
 * Tests the adjustments that a qzml document makes to appearances already loaded. Each test starts
 * from the small dat file loaded in SetUp, passes a document through loadText and then reads the
 * appearances or the log. Entries take effect as they are reached, so a failure further down does
 * not undo earlier ones. Unknown tags and entries for the null appearance do not fail the load;
 * bad values do.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

namespace {

class AppearanceQzml : public test::ThingTypeTest
{
protected:
    void SetUp() override
    {
        ThingTypeTest::SetUp();
        // Item 100 starts with full ground and item 101 without, so a document can be seen to
        // switch it off and on; the creature count of 2 gives creatures 1 and 2.
        datgen::DatFile file;
        file.at(0, 100).flag(31); // full ground under 1000
        file.at(0, 101);
        file.counts[1] = 2;
        ASSERT_TRUE(load(file, {1000}));
    }

    bool loadText(const std::string& text)
    {
        m_dir.write("adjust.qzml", text);
        return g_things.loadQzml("adjust");
    }
};

} // namespace

TEST_F(AppearanceQzml, EntriesAdjustTheirAppearances)
{
    ASSERT_TRUE(item(100)->isFullGround());
    // Item 101 has notprewalkable set to false, yet the attribute counts as held, since
    // hasAttribute asks whether it is present. Of the two opacity lines for creature 2 the later
    // wins, giving 0.75.
    EXPECT_TRUE(loadText("items\n"
                         "  100\n"
                         "    opacity: 0.5\n"
                         "    full-ground: false\n"
                         "    unknown: 3\n"
                         "  101\n"
                         "    notprewalkable: false\n"
                         "    image: /pictures/tree\n"
                         "    full-ground: true\n"
                         "creatures\n"
                         "  2\n"
                         "    opacity: 0.25\n"
                         "    opacity: 0.75\n"));
    EXPECT_FALSE(item(100)->isFullGround());
    EXPECT_FLOAT_EQ(item(100)->getOpacity(), 0.5f);
    EXPECT_TRUE(item(101)->hasAttribute(ThingAttrNotPreWalkable));
    EXPECT_TRUE(item(101)->isFullGround());
    EXPECT_EQ(item(101)->getCustomImage(), "/pictures/tree");
    EXPECT_FLOAT_EQ(creature(2)->getOpacity(), 0.75f);
}

TEST_F(AppearanceQzml, ABadSecondCategoryKeepsTheFirstEntries)
{
    test::StdoutCapture log;
    EXPECT_FALSE(loadText("items\n"
                          "  100\n"
                          "    opacity: 0.5\n"
                          "monsters\n"
                          "  1\n"
                          "    opacity: 0.5\n"));
    EXPECT_FLOAT_EQ(item(100)->getOpacity(), 0.5f);
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_EQ(log.errors()[0].find("ERROR: Failed to read dat qzml 'adjust': "), 0u) << log.text();
    EXPECT_NE(log.text().find("not a valid thing category'"), std::string::npos) << log.text();
}

TEST_F(AppearanceQzml, BadValuesFailTheLoad)
{
    // In turn: a word for a number, two values that are not true or false, an id that is no
    // number, an id above 65535, and an indent of three spaces where steps are two.
    const char* documents[] = {
        "items\n  100\n    opacity: half\n",     "items\n  100\n    full-ground: yes\n",
        "items\n  100\n    notprewalkable: 1\n", "items\n  hundred\n    opacity: 0.5\n",
        "items\n  70000\n    opacity: 0.5\n",    "items\n  100\n   opacity: 0.5\n",
    };
    for(const char* document : documents) {
        SCOPED_TRACE(document);
        test::StdoutCapture log;
        EXPECT_FALSE(loadText(document));
        EXPECT_NE(log.text().find("Failed to read dat qzml 'adjust': "), std::string::npos) << log.text();
    }
    test::StdoutCapture log;
    EXPECT_FALSE(g_things.loadQzml("missing"));
}

// The null appearance answers every failed lookup, so entries that reach it are skipped.
TEST_F(AppearanceQzml, EntriesOfTheNullAppearanceAreSkipped)
{
    test::StdoutCapture log;
    // Items 0 and 99 are null slots, and item 500 and effect 3 lie past the end of their lists.
    // All four resolve to the null appearance, so four messages are logged and the load still
    // succeeds.
    EXPECT_TRUE(loadText("items\n"
                         "  0\n"
                         "    opacity: 0.5\n"
                         "  99\n"
                         "    image: /nothing\n"
                         "  500\n"
                         "    notprewalkable: true\n"
                         "effects\n"
                         "  3\n"
                         "    full-ground: true\n"));
    const ThingTypePtr& missing = g_things.getThingType(4000, ThingCategoryItem);
    EXPECT_FLOAT_EQ(missing->getOpacity(), 1.0f);
    EXPECT_TRUE(missing->getCustomImage().empty());
    EXPECT_FALSE(missing->hasAttribute(ThingAttrNotPreWalkable));
    EXPECT_FALSE(missing->isFullGround());
    EXPECT_EQ(log.count("its adjustments are skipped"), 4u);
}
