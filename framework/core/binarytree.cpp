#include <framework/core/binarytree.h>

#include <framework/stdext/exception.h>

#include <algorithm>
#include <type_traits>

namespace {

constexpr std::size_t kInitialCapacity = 64;

// The bytes of a stream taken a block at a time: scans touch every byte of a tree, and a stream
// read per byte costs several times the scan itself. Blocks start small and grow, so that a
// small node reads little past its end. finish() leaves the stream right after the last byte
// taken.
class BlockReader
{
public:
    explicit BlockReader(FileStream& stream) : m_stream(stream), m_blockStart(stream.tell()) {}

    uint8 next()
    {
        if(m_at == m_size)
            refill();
        return m_block[m_at++];
    }
    uint32 position() const { return m_blockStart + m_at; }
    void finish() { m_stream.seek(position()); }

private:
    void refill()
    {
        m_blockStart += m_size;
        m_at = 0;
        m_size = m_stream.read(m_block, 1, m_blockSize);
        m_blockSize = std::min<uint32>(m_blockSize * 2, sizeof(m_block));
        // At the end the stream's own read fails, with its own error.
        if(m_size == 0)
            m_block[m_size++] = m_stream.getU8();
    }

    FileStream& m_stream;
    uint32 m_blockStart;
    uint32 m_at = 0;
    uint32 m_size = 0;
    uint32 m_blockSize = 64;
    uint8 m_block[4096];
};

// Entered after a child's 0xFE: takes everything up to and including its 0xFF. A depth count
// instead of recursion: nesting is limited only by the file's length.
void skipNode(BlockReader& reader)
{
    uint64 depth = 1;
    while(depth > 0) {
        const uint8 byte = reader.next();
        if(byte == BinaryTree::kNodeStart)
            ++depth;
        else if(byte == BinaryTree::kNodeEnd)
            --depth;
        else if(byte == BinaryTree::kEscape)
            reader.next();
    }
}

// Entered after a node's 0xFE: takes its content up to and including its 0xFF, appending its
// own bytes (escapes removed) to data. Returns how many children it skipped.
uint32 readNodeData(BlockReader& reader, std::vector<uint8>& data)
{
    uint32 children = 0;
    for(;;) {
        const uint8 byte = reader.next();
        if(byte == BinaryTree::kNodeEnd)
            return children;
        if(byte == BinaryTree::kNodeStart) {
            ++children;
            skipNode(reader);
        } else if(byte == BinaryTree::kEscape)
            data.push_back(reader.next());
        else
            data.push_back(byte);
    }
}

} // namespace

BinaryTree::BinaryTree(const FileStreamPtr& stream) : m_stream(stream), m_start(stream->tell()) {}

BinaryTree::~BinaryTree() = default;

void BinaryTree::loadNodeBytes()
{
    // The position is set only when the node's end is reached, so that a node the stream ends
    // inside stays unloaded and fails again instead of offering half its data. The bytes are
    // gathered in place: a reused node keeps its buffer.
    m_data.clear();
    if(m_data.capacity() < kInitialCapacity)
        m_data.reserve(kInitialCapacity);
    m_stream->seek(m_start);
    BlockReader reader(*m_stream);
    m_childCount = readNodeData(reader, m_data);
    reader.finish();
    m_position = 0;
}

uint32 BinaryTree::getChildCount()
{
    ensureLoaded();
    return m_childCount;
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
    BlockReader reader(*m_stream);
    for(;;) {
        const uint8 byte = reader.next();
        if(byte == kNodeEnd)
            break;
        if(byte == kNodeStart) {
            const BinaryTreePtr child(new BinaryTree(m_stream));
            child->m_start = reader.position();
            children.push_back(child);
            skipNode(reader);
        } else if(byte == kEscape) {
            reader.next();
        }
    }
    reader.finish();
    return children;
}

void BinaryTree::forEachChild(const std::function<void(BinaryTree& child)>& visit)
{
    const BinaryTreePtr child(new BinaryTree(m_stream));
    m_stream->seek(m_start);
    for(;;) {
        const uint8 byte = m_stream->getU8();
        if(byte == kNodeEnd)
            break;
        if(byte == kNodeStart) {
            child->m_start = m_stream->tell();
            child->m_position = kUnloaded;
            child->loadNodeBytes();
            // The visitor may move the shared stream (a child lists its own children).
            const uint32 end = m_stream->tell();
            visit(*child);
            m_stream->seek(end);
        } else if(byte == kEscape) {
            m_stream->getU8();
        }
    }
}
