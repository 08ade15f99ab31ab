#include <framework/core/binarytree.h>

#include <framework/stdext/exception.h>

#include <type_traits>

namespace {

constexpr std::size_t kInitialCapacity = 64;

} // namespace

BinaryTree::BinaryTree(const FileStreamPtr& stream) : m_stream(stream), m_start(stream->tell()) {}

BinaryTree::~BinaryTree() = default;

void BinaryTree::ensureLoaded()
{
    if(m_position == kUnloaded)
        loadNodeBytes();
}

void BinaryTree::loadNodeBytes()
{
    // Collected aside and kept only when the node's end is reached, so that a node the stream
    // ends inside stays unloaded and fails again instead of offering half its data.
    std::vector<uint8> data;
    data.reserve(kInitialCapacity);
    m_stream->seek(m_start);
    for(;;) {
        const uint8 byte = m_stream->getU8();
        if(byte == kNodeEnd)
            break;
        if(byte == kNodeStart)
            skipChildNode();
        else if(byte == kEscape)
            data.push_back(m_stream->getU8());
        else
            data.push_back(byte);
    }
    m_data.swap(data);
    m_position = 0;
}

void BinaryTree::skipChildNode()
{
    // A depth count instead of recursion: nesting is limited only by the file's length.
    uint64 depth = 1;
    while(depth > 0) {
        const uint8 byte = m_stream->getU8();
        if(byte == kNodeStart)
            ++depth;
        else if(byte == kNodeEnd)
            --depth;
        else if(byte == kEscape)
            m_stream->getU8();
    }
}

bool BinaryTree::canRead()
{
    ensureLoaded();
    return m_position < m_data.size();
}

void BinaryTree::seek(uint32 position)
{
    ensureLoaded();
    if(position > m_data.size())
        stdext::throw_exception("BinaryTree: seek failed");
    m_position = position;
}

void BinaryTree::skip(uint32 count)
{
    ensureLoaded();
    const uint64 target = static_cast<uint64>(m_position) + count;
    if(target > m_data.size())
        stdext::throw_exception("BinaryTree: seek failed");
    m_position = static_cast<uint32>(target);
}

template<typename T>
T BinaryTree::readValue(const char* failure)
{
    ensureLoaded();
    if(static_cast<uint64>(m_position) + sizeof(T) > m_data.size())
        stdext::throw_exception(failure);
    T value = 0;
    for(std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | static_cast<T>(static_cast<T>(m_data[m_position + i]) << (8 * i)));
    m_position += sizeof(T);
    return value;
}

uint8 BinaryTree::getU8()
{
    return readValue<uint8>("BinaryTree: getU8 failed");
}
uint16 BinaryTree::getU16()
{
    return readValue<uint16>("BinaryTree: getU16 failed");
}
uint32 BinaryTree::getU32()
{
    return readValue<uint32>("BinaryTree: getU32 failed");
}
uint64 BinaryTree::getU64()
{
    return readValue<uint64>("BinaryTree: getU64 failed");
}

std::string BinaryTree::getString(uint32 count)
{
    ensureLoaded();
    const uint32 start = m_position;
    if(count == 0)
        count = getU16();
    if(static_cast<uint64>(m_position) + count > m_data.size()) {
        m_position = start;
        stdext::throw_exception("BinaryTree: getString failed: string length exceeded buffer size.");
    }
    std::string text(reinterpret_cast<const char*>(m_data.data() + m_position), count);
    m_position += count;
    return text;
}

Point BinaryTree::getPoint()
{
    // Both bytes at once, so that a point cut off by the end leaves the position unchanged.
    const uint16 bytes = readValue<uint16>("BinaryTree: getU8 failed");
    return Point(bytes & 0xFF, bytes >> 8);
}

BinaryTreeVec BinaryTree::getChildren()
{
    BinaryTreeVec children;
    m_stream->seek(m_start);
    for(;;) {
        const uint8 byte = m_stream->getU8();
        if(byte == kNodeEnd)
            break;
        if(byte == kNodeStart) {
            children.emplace_back(new BinaryTree(m_stream));
            skipChildNode();
        } else if(byte == kEscape) {
            m_stream->getU8();
        }
    }
    return children;
}
