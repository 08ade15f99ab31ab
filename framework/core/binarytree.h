#pragma once

#include <framework/core/filestream.h>
#include <framework/stdext/point.h>
#include <framework/stdext/shared_object.h>
#include <framework/stdext/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using BinaryTreeVec = std::vector<BinaryTreePtr>;

// One node of a node tree inside a stream: 0xFE, the content, 0xFF. The content mixes data
// bytes (0xFD escapes a following 0xFD, 0xFE or 0xFF) with whole child nodes. A node reads its
// own data lazily, on its first read, leaving the children out; children are found by scanning.
// Loading and scanning read the shared stream from this node's start and leave it after the
// bytes they took.
class BinaryTree : public stdext::shared_object
{
public:
    static constexpr uint8 kEscape = 0xFD;
    static constexpr uint8 kNodeStart = 0xFE;
    static constexpr uint8 kNodeEnd = 0xFF;

    // The node whose content starts at the stream's current position.
    explicit BinaryTree(const FileStreamPtr& stream);
    ~BinaryTree() override;

    // Whether data bytes are left to read.
    bool canRead()
    {
        ensureLoaded();
        return m_position < m_size;
    }
    // Positions up to and including the data size are accepted.
    void seek(uint32 position);
    void skip(uint32 count);

    // Inline: loaders read many small values from each node.
    uint8 getU8() { return readValue<uint8>(kU8Failure); }
    uint16 getU16() { return readValue<uint16>(kU16Failure); }
    uint32 getU32() { return readValue<uint32>(kU32Failure); }
    uint64 getU64() { return readValue<uint64>(kU64Failure); }
    // With a count of 0 the count is read first, as a 16-bit value.
    std::string getString(uint32 count = 0);
    // The same into a text of the caller's, which it replaces: no text is made in between.
    void readString(std::string& text, uint32 count = 0);
    // x, then y, one byte each.
    Point getPoint();

    BinaryTreeVec getChildren();
    // How many children the node has, counted while its data is loaded.
    uint32 getChildCount();
    // The children in file order, each loaded and handed to the visitor, in one pass over the
    // stream: for readers of many small nodes, which would otherwise scan the stream once for
    // the list and again for every child. One node is reused for every child: it is valid only
    // during its call and must not be kept. A visit may read the stream elsewhere.
    void forEachChild(const std::function<void(BinaryTree& child)>& visit);
    // Loads the node's data and, in the same pass, the data of each child, which forEachChild
    // then hands out without reading the stream again: for a node of many small children that
    // are all read, which would otherwise be scanned once for the node and again for them.
    void loadWithChildren();

private:
    static constexpr uint32 kUnloaded = 0xFFFFFFFF;
    static constexpr const char* kU8Failure = "BinaryTree: getU8 failed";
    static constexpr const char* kU16Failure = "BinaryTree: getU16 failed";
    static constexpr const char* kU32Failure = "BinaryTree: getU32 failed";
    static constexpr const char* kU64Failure = "BinaryTree: getU64 failed";

    void ensureLoaded()
    {
        if(m_position == kUnloaded)
            loadNodeBytes();
    }
    // The stream's bytes taken a block at a time; it lives in the source.
    class BlockReader;

    void loadNodeBytes();
    // Once m_data holds the node's bytes: reads start there.
    void useOwnData();
    void visitTakenChildren(BinaryTree& child, const std::function<void(BinaryTree& child)>& visit);
    // From a reader that stands at this node's content, as a walk over children does.
    void loadNodeBytes(BlockReader& reader);
    [[noreturn]] static void throwFailure(const char* failure);
    template<typename T>
    T readValue(const char* failure)
    {
        ensureLoaded();
        if(static_cast<uint64>(m_position) + sizeof(T) > m_size)
            throwFailure(failure);
        T value = 0;
        for(std::size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>(value | static_cast<T>(static_cast<T>(m_bytes[m_position + i]) << (8 * i)));
        m_position += sizeof(T);
        return value;
    }

    // One child taken by loadWithChildren: its data ends at dataEnd in m_childData.
    struct TakenChild
    {
        uint32 start;
        uint32 dataEnd;
        uint32 childCount;
    };

    FileStreamPtr m_stream;
    std::vector<uint8> m_data;
    // The data read: m_data's bytes, or for a child handed out by forEachChild after
    // loadWithChildren, its part of the parent's m_childData.
    const uint8* m_bytes = nullptr;
    uint32 m_size = 0;
    std::unique_ptr<uint8[]> m_childData;
    std::vector<TakenChild> m_takenChildren;
    // Where the stream stood after this node when its children were taken; 0 when they were not.
    uint32 m_takenEnd = 0;
    uint32 m_position = kUnloaded;
    uint32 m_start;
    uint32 m_childCount = 0;
};
