/*
 * Checks the text that nodes and documents are written as, and what the parser makes of that text.
 * Fixed cases pin down single lines, nesting, block values and the values that change meaning when
 * read back. After them, a seeded generator builds random trees limited to what the text form can
 * hold, and each one must survive emitting, parsing and emitting again with the same text and the
 * same tree.
 */
#include <gtest/gtest.h>

#include <random>

#include <framework/qzml/qzml.h>

#include "qzmltesthelpers.h"

using qzmltest::expectSameTree;
using qzmltest::parseText;

namespace {

// Sets the raw value and the null flag separately, so a case can have both; the flag then wins and
// "~" is written in place of the value.
QZMLNodePtr node(const std::string& tag, const std::string& value, bool unique, bool null = false)
{
    QZMLNodePtr n = QZMLNode::create(tag, unique);
    n->setValue(value);
    n->setNull(null);
    return n;
}

} // namespace

TEST(QZMLEmitter, NodeLines)
{
    // The mark of a block tells how many line feeds end the value: "|-" none, "|" one and "|+"
    // more than one. Quotes around a whole value are removed and its escapes resolved before the
    // form is chosen, so "a\nb\n" in quotes becomes a "|" block, while 'q' "x is not quoted as a
    // whole and stays as it is.
    const std::vector<std::pair<QZMLNodePtr, std::string>> cases = {
        {node("a", "", false), "a"},
        {node("a", "", true), "a:"},
        {node("a", "1", false), "a: 1"},
        {node("a", "v", false, true), "a: ~"},
        {node("", "v", true, true), "- ~"},
        {node("", "", true), "-"},
        {node("", "x: y", false), "- x: y"},
        {node("a", "\"\"", false), "a: "},
        {node("a", "\"  spaced  \"", true), "a:   spaced  "},
        {node("a", "'q' \"x", true), "a: 'q' \"x"},
        {node("a", "\"x\\ty\"", true), "a: x\ty"},
        {node("t", "a\nb", true), "t: |-\n  a\n  b"},
        {node("t", "\"a\\nb\\n\"", true), "t: |\n  a\n  b"},
        {node("t", "a\nb\n\n", true), "t: |+\n  a\n  b\n  "},
        {node("t", "\n", true), "t: |\n  "},
        {node("t", "\n\n", true), "t: |+\n  \n  "},
        {node("t", "  a\n b", true), "t: |-\n    a\n   b"},
        {node("", "a\n", false), "- |\n  a"},
    };
    for(const auto& [n, expected] : cases)
        EXPECT_EQ(n->emit(), expected) << n->rawValue();
}

TEST(QZMLEmitter, ChildrenFollowOneLevelDeeperNullOnesIncluded)
{
    const QZMLDocumentPtr doc = QZMLDocument::create();
    const QZMLNodePtr list = node("list", "", true);
    const QZMLNodePtr inner = node("", "", false);
    inner->appendValue("1");
    inner->addChild(node("", "", false, true));
    list->addChild(inner);
    list->addChild(node("t", "x\ny", true));
    doc->addChild(list);
    doc->addChild(node("gone", "", true, true));

    const std::string expected = "list:\n"
                                 "  -\n"
                                 "    - 1\n"
                                 "    - ~\n"
                                 "  t: |-\n"
                                 "    x\n"
                                 "    y\n"
                                 "gone: ~\n";
    EXPECT_EQ(doc->emit(), expected);
    // A node on its own writes its line too; the document's tag never shows.
    EXPECT_EQ(list->emit(), expected.substr(0, expected.find("\ngone")));
    // Called directly, the emitter does write the document's own tag line, which emit() on a
    // document leaves out.
    EXPECT_EQ(QZMLEmitter::emitNode(*doc, 0).substr(0, 4), "doc\n");
    EXPECT_EQ(QZMLDocument::create()->emit(), "\n");
}

TEST(QZMLEmitter, ParsedDocumentsComeBackInCanonicalForm)
{
    // Comments and blank lines are lost, the inline list becomes one item per line, and the comma
    // before the closing bracket adds an empty third item.
    const QZMLDocumentPtr doc = parseText("// settings\n"
                                          "window:\n"
                                          "\n"
                                          "    \n"
                                          "  size: 800 600\n"
                                          "  list: [a, \"b c\", ]\n"
                                          "  blank\n"
                                          "quoted: \"  x  \"\n");
    EXPECT_EQ(doc->emit(), "window:\n"
                           "  size: 800 600\n"
                           "  list:\n"
                           "    - a\n"
                           "    - b c\n"
                           "    -\n"
                           "  blank\n"
                           "quoted:   x  \n");
    // Read back, the list items now have sources and the quoted spaces are gone.
    const QZMLDocumentPtr again = parseText(doc->emit());
    EXPECT_EQ(again->at("window")->at("list")->atIndex(1)->source(), "test.qzml:5");
    EXPECT_EQ(again->at("quoted")->rawValue(), "x");
}

TEST(QZMLEmitter, LossyValuesReadBackAsTheirOtherMeaning)
{
    // Each of these values or tags looks like syntax once its quotes are gone or its line is
    // written.
    const QZMLDocumentPtr doc = QZMLDocument::create();
    doc->addChild(node("tilde", "\"~\"", true));
    doc->addChild(node("list", "\"[a]\"", true));
    doc->addChild(node("bar", "\"|\"", true));
    doc->addChild(node("a:b", "", true));
    doc->addChild(node("- x", "", false));
    doc->addChild(node("//c", "", false));
    const QZMLDocumentPtr back = parseText(doc->emit());
    // Six nodes went in, but the line "//c" reads as a comment and disappears.
    ASSERT_EQ(back->size(), 5);
    EXPECT_TRUE(back->atIndex(0)->isNull());
    EXPECT_EQ(back->at("list")->size(), 1);
    // The bar opens a block, and the next line is no deeper, so the block has no text and yields a
    // single line feed.
    EXPECT_EQ(back->at("bar")->rawValue(), "\n");
    // The line is "a:b:", which splits at the first colon into the tag "a" and the value "b:".
    EXPECT_EQ(back->at("a")->rawValue(), "b:");
    EXPECT_FALSE(back->atIndex(4)->hasTag());
    EXPECT_EQ(back->atIndex(4)->rawValue(), "x");
}

TEST(QZMLEmitter, BlockValuesReadBackUnchanged)
{
    for(const std::string value : {"a\nb", "a\nb\n", "a\nb\n\n", "\n", "\n\n\n", "  lead\n\n  x", "x\n \n"}) {
        SCOPED_TRACE(value);
        const QZMLDocumentPtr doc = QZMLDocument::create();
        doc->addChild(node("t", value, true));
        // A following node keeps the block away from the end of the text, where the final line
        // feed would count as part of it.
        doc->addChild(node("after", "", true));
        const QZMLDocumentPtr back = parseText(doc->emit());
        EXPECT_EQ(back->at("t")->rawValue(), value);

        // At the end of the document a "|+" block takes the final line feed as well.
        const QZMLDocumentPtr last = QZMLDocument::create();
        last->addChild(node("t", value, true));
        // Only values ending in two line feeds are written with "|+" here and gain one: "a\nb\n\n"
        // comes back with three. The single "\n" uses "|" and stays the same.
        const bool keepsAll = value.size() >= 2 && value.ends_with("\n\n");
        EXPECT_EQ(parseText(last->emit())->at("t")->rawValue(), keepsAll ? value + "\n" : value);
    }
}

namespace {

// Trees the text form can hold without loss: tags and values that the parser reads as such,
// colons exactly where the emitter writes them, and at most one line feed at a value's end
// (a "|+" block at the end of a file takes the file's last line feed too).
class TreeGenerator
{
public:
    // A seed gives the same tree on each run with the same standard library, so a failing seed can
    // be repeated.
    explicit TreeGenerator(unsigned seed) : m_random(seed) {}

    QZMLDocumentPtr document()
    {
        const QZMLDocumentPtr doc = QZMLDocument::create();
        fill(doc, 0);
        return doc;
    }

private:
    // Both bounds are included, which is why index ranges below end at size minus one.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Returns one character or three to eight. First and last come from the edge set, so a word
    // never starts with a list, quote or block mark and has no outer spaces to lose. Neither set
    // has a colon, which would split the line into tag and value.
    std::string word()
    {
        static const std::string edge = "abcxyz019_";
        static const std::string inner = "abz09 _.#,/\\\"'[]{}|~-";
        std::string text(1, edge[number(0, static_cast<int>(edge.size()) - 1)]);
        const int length = number(0, 6);
        for(int i = 0; i < length; ++i)
            text += inner[number(0, static_cast<int>(inner.size()) - 1)];
        if(length > 0)
            text += edge[number(0, static_cast<int>(edge.size()) - 1)];
        return text;
    }

    std::string value()
    {
        std::string text = word();
        // One value in four gets one to three more lines, each with up to four leading spaces and
        // about one in five without a word.
        if(number(0, 3) == 0) {
            const int lines = number(1, 3);
            for(int i = 0; i < lines; ++i) {
                text += '\n';
                text.append(static_cast<std::size_t>(number(0, 1) ? 0 : number(1, 4)), ' ');
                if(number(0, 4))
                    text += word();
            }
            if(number(0, 1))
                text += "\n";
            // Cuts a run of final line feeds down to one, so that the value needs no "|+" block:
            // "a\n\n" becomes "a\n".
            while(text.ends_with("\n\n"))
                text.pop_back();
        }
        return text;
    }

    // A null node is written without its value, so it gets none.
    std::string valueOrNothing(bool null) { return null || number(0, 2) == 0 ? std::string() : value(); }

    void fill(const QZMLNodePtr& parent, int depth)
    {
        // The upper limit shrinks with depth and is zero at depth 5, so the recursion always ends.
        // The root has at least one child.
        const int count = depth == 0 ? number(1, 6) : number(0, 5 - depth);
        for(int i = 0; i < count; ++i) {
            const bool null = number(0, 5) == 0;
            QZMLNodePtr child;
            switch(number(0, 4)) {
            case 0: // list item
                child = node("", valueOrNothing(null), false, null);
                break;
            case 1: // tag alone, may repeat
                // Just three tags, so that siblings often share one; these nodes are not unique
                // and may stand side by side.
                child = node(std::string(1, "abc"[number(0, 2)]), "", false);
                break;
            default: // unique, with a value, nothing or null
                child = node(word(), valueOrNothing(null), true, null);
                break;
            }
            parent->addChild(child);
            // Lines deeper than a block's node belong to the block.
            if(child->rawValue().find('\n') == std::string::npos)
                fill(child, depth + 1);
        }
    }

    std::mt19937 m_random;
};

} // namespace

TEST(QZMLEmitter, EmitParseEmitOfGeneratedTreesIsStable)
{
    for(unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const QZMLDocumentPtr tree = TreeGenerator(seed).document();
        const std::string text = tree->emit();
        const QZMLDocumentPtr back = parseText(text);
        // Compared as text first; a difference here ends the whole test, with the seed in the
        // trace.
        ASSERT_EQ(back->emit(), text);
        ASSERT_EQ(back->size(), tree->size());
        for(int i = 0; i < tree->size(); ++i)
            expectSameTree(tree->atIndex(i), back->atIndex(i));
        // A fatal assertion inside expectSameTree leaves only that helper, so the loop has to
        // check for failure itself to stop at the first bad seed.
        if(HasFailure())
            break;
    }
}
