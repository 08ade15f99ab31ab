/*
 * Writes nodes straight to the stream in call order, so a node's data and children must be added
 * between its startNode() and endNode(). Only markers go out raw; types and data pass through
 * writeEscaped().
 */
#include <framework/core/outputbinarytree.h>

#include <framework/core/binarytree.h>
#include <framework/stdext/exception.h>

#include <limits>

OutputBinaryTree::OutputBinaryTree(const FileStreamPtr& stream) : m_stream(stream)
{
    startNode(0);
}

OutputBinaryTree::~OutputBinaryTree() = default;

void OutputBinaryTree::writeEscaped(uint8 value)
{
    // 0xFC is written as it is, while 0xFE becomes 0xFD 0xFE and the escape byte itself becomes
    // 0xFD 0xFD.
    if(value >= BinaryTree::kEscape)
        m_stream->addU8(BinaryTree::kEscape);
    m_stream->addU8(value);
}

void OutputBinaryTree::addU8(uint8 value)
{
    writeEscaped(value);
}

void OutputBinaryTree::addU16(uint16 value)
{
    // Low byte first: 0x1234 is written as 0x34, 0x12. Each byte is escaped separately, so the
    // value can take up to four bytes.
    writeEscaped(static_cast<uint8>(value));
    writeEscaped(static_cast<uint8>(value >> 8));
}

void OutputBinaryTree::addU32(uint32 value)
{
    for(int shift = 0; shift < 32; shift += 8)
        writeEscaped(static_cast<uint8>(value >> shift));
}

void OutputBinaryTree::addString(const std::string& value)
{
    if(value.size() > std::numeric_limits<uint16>::max())
        stdext::throw_exception("too long string");
    // The count is of the text's own bytes, without the escapes added in writing.
    addU16(static_cast<uint16>(value.size()));
    write(reinterpret_cast<const uint8*>(value.data()), static_cast<uint32>(value.size()));
}

void OutputBinaryTree::addPos(uint16 x, uint16 y, uint8 z)
{
    addU16(x);
    addU16(y);
    addU8(z);
}

void OutputBinaryTree::addPoint(const Point& point)
{
    addU8(static_cast<uint8>(point.x));
    addU8(static_cast<uint8>(point.y));
}

void OutputBinaryTree::startNode(uint8 type)
{
    m_stream->addU8(BinaryTree::kNodeStart);
    writeEscaped(type);
}

void OutputBinaryTree::endNode()
{
    m_stream->addU8(BinaryTree::kNodeEnd);
}

void OutputBinaryTree::write(const uint8* data, uint32 count)
{
    for(uint32 i = 0; i < count; ++i)
        writeEscaped(data[i]);
}
