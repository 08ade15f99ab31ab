/*
 * Checks reading and writing of trees stored as marked bytes: 0xFE starts a node, 0xFF ends it and
 * 0xFD makes the next byte plain data. BinaryTree reads a node from a shared FileStream when its
 * data or children are first asked for, joining the data found around the children into one run.
 * OutputBinaryTree writes the same form and escapes the marker values. The reading tests build
 * their input by hand, and the last test writes a tree to a file and reads it back.
 */
#include <framework/core/binarytree.h>
#include <framework/core/filestream.h>
#include <framework/core/outputbinarytree.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>

#include <tests/support/tempdir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <tests/support/bytes.h>

using testing::ElementsAre;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

using test::bytes;

// A root of type 0 with data 00 AA BB and one child whose data is 01 FE.
const std::string kExample = bytes({0xFE, 0x00, 0xAA, 0xFE, 0x01, 0xFD, 0xFE, 0xFF, 0xBB, 0xFF});

// The name "tree" appears in the stream's error text, which the tests of broken trees compare in
// full.
FileStreamPtr memoryStream(const std::string& content)
{
    return FileStreamPtr(new FileStream("tree", content));
}

// The data of a node that holds exactly the given (unescaped, marker-free) bytes.
BinaryTreePtr nodeWithData(const std::string& data)
{
    return memoryStream(bytes({0xFE}) + data + bytes({0xFF}))->getBinaryTree();
}

// Everything an OutputBinaryTree writes, collected in memory.
class WrittenTree
{
public:
    // Creating the tree already writes the root's start and type, FE 00, so a test that adds one
    // value finds it from the third byte on.
    WrittenTree() : m_stream(new FileStream("out", std::string())), m_tree(new OutputBinaryTree(m_stream)) {}

    OutputBinaryTree& tree() { return *m_tree; }
    // Reads the whole stream from its start and thereby leaves the position at the end again, so a
    // test may look at the bytes and go on writing.
    std::string bytes()
    {
        std::string out(m_stream->size(), '\0');
        m_stream->seek(0);
        m_stream->read(out.data(), 1, static_cast<uint32>(out.size()));
        return out;
    }

private:
    // Members are initialised in the order of declaration, and the tree is built on the stream, so
    // the stream must stay first.
    FileStreamPtr m_stream;
    OutputBinaryTreePtr m_tree;
};

// The type of a node is not kept apart: it is the first byte that getU8 returns. The 0xBB after
// the child follows 0xAA directly, and the child's escaped 0xFE comes back without its 0xFD.
void expectExample(const FileStreamPtr& stream)
{
    BinaryTreePtr root = stream->getBinaryTree();
    EXPECT_EQ(root->getU8(), 0x00);
    EXPECT_EQ(root->getU8(), 0xAA);
    EXPECT_EQ(root->getU8(), 0xBB);
    EXPECT_THAT([&] { root->getU8(); }, ThrowsMessage<stdext::exception>(StrEq("BinaryTree: getU8 failed")));

    BinaryTreeVec children = root->getChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->getU8(), 0x01);
    EXPECT_EQ(children[0]->getU8(), 0xFE);
    EXPECT_TRUE(children[0]->getChildren().empty());
}

TEST(BinaryTreeTest, ReadsTheExampleFromMemory)
{
    expectExample(memoryStream(kExample));
}

TEST(BinaryTreeTest, ReadsTheExampleFromAFile)
{
    test::TempDir dir;
    dir.write("tree.bin", kExample);
    ResourceManager resources;
    resources.init(nullptr);
    ASSERT_TRUE(resources.addSearchPath(dir.dir()));
    expectExample(resources.openFile("/tree.bin"));
    resources.terminate();
}

TEST(BinaryTreeTest, EscapedMarkersInANodesOwnDataBeforeItsFirstChild)
{
    // The root's data is 00 FE FD FF before the child and 22 after it. Listing the children before
    // or after reading must give the same bytes, so the scan for children has to understand
    // escapes as well.
    const std::string tree = bytes({0xFE, 0x00, 0xFD, 0xFE, 0xFD, 0xFD, 0xFD, 0xFF, 0xFE, 0x01, 0xFF, 0x22, 0xFF});
    for(const bool childrenFirst : {false, true}) {
        SCOPED_TRACE(childrenFirst);
        BinaryTreePtr root = memoryStream(tree)->getBinaryTree();
        BinaryTreeVec children;
        if(childrenFirst)
            children = root->getChildren();
        for(const int expected : {0x00, 0xFE, 0xFD, 0xFF, 0x22})
            EXPECT_EQ(root->getU8(), expected);
        if(!childrenFirst)
            children = root->getChildren();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0]->getU8(), 0x01);
        EXPECT_FALSE(children[0]->canRead());
    }
}

TEST(BinaryTreeTest, ChildrenAreListedWithoutLoadingTheParent)
{
    // Data before, between and after the children; the walk leaves the parent's reads alone.
    BinaryTreePtr root =
        memoryStream(bytes({0xFE, 0x00, 0x11, 0xFE, 0x01, 0xFF, 0x22, 0xFE, 0x02, 0xFE, 0x03, 0xFF, 0xFF, 0x33, 0xFF}))
            ->getBinaryTree();
    EXPECT_EQ(root->getU8(), 0x00);
    BinaryTreeVec children = root->getChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(root->getU8(), 0x11);
    // The two bytes 22 and 33 lie on either side of the second child, yet they are read as one
    // little-endian number.
    EXPECT_EQ(root->getU16(), 0x3322);
    // The children are read last one first: each keeps its own start in the stream and does not
    // depend on where the other left off.
    EXPECT_EQ(children[1]->getU8(), 0x02);
    EXPECT_EQ(children[1]->getChildren().size(), 1u);
    EXPECT_EQ(children[0]->getU8(), 0x01);
}

TEST(BinaryTreeTest, TypedReadsAndSeeks)
{
    BinaryTreePtr node =
        nodeWithData(bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
    // Values are little-endian: the three reads take 2, 4 and 8 of the 15 bytes and leave one, too
    // few for any of the reads that fail next.
    EXPECT_EQ(node->getU16(), 0x0201);
    EXPECT_EQ(node->getU32(), 0x06050403u);
    EXPECT_EQ(node->getU64(), 0x0E0D0C0B0A090807ULL);
    EXPECT_THAT([&] { node->getU16(); }, ThrowsMessage<stdext::exception>(StrEq("BinaryTree: getU16 failed")));
    EXPECT_THAT([&] { node->getU32(); }, ThrowsMessage<stdext::exception>(StrEq("BinaryTree: getU32 failed")));
    EXPECT_THAT([&] { node->getU64(); }, ThrowsMessage<stdext::exception>(StrEq("BinaryTree: getU64 failed")));
    EXPECT_EQ(node->getU8(), 0x0F); // failed reads left the position alone

    node->seek(1);
    const Point point = node->getPoint();
    EXPECT_EQ(point, Point(0x02, 0x03));
    // Position 15, just past the last byte, is a valid place to seek to, though nothing can be
    // read there; 16 is refused.
    node->seek(15);
    EXPECT_THROW(node->getU8(), stdext::exception);
    EXPECT_THAT([&] { node->seek(16); }, ThrowsMessage<stdext::exception>(StrEq("BinaryTree: seek failed")));
    node->seek(14);
    // From 14, skipping 2 would reach 16. The failed skip must leave the position at 14 for the
    // next check.
    EXPECT_THAT([&] { node->skip(2); }, ThrowsMessage<stdext::exception>(StrEq("BinaryTree: seek failed")));
    EXPECT_THAT([&] { node->getPoint(); }, ThrowsMessage<stdext::exception>(StrEq("BinaryTree: getU8 failed")));
    // The failed getPoint found its first byte at 14 but no second one. It must have put the
    // position back, because from 15 this skip would reach 16 and throw.
    node->skip(1);
    EXPECT_THROW(node->getU8(), stdext::exception);
}

TEST(BinaryTreeTest, Strings)
{
    const std::string failure = "BinaryTree: getString failed: string length exceeded buffer size.";
    // Without an argument the length comes from a two-byte prefix; with one, the bytes are taken
    // as they are and no prefix is read.
    EXPECT_EQ(nodeWithData(bytes({0x03, 0x00, 'a', 'b', 'c'}))->getString(), "abc");
    EXPECT_EQ(nodeWithData("abcd")->getString(3), "abc");

    BinaryTreePtr cut = nodeWithData(bytes({0x05, 0x00, 'a', 'b'}));
    EXPECT_THAT([&] { cut->getString(); }, ThrowsMessage<stdext::exception>(StrEq(failure)));
    // The failure is found after the prefix was read, so the position has to go back to before it.
    // Reading the prefix here then leaves two bytes, too few for the next call.
    EXPECT_EQ(cut->getU16(), 5); // position unchanged
    EXPECT_THAT([&] { cut->getString(3); }, ThrowsMessage<stdext::exception>(StrEq(failure)));
}

TEST(BinaryTreeTest, EmptyNode)
{
    BinaryTreePtr node = memoryStream(bytes({0xFE, 0xFF}))->getBinaryTree();
    EXPECT_TRUE(node->getChildren().empty());
    EXPECT_THROW(node->getU8(), stdext::exception);
    // In a node without data, 0 is both the start and the end, and seeking there must not throw.
    node->seek(0);
}

TEST(BinaryTreeTest, BrokenTreesFailWithTheStreamsError)
{
    struct Case
    {
        const char* what;
        std::string content;
    };
    // In the last case the 0xFF follows an escape and is therefore data, so the node has no end.
    // In the nested case a single end marker closes only the innermost of three nodes.
    const Case cases[] = {
        {"no end", bytes({0xFE, 0x00, 0x01})},
        {"escape at the end", bytes({0xFE, 0x00, 0xFD})},
        {"child without end", bytes({0xFE, 0x00, 0xFE, 0x01, 0x02})},
        {"nested child without end", bytes({0xFE, 0xFE, 0xFE, 0xFF})},
        {"escaped end marker only", bytes({0xFE, 0xFD, 0xFF})},
    };
    const auto readFails = ThrowsMessage<stdext::exception>(StrEq("in file 'tree': read failed"));
    for(const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Getting the tree does not fail even for broken content; the error comes with the first
        // access that loads the node.
        BinaryTreePtr root = memoryStream(c.content)->getBinaryTree();
        EXPECT_THAT([&] { root->getU8(); }, readFails);
        // The failed load kept nothing: the node is read again and fails as before, rather than
        // offering part of its data or none.
        EXPECT_THAT([&] { root->getU8(); }, readFails);
        EXPECT_THAT([&] { root->getChildren(); }, readFails);
    }
}

TEST(BinaryTreeTest, LongNodesReadWholeAndLeaveTheStreamAtTheirEnd)
{
    // Escapes fall on every offset, so some straddle the blocks the stream is read in.
    std::string data, escaped;
    for(int i = 0; i < 20000; ++i) {
        // Every seventh byte is one of the three marker values, FD, FE or FF by i % 3. The others
        // run through the byte range and hit those values too, so the test for escaping looks at
        // the byte and not at i.
        const auto byte = static_cast<char>(i % 7 == 0 ? 0xFD + i % 3 : i);
        data += byte;
        if(static_cast<uint8_t>(byte) >= 0xFD)
            escaped += '\xFD';
        escaped += byte;
    }
    const std::string child = bytes({0xFE}) + escaped + bytes({0xFF});
    // The root holds the data twice, before and after a child with the same data. The 0x42 lies
    // outside the tree and must stay unread.
    const std::string content = bytes({0xFE}) + escaped + child + escaped + bytes({0xFF, 0x42});
    const FileStreamPtr stream = memoryStream(content);
    BinaryTreePtr root = stream->getBinaryTree();

    EXPECT_EQ(root->getString(static_cast<uint32>(data.size())), data);
    EXPECT_EQ(root->getString(static_cast<uint32>(data.size())), data);
    EXPECT_FALSE(root->canRead());
    EXPECT_EQ(root->getChildCount(), 1u);
    // One less than the size is the place just after the root's end marker, where a caller can go
    // on with whatever follows the tree.
    EXPECT_EQ(stream->tell(), content.size() - 1);

    BinaryTreeVec children = root->getChildren();
    EXPECT_EQ(stream->tell(), content.size() - 1);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->getString(static_cast<uint32>(data.size())), data);
    // Loading the child moves the shared stream to just after the child's end: one byte for the
    // root's start, the data before the child, then the child.
    EXPECT_EQ(stream->tell(), 1 + escaped.size() + child.size());
}

TEST(BinaryTreeTest, ChildrenAreVisitedInOneWalk)
{
    // Data around the children; the second child has one of its own, which its visit lists.
    BinaryTreePtr root = memoryStream(bytes({0xFE, 0x00, 0x11, 0xFE, 0x01, 0xFD, 0xFF, 0xFF, 0x22, 0xFE,
                                             0x02, 0xFE, 0x03, 0xFF, 0x04, 0xFF, 0xFE, 0xFF, 0x33, 0xFF}))
                             ->getBinaryTree();
    EXPECT_EQ(root->getChildCount(), 3u);
    std::vector<std::vector<int>> seen;
    root->forEachChild([&seen](BinaryTree& child) {
        std::vector<int> data;
        while(child.canRead())
            data.push_back(child.getU8());
        // Appends the number of grandchildren times 100, which no single data byte from this input
        // can be mistaken for: the second child gives 2, 4 and then 100.
        data.push_back(static_cast<int>(child.getChildren().size()) * 100);
        seen.push_back(data);
    });
    EXPECT_THAT(seen, ElementsAre(ElementsAre(0x01, 0xFF, 0), ElementsAre(0x02, 0x04, 100), ElementsAre(0)));
    // The walk has passed over the root's data, but the root's own reads still begin at its first
    // byte.
    EXPECT_EQ(root->getU8(), 0x00);
    EXPECT_EQ(root->getU8(), 0x11);

    // The first child is whole and the second has no end. The visit of the first happens before
    // the error, so a caller must expect some visits even when the walk throws.
    BinaryTreePtr broken = memoryStream(bytes({0xFE, 0x00, 0xFE, 0x01, 0xFF, 0xFE, 0x02}))->getBinaryTree();
    int visits = 0;
    EXPECT_THAT([&] { broken->forEachChild([&visits](BinaryTree&) { ++visits; }); },
                ThrowsMessage<stdext::exception>(StrEq("in file 'tree': read failed")));
    EXPECT_EQ(visits, 1);
}

TEST(BinaryTreeTest, EscapedMarkersBetweenChildrenAreTheParentsData)
{
    // Parent data 00, a child, an escaped 0xFE and 0xFF, a second child.
    BinaryTreePtr root =
        memoryStream(bytes({0xFE, 0x00, 0xFE, 0x01, 0xFF, 0xFD, 0xFE, 0xFD, 0xFF, 0xFE, 0x02, 0xFF, 0xFF}))
            ->getBinaryTree();
    // An escaped 0xFE or 0xFF after a child must neither open a third child nor end the root, so
    // the root's data is 00 FE FF and the count stays at two.
    std::vector<std::vector<int>> seen;
    root->forEachChild([&seen](BinaryTree& child) {
        std::vector<int> data;
        while(child.canRead())
            data.push_back(child.getU8());
        data.push_back(static_cast<int>(child.getChildCount()) * 100);
        seen.push_back(data);
    });
    EXPECT_THAT(seen, ElementsAre(ElementsAre(0x01, 0), ElementsAre(0x02, 0)));
    EXPECT_EQ(root->getChildCount(), 2u);
    for(const int expected : {0x00, 0xFE, 0xFF})
        EXPECT_EQ(root->getU8(), expected);
    EXPECT_FALSE(root->canRead());
}

TEST(BinaryTreeTest, ChildrenTakenWithTheNodeAreVisitedAsAWalkVisitsThem)
{
    // The same tree as in the walk test, followed by 0x99 outside it, which shows whether loading
    // stops at the root's end.
    const std::string content = bytes({0xFE, 0x00, 0x11, 0xFE, 0x01, 0xFD, 0xFF, 0xFF, 0x22, 0xFE, 0x02,
                                       0xFE, 0x03, 0xFF, 0x04, 0xFF, 0xFE, 0xFF, 0x33, 0xFF, 0x99});
    const auto visitAll = [](BinaryTree& root) {
        std::vector<std::vector<int>> seen;
        root.forEachChild([&seen](BinaryTree& child) {
            // The count comes before the reads and the list after them, so both ways of asking
            // about grandchildren are tried around a child's data.
            std::vector<int> data{static_cast<int>(child.getChildCount())};
            while(child.canRead())
                data.push_back(child.getU8());
            // Listing the grandchildren moves the shared stream.
            data.push_back(static_cast<int>(child.getChildren().size()) * 100);
            seen.push_back(data);
        });
        return seen;
    };
    const FileStreamPtr walked = memoryStream(content);
    const BinaryTreePtr walkedRoot = walked->getBinaryTree();
    const auto expected = visitAll(*walkedRoot);

    const FileStreamPtr taken = memoryStream(content);
    const BinaryTreePtr takenRoot = taken->getBinaryTree();
    // Takes the root and its children in a single pass. The later visits must then match the walk
    // both in content and in the stream position they leave behind.
    takenRoot->loadWithChildren();
    EXPECT_EQ(taken->tell(), content.size() - 1);
    EXPECT_EQ(takenRoot->getChildCount(), 3u);
    EXPECT_EQ(visitAll(*takenRoot), expected);
    EXPECT_EQ(taken->tell(), walked->tell());
    std::vector<int> rootData;
    while(takenRoot->canRead())
        rootData.push_back(takenRoot->getU8());
    EXPECT_THAT(rootData, ElementsAre(0x00, 0x11, 0x22, 0x33));

    // A stream that ends inside the node leaves it unloaded: its reads fail alike.
    BinaryTreePtr broken = memoryStream(bytes({0xFE, 0x00, 0xFE, 0x01, 0xFF, 0xFE, 0x02}))->getBinaryTree();
    EXPECT_THAT([&] { broken->loadWithChildren(); },
                ThrowsMessage<stdext::exception>(StrEq("in file 'tree': read failed")));
    // After the failed load the node must not offer the 00 it had already met; it tries again and
    // fails in the same way.
    EXPECT_THAT([&] { broken->getU8(); }, ThrowsMessage<stdext::exception>(StrEq("in file 'tree': read failed")));
}

// Children of every length up to 40 bytes with a marker at every place, some with a child of
// their own: taken with the node over many blocks, each reads exactly its own data.
TEST(BinaryTreeTest, LongChildrenTakenWithTheNodeKeepTheirDataWhole)
{
    std::string content = bytes({0xFE, 0x07});
    std::vector<std::string> expected;
    for(int length = 0; length <= 40; ++length) {
        // There are length + 1 children for each length, 861 in all. When marker equals length the
        // inner loop never reaches it, so that child holds no marker value.
        for(int marker = 0; marker <= length; ++marker) {
            std::string data;
            content += bytes({0xFE});
            for(int i = 0; i < length; ++i) {
                // Plain values run from 0x10 to 0x37 and need no escape, which leaves the marker
                // as the only escaped byte of a child.
                const auto value = static_cast<uint8_t>(i == marker ? 0xFD + length % 3 : 0x10 + i);
                content += value >= 0xFD ? bytes({0xFD, value}) : bytes({value});
                data += static_cast<char>(value);
                // Puts a small node in the middle of every child of even length above 0. Its 0x01
                // is not added to the expected data, since it belongs to the grandchild.
                if(length % 2 == 0 && i == length / 2)
                    content += bytes({0xFE, 0x01, 0xFF});
            }
            content += bytes({0xFF});
            expected.push_back(data);
        }
    }
    content += bytes({0xFF});

    const BinaryTreePtr root = memoryStream(content)->getBinaryTree();
    root->loadWithChildren();
    std::vector<std::string> seen;
    root->forEachChild([&seen](BinaryTree& child) {
        std::string data;
        while(child.canRead())
            data += static_cast<char>(child.getU8());
        seen.push_back(data);
    });
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(root->getU8(), 0x07);
    EXPECT_FALSE(root->canRead());
}

TEST(BinaryTreeTest, AWalkGoesOnWhereItWasWhateverTheVisitsReadElsewhere)
{
    // Enough children for the walk to read the stream in many blocks; every visit lists the
    // child's own children, which moves the shared stream.
    constexpr int count = 3000;
    const auto escaped = [](int byte) {
        const auto value = static_cast<uint8_t>(byte);
        return value >= 0xFD ? bytes({0xFD, value}) : bytes({value});
    };
    std::string content = bytes({0xFE, 0x00});
    // A child holds its own index as two bytes, low byte first. Index 253 has the low byte 0xFD
    // and is written FD FD 00, so escapes turn up along the walk.
    for(int i = 0; i < count; ++i)
        content += bytes({0xFE}) + escaped(i) + escaped(i >> 8) + bytes({0xFE, 0x09, 0xFF, 0xFF});
    content += bytes({0xFF});
    BinaryTreePtr root = memoryStream(content)->getBinaryTree();

    int visits = 0;
    root->forEachChild([&visits](BinaryTree& child) {
        EXPECT_EQ(child.getChildren().size(), 1u);
        // The index must equal the number of visits so far, so a child that is skipped, repeated
        // or read from the wrong place shows up at once.
        EXPECT_EQ(child.getU16(), visits);
        ++visits;
    });
    EXPECT_EQ(visits, count);
}

TEST(BinaryTreeTest, DeepNestingNeedsNoRecursion)
{
    constexpr int depth = 200000;
    // 200000 starts followed by as many ends, each node the only child of the one above. A call
    // per level could exhaust the stack, so skipping a child has to count depth instead.
    std::string content = bytes({0xFE, 0x07}) + std::string(depth, '\xFE') + std::string(depth, '\xFF') + bytes({0xFF});
    BinaryTreePtr root = memoryStream(content)->getBinaryTree();
    EXPECT_EQ(root->getU8(), 0x07);
    EXPECT_THROW(root->getU8(), stdext::exception);
    EXPECT_EQ(root->getChildren().size(), 1u);
}

TEST(OutputBinaryTreeTest, EscapesOnlyTheMarkerValues)
{
    struct Case
    {
        int value;
        std::string written;
    };
    // 0xFC is the largest value written as it is; from 0xFD up an escape goes in front.
    const Case cases[] = {
        {0x00, bytes({0x00})},       {0x41, bytes({0x41})},       {0xFC, bytes({0xFC})},
        {0xFD, bytes({0xFD, 0xFD})}, {0xFE, bytes({0xFD, 0xFE})}, {0xFF, bytes({0xFD, 0xFF})},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WrittenTree out;
        out.tree().addU8(static_cast<uint8>(c.value));
        // No node was ended, so the output stops after the value and has no end marker.
        EXPECT_EQ(out.bytes(), bytes({0xFE, 0x00}) + c.written);
    }
}

TEST(OutputBinaryTreeTest, WritesEveryValueEscaped)
{
    WrittenTree out;
    // The x of 0x01FF is stored low byte first, so FF comes out escaped as FD FF and 01 follows
    // plain; escaping works on single bytes, not on whole values.
    out.tree().addPos(0x01FF, 2, 7);
    out.tree().addU16(0xFEFD);
    out.tree().addU32(0x04FF0201);
    // A point keeps one byte per coordinate: 0x1FE is written as FE and its upper part is lost.
    out.tree().addPoint(Point(0x1FE, 0x03));
    // The length prefix counts the two bytes of the string before escaping, not the three that are
    // written.
    out.tree().addString("a\xFF");
    // The start marker stays bare while the type after it is data and is escaped, giving FE FD FF.
    out.tree().startNode(0xFF);
    const uint8 raw[] = {0x10, 0xFE};
    out.tree().write(raw, 2);
    out.tree().endNode();
    // Ends the root. Its start came from the constructor, so a complete tree needs one endNode
    // more than the calls to startNode.
    out.tree().endNode();
    EXPECT_EQ(out.bytes(), bytes({0xFE, 0x00,                               // root
                                  0xFD, 0xFF, 0x01, 0x02, 0x00, 0x07,       // addPos
                                  0xFD, 0xFD, 0xFD, 0xFE,                   // addU16
                                  0x01, 0x02, 0xFD, 0xFF, 0x04,             // addU32
                                  0xFD, 0xFE, 0x03,                         // addPoint: low bytes
                                  0x02, 0x00, 'a',  0xFD, 0xFF,             // addString
                                  0xFE, 0xFD, 0xFF, 0x10, 0xFD, 0xFE, 0xFF, // child of type 0xFF
                                  0xFF}));
}

TEST(OutputBinaryTreeTest, RefusesTooLongStringsUnwritten)
{
    WrittenTree out;
    // The length has two bytes, so 65535 is the longest string that fits. One byte more must be
    // refused before the prefix is written, or the tree would hold a length without its text.
    out.tree().addString(std::string(65535, 'x'));
    const std::size_t before = out.bytes().size();
    EXPECT_THAT([&] { out.tree().addString(std::string(65536, 'x')); },
                ThrowsMessage<stdext::exception>(StrEq("too long string")));
    EXPECT_EQ(out.bytes().size(), before);
}

TEST(OutputBinaryTreeTest, RoundTripThroughAFile)
{
    test::TempDir dir;
    ResourceManager resources;
    resources.init(nullptr);
    ASSERT_TRUE(resources.setWriteDir(dir.dir()));

    // Holds the three marker values, the value just below them and a zero byte, which must not end
    // the string early.
    const std::string marked = bytes({0xFD, 0xFE, 0xFF, 0xFC, 0x00});
    {
        FileStreamPtr file = resources.createFile("tree.bin");
        file->readAllToMemory();
        file->addU32(0x4D4F4F52); // an identifier before the tree, as the item and map files have
        OutputBinaryTree tree(file);
        tree.addU8(0xFE);
        tree.addString(marked);
        // The type 0xFD has the value of the escape marker, and the child inside it has the type
        // 0xFF; both must come back as first data bytes.
        tree.startNode(0xFD);
        tree.addU16(0xFFFE);
        tree.addPos(0xFDFD, 0xFEFF, 0xFF);
        tree.startNode(0xFF);
        tree.addU32(0xFFFEFDFC);
        tree.endNode();
        tree.endNode();
        tree.startNode(0x02);
        tree.addPoint(Point(0xFF, 0xFD));
        tree.endNode();
        // Closes the root; the two children were ended before it, the first of them after its own
        // child.
        tree.endNode();
        file->flush();
        file->close();
    }

    FileStreamPtr file = resources.openFile("/tree.bin");
    file->readAllToMemory();
    EXPECT_EQ(file->getU32(), 0x4D4F4F52u);
    // The tree is read from the stream's current position, so the identifier must be consumed
    // first.
    BinaryTreePtr root = file->getBinaryTree();
    EXPECT_EQ(root->getU8(), 0x00);
    EXPECT_EQ(root->getU8(), 0xFE);
    EXPECT_EQ(root->getString(), marked);
    // The two children follow the string, so a failing read shows that none of their bytes became
    // part of the root's data.
    EXPECT_THROW(root->getU8(), stdext::exception);

    BinaryTreeVec children = root->getChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getU8(), 0xFD);
    EXPECT_EQ(children[0]->getU16(), 0xFFFE);
    EXPECT_EQ(children[0]->getU16(), 0xFDFD);
    EXPECT_EQ(children[0]->getU16(), 0xFEFF);
    EXPECT_EQ(children[0]->getU8(), 0xFF);
    BinaryTreeVec grandChildren = children[0]->getChildren();
    ASSERT_EQ(grandChildren.size(), 1u);
    EXPECT_EQ(grandChildren[0]->getU8(), 0xFF);
    EXPECT_EQ(grandChildren[0]->getU32(), 0xFFFEFDFCu);
    EXPECT_EQ(children[1]->getU8(), 0x02);
    EXPECT_EQ(children[1]->getPoint(), Point(0xFF, 0xFD));
    resources.terminate();
}

} // namespace
