#include <framework/core/binarytree.h>

#include <framework/stdext/exception.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kInitialCapacity = 64;

bool isMarker(uint8 byte)
{
    return byte >= BinaryTree::kEscape;
}

// The bytes of a little-endian word that are markers, as the high bit of each: a byte of 0xFD
// and up has its high bit set, and adding 3 to its low seven bits reaches the high bit too; no
// sum carries into the next byte.
uint64 markerBits(uint64 word)
{
    constexpr uint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64 kThrees = 0x0303030303030303ULL;
    constexpr uint64 kHighs = 0x8080808080808080ULL;
    return ((word & kLow7) + kThrees) & word & kHighs;
}

uint64 loadWord(const uint8* bytes)
{
    uint64 word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

// The first marker in [begin, end), or end: eight bytes at a time, as markers are rare.
const uint8* findMarker(const uint8* begin, const uint8* end)
{
    if constexpr(std::endian::native == std::endian::little) {
        for(; end - begin >= 8; begin += 8) {
            if(const uint64 markers = markerBits(loadWord(begin)))
                return begin + std::countr_zero(markers) / 8;
        }
    }
    return std::find_if(begin, end, isMarker);
}

// Copies the bytes of [begin, end) up to the first marker to out, which it moves past them;
// returns how many it copied. Whole words are stored: out needs room for a word more.
std::size_t copyRun(const uint8* begin, const uint8* end, uint8*& out)
{
    const uint8* in = begin;
    if constexpr(std::endian::native == std::endian::little) {
        for(; end - in >= 8; in += 8, out += 8) {
            const uint64 word = loadWord(in);
            std::memcpy(out, &word, sizeof(word));
            if(const uint64 markers = markerBits(word)) {
                const int plain = std::countr_zero(markers) / 8;
                out += plain;
                return static_cast<std::size_t>(in + plain - begin);
            }
        }
    }
    for(; in != end && !isMarker(*in); ++in)
        *out++ = *in;
    return static_cast<std::size_t>(in - begin);
}

} // namespace

// The bytes of a stream taken a block at a time from a given start: scans touch every byte of a
// tree, and a stream read per byte costs several times the scan itself. Blocks start small and
// grow, so that a small node reads little past its end. Each block is read from where the last
// one ended, wherever others moved the shared stream in between. finish() leaves the stream
// right after the last byte taken.
class BinaryTree::BlockReader
{
public:
    BlockReader(FileStream& stream, uint32 start) : m_stream(stream), m_blockStart(start) {}

    uint8 next()
    {
        if(m_at == m_size)
            refill();
        return m_block[m_at++];
    }
    // Takes the bytes up to the next marker (escape, node start or end) within the current
    // block, refilling it first when it is used up; the run may be empty.
    std::pair<const uint8*, const uint8*> takeRun()
    {
        if(m_at == m_size)
            refill();
        const uint8* begin = m_block + m_at;
        const uint8* end = findMarker(begin, m_block + m_size);
        m_at += static_cast<uint32>(end - begin);
        return {begin, end};
    }
    uint32 position() const { return m_blockStart + m_at; }
    void finish() { m_stream.seek(position()); }

    void skipNode();
    // With children given, each child's own data is copied to childData, one after another,
    // and the child noted instead of skipped; childData has room for every byte up to the
    // stream's end and a word more.
    uint32 readNodeData(std::vector<uint8>& data, uint8* childData = nullptr,
                        std::vector<TakenChild>* children = nullptr);
    // Entered after a node's 0xFE: copies its content up to and including its 0xFF to out,
    // escapes removed and its own children skipped. Returns how many children it skipped.
    uint32 copyNodeData(uint8*& out);

private:
    void refill()
    {
        m_blockStart += m_size;
        m_at = 0;
        m_stream.seek(m_blockStart);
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
void BinaryTree::BlockReader::skipNode()
{
    uint64 depth = 1;
    while(depth > 0) {
        takeRun();
        const uint8 byte = next();
        if(byte == kNodeStart)
            ++depth;
        else if(byte == kNodeEnd)
            --depth;
        else if(byte == kEscape)
            next();
    }
}

// Entered after a node's 0xFE: takes its content up to and including its 0xFF, appending its
// own bytes (escapes removed) to data. Returns how many children it skipped or took.
uint32 BinaryTree::BlockReader::copyNodeData(uint8*& out)
{
    uint32 count = 0;
    for(;;) {
        if(m_at == m_size)
            refill();
        m_at += static_cast<uint32>(copyRun(m_block + m_at, m_block + m_size, out));
        // A run ends at a marker or at the block's end, where the next byte may be plain.
        if(m_at == m_size)
            continue;
        const uint8 byte = m_block[m_at++];
        if(byte == kNodeEnd)
            return count;
        if(byte == kNodeStart) {
            ++count;
            skipNode();
        } else
            *out++ = next();
    }
}

uint32 BinaryTree::BlockReader::readNodeData(std::vector<uint8>& data, uint8* childData,
                                             std::vector<TakenChild>* children)
{
    uint8* childEnd = childData;
    uint32 count = 0;
    for(;;) {
        const auto [begin, end] = takeRun();
        data.insert(data.end(), begin, end);
        // A run ends at a marker or at the block's end, where the next byte may be plain.
        const uint8 byte = next();
        if(byte == kNodeEnd)
            return count;
        if(byte == kNodeStart) {
            ++count;
            if(children) {
                const uint32 start = position();
                const uint32 grandchildren = copyNodeData(childEnd);
                children->push_back({start, static_cast<uint32>(childEnd - childData), grandchildren});
            } else
                skipNode();
        } else if(byte == kEscape)
            data.push_back(next());
        else
            data.push_back(byte);
    }
}

BinaryTree::BinaryTree(const FileStreamPtr& stream) : m_stream(stream), m_start(stream->tell()) {}

BinaryTree::~BinaryTree() = default;

void BinaryTree::loadNodeBytes()
{
    BlockReader reader(*m_stream, m_start);
    loadNodeBytes(reader);
    reader.finish();
}

void BinaryTree::loadNodeBytes(BlockReader& reader)
{
    // The position is set only when the node's end is reached, so that a node the stream ends
    // inside stays unloaded and fails again instead of offering half its data. The bytes are
    // gathered in place: a reused node keeps its buffer.
    m_position = kUnloaded;
    m_takenEnd = 0;
    m_data.clear();
    if(m_data.capacity() < kInitialCapacity)
        m_data.reserve(kInitialCapacity);
    m_childCount = reader.readNodeData(m_data);
    useOwnData();
}

void BinaryTree::useOwnData()
{
    m_bytes = m_data.data();
    m_size = static_cast<uint32>(m_data.size());
    m_position = 0;
}

uint32 BinaryTree::getChildCount()
{
    ensureLoaded();
    return m_childCount;
}

void BinaryTree::seek(uint32 position)
{
    ensureLoaded();
    if(position > m_size)
        stdext::throw_exception("BinaryTree: seek failed");
    m_position = position;
}

void BinaryTree::skip(uint32 count)
{
    ensureLoaded();
    const uint64 target = static_cast<uint64>(m_position) + count;
    if(target > m_size)
        stdext::throw_exception("BinaryTree: seek failed");
    m_position = static_cast<uint32>(target);
}

void BinaryTree::throwFailure(const char* failure)
{
    stdext::throw_exception(failure);
}

std::string BinaryTree::getString(uint32 count)
{
    std::string text;
    readString(text, count);
    return text;
}

void BinaryTree::readString(std::string& text, uint32 count)
{
    ensureLoaded();
    const uint32 start = m_position;
    if(count == 0)
        count = getU16();
    if(static_cast<uint64>(m_position) + count > m_size) {
        m_position = start;
        stdext::throw_exception("BinaryTree: getString failed: string length exceeded buffer size.");
    }
    text.assign(reinterpret_cast<const char*>(m_bytes + m_position), count);
    m_position += count;
}

Point BinaryTree::getPoint()
{
    // Both bytes at once, so that a point cut off by the end leaves the position unchanged.
    const uint16 bytes = readValue<uint16>(kU8Failure);
    return Point(bytes & 0xFF, bytes >> 8);
}

BinaryTreeVec BinaryTree::getChildren()
{
    BinaryTreeVec children;
    BlockReader reader(*m_stream, m_start);
    for(;;) {
        reader.takeRun();
        const uint8 byte = reader.next();
        if(byte == kNodeEnd)
            break;
        if(byte == kNodeStart) {
            const BinaryTreePtr child(new BinaryTree(m_stream));
            child->m_start = reader.position();
            children.push_back(child);
            reader.skipNode();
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
    if(m_takenEnd != 0) {
        visitTakenChildren(*child, visit);
        return;
    }
    BlockReader reader(*m_stream, m_start);
    for(;;) {
        reader.takeRun();
        const uint8 byte = reader.next();
        if(byte == kNodeEnd)
            break;
        if(byte == kNodeStart) {
            child->m_start = reader.position();
            child->loadNodeBytes(reader);
            visit(*child);
        } else if(byte == kEscape) {
            reader.next();
        }
    }
    reader.finish();
}

void BinaryTree::loadWithChildren()
{
    // As loadNodeBytes: a node the stream ends inside stays unloaded, its children untaken.
    m_position = kUnloaded;
    m_takenEnd = 0;
    m_data.clear();
    m_takenChildren.clear();
    // The children's data lies between the node's start and the stream's end: room for all of
    // it at once lets it be copied without a test per byte.
    const uint32 size = m_stream->size();
    const uint32 bound = size > m_start ? size - m_start : 0;
    m_childData = std::make_unique_for_overwrite<uint8[]>(static_cast<std::size_t>(bound) + sizeof(uint64));
    BlockReader reader(*m_stream, m_start);
    m_childCount = reader.readNodeData(m_data, m_childData.get(), &m_takenChildren);
    useOwnData();
    reader.finish();
    m_takenEnd = reader.position();
}

void BinaryTree::visitTakenChildren(BinaryTree& child, const std::function<void(BinaryTree& child)>& visit)
{
    uint32 from = 0;
    for(const TakenChild& taken : m_takenChildren) {
        child.m_start = taken.start;
        child.m_bytes = m_childData.get() + from;
        child.m_size = taken.dataEnd - from;
        child.m_childCount = taken.childCount;
        child.m_position = 0;
        child.m_takenEnd = 0;
        from = taken.dataEnd;
        visit(child);
    }
    // Where a scan of the children would leave it, wherever the visits moved it.
    m_stream->seek(m_takenEnd);
}
