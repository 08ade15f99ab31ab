/*
 * Reads and saves markup documents through the resource manager, over a fresh directory for each
 * test. The tests follow a path from the name given by the caller to the source stored in the
 * document, and check how failures of reading and writing reach the caller.
 */
#include <gtest/gtest.h>

#include <framework/core/resourcemanager.h>
#include <framework/qzml/qzml.h>

#include <tests/support/resourcedirtest.h>

namespace {

// The global resource manager over a fresh directory, mounted and used as the write directory.
using QZMLDocumentFileTest = test::ResourceDirTest;

} // namespace

TEST_F(QZMLDocumentFileTest, ParseNamesTheResolvedPathAsSource)
{
    m_dir.write("ui/main.qzui", "Window\n  size: 10 20\n");
    // All three spellings resolve to one path. Nodes add their line to it, so "size" on the second
    // line gets ":2".
    for(const std::string name : {"/ui/main.qzui", "ui/main.qzui", "//ui//main.qzui"}) {
        const QZMLDocumentPtr doc = QZMLDocument::parse(name);
        EXPECT_EQ(doc->source(), "/ui/main.qzui");
        EXPECT_EQ(doc->at("Window")->at("size")->source(), "/ui/main.qzui:2");
    }
}

TEST_F(QZMLDocumentFileTest, EmptyAndMissingFilesFail)
{
    m_dir.write("empty.qzml", "");
    try {
        QZMLDocument::parse("/empty.qzml");
        FAIL();
    } catch(const QZMLException& e) {
        EXPECT_STREQ(e.what(), "QZML error in '/empty.qzml': cannot read from input stream");
    }

    // The resource manager's own error passes through unchanged.
    try {
        QZMLDocument::parse("/missing.qzml");
        FAIL();
    } catch(const QZMLException&) {
        FAIL() << "not a markup error";
    } catch(const stdext::exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("unable to open file '/missing.qzml'")) << e.what();
    }
}

TEST_F(QZMLDocumentFileTest, SaveWritesTheCanonicalFormAndReadsBack)
{
    const QZMLDocumentPtr doc = QZMLDocument::create();
    doc->addChild(QZMLNode::create("name", "\"a b\""));
    doc->addChild(QZMLNode::create("flag", true));
    ASSERT_TRUE(doc->save("settings.qzml"));
    // Saving keeps the name as it was passed, without the leading slash that parsing would add.
    EXPECT_EQ(doc->source(), "settings.qzml");
    EXPECT_EQ(m_dir.read("settings.qzml"), "name: a b\nflag:\n");

    const QZMLDocumentPtr back = QZMLDocument::parse("/settings.qzml");
    EXPECT_EQ(back->valueAt<std::string>("name"), "a b");
    EXPECT_TRUE(back->at("flag")->isUnique());

    // An empty document is one line feed on disk, which reads back as an empty document.
    ASSERT_TRUE(QZMLDocument::create()->save("empty.qzml"));
    EXPECT_EQ(m_dir.read("empty.qzml"), "\n");
    EXPECT_EQ(QZMLDocument::parse("/empty.qzml")->size(), 0);
}

TEST_F(QZMLDocumentFileTest, SaveFailureReturnsFalseAndKeepsTheNewSource)
{
    // A regular file stands where the path needs a directory, so the save cannot succeed.
    m_dir.write("plain.txt", "not a directory");
    const QZMLDocumentPtr doc = QZMLDocument::create();
    doc->setSource("/old.qzml");
    // Whatever the failing save prints is captured and dropped, to keep it out of the test's
    // output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(doc->save("plain.txt/inner.qzml"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(doc->source(), "plain.txt/inner.qzml");
    EXPECT_EQ(m_dir.read("plain.txt"), "not a directory");
}
