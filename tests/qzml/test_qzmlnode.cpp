/*
 * Pins down the behaviour of QZML nodes: creation, child lookup, the rule for children that share
 * a tag, copying, merging, and the conversion of raw text to typed values. Most trees are built by
 * hand with create() and addChild(), so the order of the addChild() calls decides what a tree ends
 * up as; two tests parse theirs from text instead. The tests share no state. Trees are mostly
 * compared through childTags(), which flattens one level of children to a string, and errors by
 * exception type or full message.
 */
#include <gtest/gtest.h>

#include <framework/qzml/qzml.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>

#include "qzmltesthelpers.h"

namespace {

/// Tags of the children in order, null ones marked with a trailing "~".
std::string childTags(const QZMLNodePtr& node)
{
    std::string tags;
    // Walks by index and not over children(), which leaves null nodes out, so the "~" mark would
    // never show.
    for(int i = 0; i < node->size(); ++i) {
        const QZMLNodePtr child = node->atIndex(i);
        // Tag and value are joined without a separator: tag "a" with value "3" reads "a3", and an
        // untagged node shows its value alone.
        tags += (i ? " " : "") + child->tag() + child->rawValue() + (child->isNull() ? "~" : "");
    }
    return tags;
}

QZMLNodePtr nullNode(const std::string& tag)
{
    // A node made from a tag alone is not unique, so callers that need a unique null node must set
    // that flag themselves.
    QZMLNodePtr node = QZMLNode::create(tag);
    node->setNull(true);
    return node;
}

} // namespace

TEST(QZMLNode, CreateFormsSetTheirFields)
{
    const QZMLNodePtr plain = QZMLNode::create();
    // The returned pointer is the only owner; create() leaves no extra reference behind.
    EXPECT_EQ(plain->useCount(), 1);
    EXPECT_FALSE(plain->hasTag());
    EXPECT_FALSE(plain->isUnique());
    EXPECT_FALSE(plain->hasValue());

    // A string literal converts to bool more readily than to std::string, so checking rawValue()
    // also proves that "10" was taken as a value and not as the unique flag. Giving a value makes
    // the node unique, which many tests below rely on.
    const QZMLNodePtr valued = QZMLNode::create("width", "10");
    EXPECT_EQ(valued->tag(), "width");
    EXPECT_EQ(valued->rawValue(), "10");
    EXPECT_TRUE(valued->isUnique());

    EXPECT_TRUE(QZMLNode::create("a", true)->isUnique());
    // Only a document made by create() carries this tag; the parser tests expect a parsed one to
    // have none.
    EXPECT_EQ(QZMLDocument::create()->tag(), "doc");
    EXPECT_TRUE(QZMLDocument::create()->source().empty());
}

TEST(QZMLNode, NullChildrenCountOnlyForIndexLookups)
{
    const QZMLNodePtr parent = QZMLNode::create("p");
    parent->addChild(nullNode("a"));
    // The one child so far is null, so size() counts it while hasChildren() does not.
    EXPECT_FALSE(parent->hasChildren());
    EXPECT_EQ(parent->size(), 1);

    parent->addChild(QZMLNode::create("b"));
    parent->addChild(QZMLNode::create("c"));
    EXPECT_TRUE(parent->hasChildren());
    EXPECT_EQ(parent->size(), 3);
    // The children now stand as null a, b, c. Index lookups see all three, while children() and
    // lookups by tag skip the null one, so front() is b although b has index 1.
    EXPECT_EQ(parent->children().size(), 2u);
    EXPECT_EQ(parent->children().front()->tag(), "b");
    // get() reports a missing child with an empty pointer, at() with an exception.
    EXPECT_FALSE(parent->get("a"));
    EXPECT_THROW(parent->at("a"), QZMLException);
    EXPECT_TRUE(parent->atIndex(0)->isNull());
    EXPECT_EQ(parent->getIndex(2)->tag(), "c");
    EXPECT_EQ(parent->at("c"), parent->getIndex(2));

    // These are the indexes just outside the valid range 0 to 2. getIndex() and atIndex() differ
    // in the same way as get() and at().
    for(int index : {-1, 3}) {
        EXPECT_FALSE(parent->getIndex(index));
        EXPECT_THROW(parent->atIndex(index), QZMLException);
    }
}

TEST(QZMLNode, LookupErrorsNameTheNodeSource)
{
    const QZMLNodePtr node = QZMLNode::create("p");
    node->setSource("ui.qzui:4");
    try {
        node->at("Missing");
        // Reached only if at() returns; without it the test would pass with the message never
        // checked.
        FAIL();
    } catch(const QZMLException& e) {
        EXPECT_STREQ(e.what(), "QZML error in 'ui.qzui:4': child node with tag 'Missing' not found");
    }
    // An empty source drops the whole "in '...'" part instead of leaving empty quotes in the
    // message.
    node->setSource("");
    try {
        node->atIndex(-1);
        FAIL();
    } catch(const QZMLException& e) {
        EXPECT_STREQ(e.what(), "QZML error: child node with index '-1' not found");
    }
}

TEST(QZMLNode, DocumentErrorsShowTheLineOnlyWithASource)
{
    const QZMLDocumentPtr doc = QZMLDocument::create();
    EXPECT_STREQ(QZMLException(doc, "oops", 3).what(), "QZML error: oops");
    doc->setSource("a.qzml");
    EXPECT_STREQ(QZMLException(doc, "oops", 3).what(), "QZML error in 'a.qzml' at line 3: oops");
    // A negative line means that there is none to show.
    EXPECT_STREQ(QZMLException(doc, "oops", -1).what(), "QZML error in 'a.qzml': oops");
    // A null document pointer is accepted and gives the same text as a document without a source.
    EXPECT_STREQ(QZMLException(QZMLDocumentPtr(), "oops", 3).what(), "QZML error: oops");
    // Still an engine exception for every caller that catches those.
    EXPECT_THROW(throw QZMLException(doc, "oops", 1), stdext::exception);
}

TEST(QZMLNode, AddChildUniquenessRule)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, bool>> added; // tag, unique; the value is the order added
        // In the form of childTags(): "a3 b2" means that the third node added stands where the
        // first one was, before the second.
        std::string expected;
    };
    // The rule applies as soon as either the old or the new child of a tag is unique. In the case
    // with four nodes, a1, b2 and a3 are plain and all stay; then the unique a4 takes the place of
    // a1 and a3 is dropped, which leaves "a4 b2".
    const std::vector<Case> cases = {
        {"unique replaces in place", {{"a", false}, {"b", false}, {"a", true}}, "a3 b2"},
        {"unique old child is replaced by a plain one", {{"a", true}, {"b", false}, {"a", false}}, "a3 b2"},
        {"two plain children stay", {{"a", false}, {"a", false}}, "a1 a2"},
        {"untagged is always appended", {{"", true}, {"", true}}, "1 2"},
        {"first of several is replaced, the rest removed",
         {{"a", false}, {"b", false}, {"a", false}, {"a", true}},
         "a4 b2"},
        {"other tags untouched", {{"a", true}, {"b", true}, {"c", true}}, "a1 b2 c3"},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QZMLNodePtr parent = QZMLNode::create();
        int order = 0;
        for(const auto& [tag, unique] : c.added) {
            const QZMLNodePtr child = QZMLNode::create(tag, unique);
            // The number is set afterwards because create() with a tag and a value would make
            // every child unique and defeat the table's flag.
            child->setValue(std::to_string(++order));
            parent->addChild(child);
        }
        EXPECT_EQ(childTags(parent), c.expected);
    }
}

TEST(QZMLNode, AddChildReplacingMakesTheNewChildUnique)
{
    const QZMLNodePtr parent = QZMLNode::create();
    parent->addChild(QZMLNode::create("a", true));
    const QZMLNodePtr plain = QZMLNode::create("a");
    parent->addChild(plain);
    // Uniqueness passes on to the replacement; otherwise a third "a" that is plain would be
    // appended beside it.
    EXPECT_TRUE(plain->isUnique());
    EXPECT_EQ(parent->size(), 1);
    EXPECT_EQ(parent->getIndex(0), plain);
}

TEST(QZMLNode, NullChildrenTakePartInTheUniquenessRule)
{
    const QZMLNodePtr parent = QZMLNode::create();
    const QZMLNodePtr hidden = nullNode("a");
    // nullNode() gives a plain node, so the flag is set here to make both sides unique.
    hidden->setUnique(true);
    parent->addChild(hidden);
    parent->addChild(QZMLNode::create("a", "1"));
    EXPECT_EQ(childTags(parent), "a1");

    // A unique child also removes null children of its tag.
    parent->addChild(nullNode("b"));
    // Neither b is unique, so the null and the plain one stand side by side until the valued, and
    // so unique, b takes the first place and removes the second.
    parent->addChild(QZMLNode::create("b"));
    EXPECT_EQ(childTags(parent), "a1 b~ b");
    parent->addChild(QZMLNode::create("b", "2"));
    EXPECT_EQ(childTags(parent), "a1 b2");
}

TEST(QZMLNode, AddChildCombinesChildrenOfTwoUniqueNodes)
{
    const QZMLNodePtr parent = QZMLNode::create();
    const QZMLNodePtr oldChild = QZMLNode::create("a", "old");
    oldChild->setSource("old:1");
    oldChild->addChild(QZMLNode::create("x", "1"));
    oldChild->addChild(QZMLNode::create("y", "2"));
    parent->addChild(QZMLNode::create("before"));
    parent->addChild(oldChild);

    // Unique but without a value, so that the value seen afterwards can only come from the old
    // child.
    const QZMLNodePtr newChild = QZMLNode::create("a", true);
    newChild->setSource("new:1");
    newChild->addChild(QZMLNode::create("z", "3"));
    newChild->addChild(QZMLNode::create("x", "4"));
    parent->addChild(newChild);

    EXPECT_EQ(childTags(parent), "before aold");
    const QZMLNodePtr a = parent->getIndex(1);
    EXPECT_EQ(a, newChild);
    EXPECT_EQ(a->source(), "new:1");
    // The value is taken over from the old child, while the source stays that of the new one.
    EXPECT_EQ(a->rawValue(), "old");
    EXPECT_TRUE(a->isUnique());
    // The result reads as if the new children were added to the old list x1 y2: z3 goes to the
    // end, and x4 replaces x1 in place because both are unique.
    EXPECT_EQ(childTags(a), "x4 y2 z3");
    // The old child's own children are untouched: the new one holds clones.
    EXPECT_EQ(childTags(oldChild), "x1 y2");
}

TEST(QZMLNode, AddChildKeepsOnlyNewChildrenWhenTheOldHasNone)
{
    const QZMLNodePtr parent = QZMLNode::create();
    parent->addChild(QZMLNode::create("a", "old"));
    const QZMLNodePtr newChild = QZMLNode::create("a", "new");
    newChild->addChild(QZMLNode::create("x", "1"));
    parent->addChild(newChild);
    // Both nodes are unique, but the old one has no children to combine, so the new child takes
    // its place with its own value and children.
    EXPECT_EQ(parent->getIndex(0)->rawValue(), "new");
    EXPECT_EQ(childTags(parent->getIndex(0)), "x1");
}

TEST(QZMLNode, RemoveAndReplaceGoByIdentity)
{
    const QZMLNodePtr parent = QZMLNode::create();
    const QZMLNodePtr a = QZMLNode::create("a");
    parent->addChild(a);
    parent->addChild(QZMLNode::create("b"));

    // A different node with an equal tag is no match: both calls return false and the list stays
    // as it was.
    EXPECT_FALSE(parent->removeChild(QZMLNode::create("a")));
    EXPECT_FALSE(parent->replaceChild(QZMLNode::create("a"), QZMLNode::create("c")));
    EXPECT_EQ(childTags(parent), "a b");

    const QZMLNodePtr b2 = QZMLNode::create("b", true);
    EXPECT_TRUE(parent->replaceChild(a, b2)); // no uniqueness check
    EXPECT_EQ(childTags(parent), "b b");
    // Two children are tagged "b" now; only the very node passed in goes, and the plain one
    // remains.
    EXPECT_TRUE(parent->removeChild(b2));
    EXPECT_EQ(childTags(parent), "b");
    // Just the local pointer is left, which shows that replaceChild() released the parent's
    // reference.
    EXPECT_EQ(a->useCount(), 1);

    // Adds an untagged, non-unique child that holds only the value, so further values would pile
    // up instead of replacing each other.
    parent->appendValue("v");
    EXPECT_EQ(childTags(parent), "b v");
    EXPECT_FALSE(parent->getIndex(1)->isUnique());
    parent->clear();
    EXPECT_EQ(parent->size(), 0);
}

TEST(QZMLNode, CloneIsADeepPlainCopy)
{
    const QZMLDocumentPtr doc = qzmltest::parseText("a: 1\nb\n  c: ~\n  - x\n");
    const QZMLNodePtr copy = doc->clone();
    // Cloning through the document still yields a plain node, so the cast gives null.
    EXPECT_FALSE(dynamic_cast<QZMLDocument*>(copy.get()));
    qzmltest::expectSameTree(doc, copy);
    // The null c has index 0, so "- x" from the fourth line is at index 1, and its source is
    // copied too.
    EXPECT_EQ(copy->at("b")->getIndex(1)->source(), "test.qzml:4");
    EXPECT_NE(copy->at("b"), doc->at("b"));

    // Emptying the copy must not reach the original, whose b keeps both children, the null c
    // included.
    copy->at("b")->clear();
    EXPECT_EQ(doc->at("b")->size(), 2);
}

TEST(QZMLNode, CopyTakesEverythingAndReplacesChildren)
{
    const QZMLNodePtr from = QZMLNode::create("from", "v");
    from->setNull(true);
    from->setSource("f:1");
    from->addChild(QZMLNode::create("x", "1"));
    const QZMLNodePtr to = QZMLNode::create("to");
    to->addChild(QZMLNode::create("old"));

    to->copy(from);
    EXPECT_EQ(to->tag(), "from");
    EXPECT_EQ(to->rawValue(), "v");
    EXPECT_TRUE(to->isUnique());
    EXPECT_TRUE(to->isNull());
    EXPECT_EQ(to->source(), "f:1");
    EXPECT_EQ(childTags(to), "x1");
    // The pointers differ, so the child was cloned and is not shared between the two parents.
    EXPECT_NE(to->getIndex(0), from->getIndex(0));

    to->copy(to); // a copy of itself keeps it as it is
    EXPECT_EQ(childTags(to), "x1");
}

TEST(QZMLNode, MergeTakesTagAndSourceButKeepsValueAndFlags)
{
    const QZMLNodePtr into = QZMLNode::create("into", "mine");
    into->setSource("i:1");
    into->addChild(QZMLNode::create("x", "1"));
    into->addChild(QZMLNode::create("y"));
    const QZMLNodePtr other = QZMLNode::create("other");
    other->setSource("o:9");
    other->addChild(QZMLNode::create("x", "2"));
    other->addChild(QZMLNode::create("y"));

    into->merge(other);
    EXPECT_EQ(into->tag(), "other");
    EXPECT_EQ(into->source(), "o:9");
    EXPECT_EQ(into->rawValue(), "mine");
    EXPECT_TRUE(into->isUnique());
    // x is unique on both sides, so the incoming 2 replaces 1 in place; y is plain on both sides,
    // so both are kept.
    EXPECT_EQ(childTags(into), "x2 y y");

    into->merge(into); // merging with itself must not walk a list it is growing
    // The two plain y children are added once more and make four, while the unique x only replaces
    // itself.
    EXPECT_EQ(childTags(into), "x2 y y y y");
}

TEST(QZMLNode, ValueAsInt)
{
    // Empty text and a lone minus read as 0, leading zeros are ignored, and the last entry is the
    // largest value a 32-bit int holds.
    const std::vector<std::pair<std::string, int>> good = {
        {"", 0}, {"-", 0}, {"007", 7}, {"-12", -12}, {"2147483647", 2147483647}};
    for(const auto& [text, expected] : good)
        EXPECT_EQ(QZMLNode::create("n", text)->value<int>(), expected) << text;
    // The whole text has to fit; blanks are not trimmed and "1-" does not yield the 1 in front.
    for(const std::string text : {"+1", " 1", "1 ", "1.5", "0x10", "--1", "1-", "a"})
        EXPECT_THROW(QZMLNode::create("n", text)->value<int>(), QZMLException) << text;
}

TEST(QZMLNode, ValueAsFloat)
{
    const std::vector<std::pair<std::string, float>> good = {
        {"", 0.0f}, {"-", 0.0f}, {"-.5", -0.5f}, {"1.25", 1.25f}, {"3", 3.0f}};
    for(const auto& [text, expected] : good)
        EXPECT_FLOAT_EQ(QZMLNode::create("n", text)->value<float>(), expected) << text;
    // A point without a digit before it is accepted after a minus, as in "-.5" above, but not at
    // the start; a point at the end and exponents fail as well.
    for(const std::string text : {".5", "5.", "1.2.3", "1e3", "+1", " 1", "1-"})
        EXPECT_THROW(QZMLNode::create("n", text)->value<float>(), QZMLException) << text;
}

TEST(QZMLNode, ValueAsBool)
{
    EXPECT_TRUE(QZMLNode::create("n", "true")->value<bool>());
    EXPECT_FALSE(QZMLNode::create("n", "false")->value<bool>());
    // The match is exact, case and blanks included. Empty text throws here, although it reads as 0
    // for numbers.
    for(const std::string text : {"True", "1", "0", "", "true ", "yes"})
        EXPECT_THROW(QZMLNode::create("n", text)->value<bool>(), QZMLException) << text;
}

TEST(QZMLNode, ValueAsText)
{
    // Only double quotes at both ends are stripped, and escapes are replaced only within such
    // text: a\nb without quotes keeps its backslash. A lone quote counts as both ends and gives
    // empty text, and an unknown escape such as \x stays as written.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("a b")", "a b"},
        {R"(")", ""},
        {R"("")", ""},
        {R"('a b')", "'a b'"},
        {R"("abc)", R"("abc)"},
        {R"(abc")", R"(abc")"},
        {R"(a\nb)", R"(a\nb)"},
        {R"("a\nb")", "a\nb"},
        {R"("\\n")", "\n"},
        {R"("a\"b")", "a\"b"},
        {R"("\t\'\\")", "\t'\\"},
        {R"("\x")", R"(\x)"},
    };
    for(const auto& [raw, expected] : cases)
        EXPECT_EQ(QZMLNode::create("n", raw)->value<std::string>(), expected) << raw;
}

TEST(QZMLNode, ValueAsGeometryAndColor)
{
    EXPECT_EQ(QZMLNode::create("n", "10 20")->value<Size>(), Size(10, 20));
    EXPECT_EQ(QZMLNode::create("n", "-3 4")->value<Point>(), Point(-3, 4));
    EXPECT_EQ(QZMLNode::create("n", "1.5 -2")->value<PointF>(), PointF(1.5f, -2.0f));
    const Rect rect = QZMLNode::create("n", "0 0 10 10")->value<Rect>();
    EXPECT_EQ(rect.left(), 0);
    EXPECT_EQ(rect.top(), 0);
    // The edges are inclusive: left 0 with width 10 ends at 0 + 10 - 1 = 9.
    EXPECT_EQ(rect.right(), 9);
    EXPECT_EQ(rect.bottom(), 9);

    const Color red = QZMLNode::create("n", "#ff000080")->value<Color>();
    EXPECT_EQ(red.r(), 255);
    // The last two hex digits are the alpha: 80 in hex is 128.
    EXPECT_EQ(red.a(), 128);
    EXPECT_EQ(QZMLNode::create("n", "darkGreen")->value<Color>().g(), 128);

    // Exactly two numbers with one blank between them are needed, so even a blank at the end
    // throws.
    for(const std::string text : {"10", "10 20 30", "10 20 ", ""})
        EXPECT_THROW(QZMLNode::create("n", text)->value<Size>(), QZMLException) << text;
    EXPECT_THROW(QZMLNode::create("n", "0 0 10")->value<Rect>(), QZMLException);
    EXPECT_THROW(QZMLNode::create("n", "Red")->value<Color>(), QZMLException);
    EXPECT_THROW(QZMLNode::create("n", "#ff000")->value<Color>(), QZMLException);
}

TEST(QZMLNode, CastErrorsNameValueTypeAndSource)
{
    // value<T>() needs its type at compile time, so each row carries a lambda that does the read.
    // Aliases such as Point appear in the message as the template behind them. The "%s" row checks
    // that raw text reaches the message unchanged and is not taken as a format.
    const std::vector<std::tuple<std::string, std::function<void(const QZMLNodePtr&)>, std::string>> cases = {
        {"x", [](const QZMLNodePtr& n) { n->value<int>(); }, "int"},
        {"x", [](const QZMLNodePtr& n) { n->value<float>(); }, "float"},
        {"x", [](const QZMLNodePtr& n) { n->value<bool>(); }, "bool"},
        {"x", [](const QZMLNodePtr& n) { n->value<Point>(); }, "TPoint<int>"},
        {"x", [](const QZMLNodePtr& n) { n->value<PointF>(); }, "TPoint<float>"},
        {"x", [](const QZMLNodePtr& n) { n->value<Size>(); }, "TSize<int>"},
        {"x", [](const QZMLNodePtr& n) { n->value<Rect>(); }, "TRect<int>"},
        {"%s", [](const QZMLNodePtr& n) { n->value<Color>(); }, "Color"},
    };
    for(const auto& [raw, read, typeName] : cases) {
        const QZMLNodePtr node = QZMLNode::create("n", raw);
        node->setSource("s.qzml:2");
        try {
            read(node);
            // Unlike FAIL(), this does not leave the test, so the remaining types are still
            // checked.
            ADD_FAILURE() << typeName;
        } catch(const QZMLException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "QZML error in 's.qzml:2': failed to cast node value '" + raw + "' to type '" + typeName + "'");
        }
    }
}

TEST(QZMLNode, ValueAtWithAndWithoutDefault)
{
    const QZMLDocumentPtr doc = qzmltest::parseText("width: 12\ntitle: \"a b\"\ngone: ~\nbad: x\n");
    EXPECT_EQ(doc->valueAt<std::string>("title"), "a b");
    EXPECT_EQ(doc->valueAt<int>("width", 5), 12);
    EXPECT_EQ(doc->valueAt<int>("height", 5), 5);
    // A null child counts as missing, so the default applies.
    EXPECT_EQ(doc->valueAt<int>("gone", 5), 5);
    EXPECT_EQ(doc->valueAt<std::string>("none", "dflt"), "dflt");
    EXPECT_TRUE(doc->valueAt<bool>("none", true));
    // The default covers missing children only; a value that is there but does not convert still
    // throws.
    EXPECT_THROW(doc->valueAt<int>("bad", 5), QZMLException);
    try {
        doc->valueAt<std::string>("gone");
        FAIL();
    } catch(const QZMLException& e) {
        // The lookup fails on the document, so the message names its source, which has no line
        // number.
        EXPECT_STREQ(e.what(), "QZML error in 'test.qzml': child node with tag 'gone' not found");
    }
}
