/*
 * Pins down how QZML text becomes a tree: node lines, indentation, text blocks, inline lists, and
 * the line numbers in errors. Nearly all samples go through parseText() or parseError() from the
 * helper header, and the resulting tree is read back by tag, by index or with childValues(). Many
 * tests are tables of input and expected result. Expected line numbers count from 1 within each
 * sample, so adding a line to a sample shifts the ones after it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <framework/qzml/qzml.h>

#include "qzmltesthelpers.h"

using qzmltest::parseError;
using qzmltest::parseText;

namespace {

/// The raw values of the children in order, "~" for a null child.
std::vector<std::string> childValues(const QZMLNodePtr& node)
{
    std::vector<std::string> values;
    // Going by index keeps null children in the result, each at its own position.
    for(int i = 0; i < node->size(); ++i)
        values.push_back(node->atIndex(i)->isNull() ? "~" : node->atIndex(i)->rawValue());
    return values;
}

} // namespace

TEST(QZMLParser, ErrorsCarryTextAndLine)
{
    const std::string depth = "invalid indentation depth, are you indenting correctly?";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\n   \n", "at line 2: must indent every 2 spaces"},
        {"a\n // odd comment\n", "at line 2: must indent every 2 spaces"},
        {"\ta: 1\n", "at line 1: indentation with tabs are not allowed"},
        {"a\n  \tb\n", "at line 2: indentation with tabs are not allowed"},
        {"a\n \tb\n", "at line 2: indentation with tabs are not allowed"}, // tabs are checked first
        {"a\n\t\n", "at line 2: indentation with tabs are not allowed"},
        {"a\n    b\n", "at line 2: " + depth},
        {"a\n  b\n      c\n", "at line 3: " + depth},
        {"  a\n", "at line 1: " + depth}, // nothing above it to belong to
        {"// c\n\n  a\n", "at line 3: " + depth},
        {"a: |\n   three\n x\n", "at line 3: must indent every 2 spaces"},
        {"a\n  b: |\n    x\n   y\n", "at line 4: must indent every 2 spaces"},
        {"a: |\n  x\n\ty\n", "at line 3: indentation with tabs are not allowed"},
        {"a: |\n  x\n \t \n", "at line 3: indentation with tabs are not allowed"}, // blank lines too
        {"a\nb: [x\\y]\n", "at line 2: unknown escape sequence"},
        {"b: [x\\]\n", "at line 1: cannot end with escape"},
        {"b: |-\n  [a\\q]\n", "at line 1: unknown escape sequence"},
        {"- [\"\\t\"]\n", "at line 1: unknown escape sequence"},
    };
    for(const auto& [text, expected] : cases)
        EXPECT_EQ(parseError(text, "ui/x.qzui"), "QZML error in 'ui/x.qzui' " + expected) << text;
}

TEST(QZMLParser, ErrorsWithoutSourceHaveNoLine)
{
    // The line is known to the parser but is shown only together with a source.
    EXPECT_EQ(parseError("a\n   b\n", ""), "QZML error: must indent every 2 spaces");
    EXPECT_EQ(parseError("a: [\\]", ""), "QZML error: cannot end with escape");
}

TEST(QZMLParser, StreamAtItsEndCannotBeRead)
{
    std::istringstream in("");
    // A string stream does not notice its end until a read hits it, so the flag is set by hand;
    // without it the empty stream would parse as an empty document.
    in.setstate(std::ios::eofbit);
    try {
        QZMLDocument::parse(in, "/empty.qzml");
        FAIL();
    } catch(const QZMLException& e) {
        EXPECT_STREQ(e.what(), "QZML error in '/empty.qzml': cannot read from input stream");
    }
}

TEST(QZMLParser, DocumentHoldsSourceAndNoTag)
{
    const QZMLDocumentPtr doc = parseText("a: 1", "/m/x.qzml");
    EXPECT_EQ(doc->source(), "/m/x.qzml");
    EXPECT_FALSE(doc->hasTag());
    // A node's source is the document's source, a colon and the line number.
    EXPECT_EQ(doc->at("a")->source(), "/m/x.qzml:1");
    // An empty stream that is still readable is an empty document.
    EXPECT_EQ(parseText("")->size(), 0);
}

TEST(QZMLParser, NodeLineForms)
{
    // The first colon splits tag from value, and blanks around the value are trimmed. A leading
    // dash is looked at before that, so "-1" is an item with value 1 and "- x: y" keeps its colon
    // in the value. A comment is recognised only when it starts the line.
    const QZMLDocumentPtr doc = parseText("plain tag\n"
                                          "empty:\n"
                                          "key:  a: b  \n"
                                          "-1\n"
                                          "- x: y\n"
                                          "-\n"
                                          "gone: ~\n"
                                          "text: 1 // not a comment\n"
                                          "  // a comment\n"
                                          "\n"
                                          ":  v\n");
    struct Expected
    {
        std::string tag, value;
        bool unique, null;
    };
    // The unique flag follows from a colon anywhere in the line, so the untagged item "x: y" has
    // it as well.
    const std::vector<Expected> expected = {
        {"plain tag", "", false, false}, {"empty", "", true, false},
        {"key", "a: b", true, false},    {"", "1", false, false},
        {"", "x: y", true, false},       {"", "", false, false},
        {"gone", "", true, true},        {"text", "1 // not a comment", true, false},
        {"", "v", true, false},
    };
    // Eleven lines give nine nodes, as the comment and the blank line make none. This has to stop
    // the test on a mismatch, because the loop indexes expected by the document's size.
    ASSERT_EQ(doc->size(), static_cast<int>(expected.size()));
    for(int i = 0; i < doc->size(); ++i) {
        SCOPED_TRACE(i);
        const QZMLNodePtr node = doc->atIndex(i);
        EXPECT_EQ(node->tag(), expected[i].tag);
        EXPECT_EQ(node->rawValue(), expected[i].value);
        EXPECT_EQ(node->isUnique(), expected[i].unique);
        EXPECT_EQ(node->isNull(), expected[i].null);
    }
    EXPECT_EQ(doc->atIndex(8)->source(), "test.qzml:11");
}

TEST(QZMLParser, DepthDecidesTheParent)
{
    const QZMLDocumentPtr doc = parseText("a\n"
                                          "  b\n"
                                          "    c\n"
                                          "      d: 1\n"
                                          "  e\n"
                                          "f\n"
                                          "-\n"
                                          "  - 1\n"
                                          "  -\n"
                                          "    - 2\n");
    ASSERT_EQ(doc->size(), 3);
    const QZMLNodePtr a = doc->at("a");
    EXPECT_EQ(a->size(), 2);
    EXPECT_EQ(a->at("b")->at("c")->valueAt<int>("d"), 1);
    EXPECT_TRUE(a->get("e"));
    EXPECT_EQ(doc->at("f")->size(), 0);
    // The dash node has no tag to look up, so it is reached by its position after a and f.
    const QZMLNodePtr list = doc->atIndex(2);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->atIndex(0)->rawValue(), "1");
    EXPECT_EQ(childValues(list->atIndex(1)), std::vector<std::string>{"2"});
}

TEST(QZMLParser, SameTagLinesFollowTheUniquenessRule)
{
    // A line with a colon makes a unique node, one without a plain node. In the last case the
    // unique "a: 3" takes the place of the first a, in front of b.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"a: 1\nb: 2\na: 3\n", {"3", "2"}},
        {"a\na\n", {"", ""}},
        {"a: 1\na\n", {""}},
        {"a\nb\na: 3\n", {"3", ""}},
    };
    for(const auto& [text, values] : cases) {
        const QZMLDocumentPtr doc = parseText(text);
        EXPECT_EQ(childValues(doc), values) << text;
    }
    const QZMLDocumentPtr doc = parseText("a: 1\na\n");
    // The second line is plain in itself; it became unique by replacing the first, yet keeps its
    // own source line and empty value.
    EXPECT_TRUE(doc->atIndex(0)->isUnique());
    EXPECT_EQ(doc->atIndex(0)->source(), "test.qzml:2");
}

TEST(QZMLParser, Blocks)
{
    // Two columns of indentation are removed and further blanks or tabs stay as text. "|" ends the
    // text with exactly one line feed, "|-" with none, and "|+" keeps one for each line, so a and
    // two blank lines give "a\n\n\n". An empty block is therefore "\n" with "|" and empty with
    // "|-". Only line feeds are cut at the end, so a carriage return before them survives.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"t: |\n  a\n  b\n", "a\nb\n"},
        {"t: |-\n  a\n  b\n", "a\nb"},
        {"t: |+\n  a\n  b\n", "a\nb\n\n"}, // the file's last line feed gives one more
        {"t: |+\n  a\n  b", "a\nb\n"},
        {"t: |+\n  a\n\n\nx: 1", "a\n\n\n"},
        {"t: |\n  a\n\n  b\n", "a\n\nb\n"},
        {"t: |\n   x\n", " x\n"},
        {"t: |\n     three\n", "   three\n"},
        {"t: |\n  a\n  \t\n", "a\n\t\n"},
        {"t: |\n\n\n", "\n"},
        {"t: |\nx: 1\n", "\n"},
        {"t: |-\n\n\n", ""},
        {"t: |-\nx: 1\n", ""},
        {"t: |", "\n"},
        {"t: |\n  a: b\n    c\n", "a: b\n  c\n"},
        {"t: |-\n  x\r\n  y\r\n", "x\r\ny\r"},
        {"t:|-\n  \t x", "\t x"},
    };
    for(const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        const QZMLDocumentPtr doc = parseText(text);
        // Stops here on a missing node, since at() below would throw.
        ASSERT_TRUE(doc->get("t"));
        EXPECT_EQ(doc->at("t")->rawValue(), value);
    }
}

TEST(QZMLParser, BlockEndsAtTheNextNodeLineWhichKeepsItsNumber)
{
    const QZMLDocumentPtr doc = parseText("p\n"
                                          "  t: |\n"
                                          "    one\n"
                                          "\n"
                                          "  q: 1\n"
                                          "r: |-\n"
                                          "  two\n"
                                          "s\n");
    const QZMLNodePtr p = doc->at("p");
    // The blank fourth line belongs to the block, but "|" reduces the end to one line feed.
    EXPECT_EQ(p->valueAt<std::string>("t"), "one\n");
    EXPECT_EQ(p->at("t")->source(), "test.qzml:2");
    // The line that ends a block is then handled as a node line itself; it must be neither lost
    // nor counted twice.
    EXPECT_EQ(p->at("q")->source(), "test.qzml:5");
    EXPECT_EQ(doc->valueAt<std::string>("r"), "two");
    EXPECT_EQ(doc->at("s")->source(), "test.qzml:8");
    EXPECT_EQ(doc->size(), 3);
}

TEST(QZMLParser, BlockTextGoesThroughNullAndListChecks)
{
    // The checks see the finished text. With "|-" it is exactly "~" or "[a, b]", so it becomes
    // null or a list; with "|" a line feed follows the bracket, and "[a]" stays plain text.
    const QZMLDocumentPtr doc = parseText("n: |-\n  ~\nl: |-\n  [a, b]\nk: |\n  [a]\n");
    EXPECT_TRUE(doc->atIndex(0)->isNull());
    EXPECT_EQ(childValues(doc->at("l")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(doc->at("k")->rawValue(), "[a]\n");
}

TEST(QZMLParser, InlineLists)
{
    // "[]" has no items, but "[ ]" has one empty item, and a comma at the end adds another. Quotes
    // protect commas and are then removed wherever they stand, while blanks at the ends of an item
    // are trimmed even inside them. Inner brackets are not parsed: "[x]" stays text.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"[]", {}},
        {"[ ]", {""}},
        {"[a,]", {"a", ""}},
        {"[a, b ,c]", {"a", "b", "c"}},
        {R"(["a,b", c])", {"a,b", "c"}},
        {R"([" a " , b])", {"a", "b"}},
        {"[[x], y]", {"[x]", "y"}},
        {R"([a\nb])", {"a\nb"}},
        {R"([a\,b])", {"a,b"}},
        {R"([a\"b])", {"a\"b"}},
        {R"([a\\b])", {"a\\b"}},
        {R"(["a"b"c"])", {"abc"}},
        {R"([",",])", {",", ""}},
    };
    for(const auto& [list, items] : cases) {
        SCOPED_TRACE(list);
        const QZMLDocumentPtr doc = parseText("l: " + list + "\n");
        const QZMLNodePtr node = doc->at("l");
        // The list text is turned into children and does not remain as the node's value.
        EXPECT_FALSE(node->hasValue());
        EXPECT_EQ(childValues(node), items);
        for(const QZMLNodePtr& item : node->children()) {
            EXPECT_FALSE(item->hasTag());
            EXPECT_FALSE(item->isUnique());
            // Items get no source, so an error raised on one of them cannot name a place.
            EXPECT_TRUE(item->source().empty());
        }
    }
}

TEST(QZMLParser, CarriageReturnsOnlyStayInBlocks)
{
    const QZMLDocumentPtr doc = parseText("a: 1\r\nb\r\n  - x\r\nc: |\r\n  l1\r\n  l2\r\n");
    // The int conversion accepts no trailing characters, so this passes only because the carriage
    // return was trimmed from the line.
    EXPECT_EQ(doc->valueAt<int>("a"), 1);
    EXPECT_EQ(childValues(doc->at("b")), std::vector<std::string>{"x"});
    EXPECT_EQ(doc->valueAt<std::string>("c"), "l1\r\nl2\r\n");
}

TEST(QZMLParser, BytesPassThrough)
{
    const std::string bom = "\xEF\xBB\xBF";
    // The zero byte is added as a std::string of length 1, because a literal converted to a string
    // would end at it.
    const QZMLDocumentPtr doc = parseText(bom + "k: v\nname: \xC3\xA9t\xC3\xA9\nz: a" + std::string(1, '\0') + "b\n");
    // The leading bytes are not skipped but become part of the first tag, so a lookup of plain "k"
    // would not find this node.
    EXPECT_EQ(doc->atIndex(0)->tag(), bom + "k");
    EXPECT_EQ(doc->valueAt<std::string>("name"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(doc->at("z")->rawValue(), std::string("a\0b", 3));
}
