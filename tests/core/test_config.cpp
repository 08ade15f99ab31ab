/*
 * Exercises a Config as an in-memory document of values, lists and nodes that is tied to a file
 * name. The tests change a document, save it and compare either the raw text on disk or a second
 * Config that loads the file. A load that fails still sets the name that save() writes to, so many
 * tests load a file that does not exist before they save. After unload() the document is gone, and
 * reads and writes have no effect.
 */
#include <framework/core/config.h>
#include <framework/core/resourcemanager.h>
#include <framework/qzml/qzml.h>

#include <tests/support/moduletree.h>
#include <tests/support/resourcedirtest.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// A write directory that is also mounted at the root, so that saved files read back.
class ConfigTest : public test::ResourceDirTest
{
protected:
    ConfigPtr loaded(const std::string& file)
    {
        // The check is not a fatal one, because those cannot be used in a function that returns a
        // value. A failed load therefore still returns the object.
        ConfigPtr config = stdext::make_shared_object<Config>();
        EXPECT_TRUE(config->load(file));
        return config;
    }
};

TEST_F(ConfigTest, ValuesListsAndNodesSurviveSaveAndLoad)
{
    Config config;
    // There is no file yet, so load() returns false, but save() below depends on the name it
    // leaves behind.
    EXPECT_FALSE(config.load("/settings.qzml"));
    config.setValue("volume", "80");
    config.setList("servers", {"alpha", "beta", "gamma"});
    QZMLNodePtr window = QZMLNode::create();
    window->addChild(QZMLNode::create("width", "800"));
    window->addChild(QZMLNode::create("height", "600"));
    config.setNode("window", window);
    ASSERT_TRUE(config.save());

    EXPECT_THAT(m_dir.read("settings.qzml"), HasSubstr("volume: 80\n"));

    const ConfigPtr reread = loaded("/settings.qzml");
    EXPECT_EQ(reread->getValue("volume"), "80");
    EXPECT_THAT(reread->getList("servers"), ElementsAre("alpha", "beta", "gamma"));
    const QZMLNodePtr node = reread->getNode("window");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->valueAt<std::string>("width"), "800");
    EXPECT_EQ(node->valueAt<std::string>("height"), "600");
    EXPECT_EQ(reread->getFileName(), "/settings.qzml");
    EXPECT_TRUE(reread->isLoaded());
}

TEST_F(ConfigTest, EmptyValuesAndListsRemoveTheKey)
{
    Config config;
    config.setValue("name", "x");
    config.setList("items", {"a"});
    ASSERT_TRUE(config.exists("name"));
    ASSERT_TRUE(config.exists("items"));

    // Writing an empty value or list is the same as removing the key. Since getValue() also gives
    // "" for an absent key, exists() is what shows the removal.
    config.setValue("name", "");
    config.setList("items", {});
    EXPECT_FALSE(config.exists("name"));
    EXPECT_FALSE(config.exists("items"));
    EXPECT_EQ(config.getValue("name"), "");
    EXPECT_THAT(config.getList("items"), IsEmpty());
    EXPECT_THAT(config.getList("missing"), IsEmpty());
    EXPECT_FALSE(config.getNode("missing"));
}

TEST_F(ConfigTest, ValuesReadFromTheFile)
{
    m_dir.write("read.qzml", "quoted: \"hello world\"\n"
                             "plain: 42\n"
                             "nothing: ~\n"
                             "list:\n"
                             "  - one\n"
                             "  - ~\n"
                             "  - \"two\"\n");
    const ConfigPtr config = loaded("/read.qzml");
    EXPECT_EQ(config->getValue("quoted"), "hello world");
    EXPECT_EQ(config->getValue("plain"), "42");
    // The null marker counts as no key, and null list items are skipped.
    EXPECT_FALSE(config->exists("nothing"));
    EXPECT_THAT(config->getList("list"), ElementsAre("one", "two"));
}

TEST_F(ConfigTest, WritingAKeyAgainReplacesItInPlace)
{
    Config config;
    config.setValue("first", "1");
    config.setValue("second", "2");
    config.setValue("first", "one");
    config.setList("second", {"x", "y"});
    // This load comes after the writes and finds no file, so it adds the name and leaves the
    // entries alone.
    EXPECT_FALSE(config.load("/order.qzml"));
    ASSERT_TRUE(config.save());
    // Both keys keep their first position, even though "second" changed from a value to a list.
    EXPECT_EQ(m_dir.read("order.qzml"), "first: one\nsecond:\n  - x\n  - y\n");
}

TEST_F(ConfigTest, SetNodeReplacesAndMovesToTheEndWhileMergeNodeCombines)
{
    m_dir.write("nodes.qzml", "panel:\n  x: 1\n  y: 2\nafter: z\n");
    const ConfigPtr config = loaded("/nodes.qzml");

    QZMLNodePtr update = QZMLNode::create();
    update->addChild(QZMLNode::create("y", "20"));
    update->addChild(QZMLNode::create("w", "5"));
    // Merging works key by key: x stays 1, y goes from 2 to 20 and w is added.
    config->mergeNode("panel", update);
    const QZMLNodePtr merged = config->getNode("panel");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->valueAt<std::string>("x"), "1");
    EXPECT_EQ(merged->valueAt<std::string>("y"), "20");
    EXPECT_EQ(merged->valueAt<std::string>("w"), "5");

    QZMLNodePtr replacement = QZMLNode::create();
    replacement->addChild(QZMLNode::create("only", "me"));
    // Setting drops the old children x, y and w, and the key moves behind "after" in the saved
    // text.
    config->setNode("panel", replacement);
    ASSERT_TRUE(config->save());
    EXPECT_EQ(m_dir.read("nodes.qzml"), "after: z\npanel:\n  only: me\n");
}

TEST_F(ConfigTest, BrokenFileIsReportedAndTheOldDocumentKept)
{
    // Three spaces are not a multiple of the two-space indent, so parsing fails on the second
    // line.
    m_dir.write("broken.qzml", "a: 1\n   b: 2\n");
    Config config;
    config.setValue("kept", "yes");

    test::StdoutCapture log;
    EXPECT_FALSE(config.load("/broken.qzml"));
    EXPECT_THAT(log.text(), HasSubstr("ERROR: Unable to parse configuration file '/broken.qzml': "));
    EXPECT_THAT(log.text(), HasSubstr("must indent every 2 spaces"));
    EXPECT_EQ(config.getValue("kept"), "yes");
    // The name is taken over even though the content was refused.
    EXPECT_EQ(config.getFileName(), "/broken.qzml");
}

TEST_F(ConfigTest, MissingFileKeepsTheNameSilently)
{
    Config config;
    config.setValue("kept", "yes");
    test::StdoutCapture log;
    EXPECT_FALSE(config.load("/absent.qzml"));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(config.getFileName(), "/absent.qzml");
    EXPECT_EQ(config.getValue("kept"), "yes");
    // True although load() returned false: isLoaded() does not mean that a file was read.
    EXPECT_TRUE(config.isLoaded());
}

TEST_F(ConfigTest, UnloadedConfigIsInert)
{
    Config config;
    EXPECT_FALSE(config.isLoaded());
    EXPECT_FALSE(config.unload());
    // Without a name there is nowhere to save to. A new Config does accept values at this stage,
    // unlike one that has been unloaded.
    EXPECT_FALSE(config.save());

    config.load("/gone.qzml");
    config.setValue("a", "1");
    // The failed load above gave the config its name, so there is something to unload; a second
    // unload() returns false.
    EXPECT_TRUE(config.unload());
    EXPECT_FALSE(config.isLoaded());
    EXPECT_EQ(config.getFileName(), "");
    EXPECT_FALSE(config.unload());

    // No document any more: reads are empty and writes go nowhere.
    config.setValue("b", "2");
    config.setList("c", {"x"});
    config.setNode("d", QZMLNode::create());
    config.mergeNode("e", QZMLNode::create());
    config.remove("a");
    config.clear();
    EXPECT_FALSE(config.exists("b"));
    EXPECT_EQ(config.getValue("a"), "");
    EXPECT_THAT(config.getList("c"), IsEmpty());
    EXPECT_FALSE(config.save());
}

TEST_F(ConfigTest, GetNodeSharesTheDocumentsNode)
{
    Config config;
    config.load("/shared.qzml");
    config.setList("list", {"a"});
    // The returned node is the document's own, so the appended "b" shows up in getList() without a
    // call to setNode().
    config.getNode("list")->appendValue("b");
    EXPECT_THAT(config.getList("list"), ElementsAre("a", "b"));
    config.clear();
    EXPECT_FALSE(config.exists("list"));
}

} // namespace
