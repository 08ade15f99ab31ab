#pragma once

#include <framework/core/filestream.h>
#include <framework/stdext/point.h>
#include <framework/stdext/shared_object.h>
#include <framework/stdext/types.h>

#include <string>

class OutputBinaryTree;
using OutputBinaryTreePtr = stdext::shared_object_ptr<OutputBinaryTree>;

// Writes a node tree into a stream (normally a writeable one in memory mode). Construction opens
// the root node (type 0); every node, the root included, needs its endNode. Data bytes above 0xFC
// are escaped with 0xFD so that they never read as node markers.
class OutputBinaryTree : public stdext::shared_object
{
public:
    explicit OutputBinaryTree(const FileStreamPtr& stream);
    ~OutputBinaryTree() override;

    void addU8(uint8 value);
    void addU16(uint16 value);
    void addU32(uint32 value);
    // A 16-bit byte count, then the bytes; a text longer than 65,535 bytes is refused unwritten.
    void addString(const std::string& value);
    void addPos(uint16 x, uint16 y, uint8 z);
    // The low byte of x, then the low byte of y.
    void addPoint(const Point& point);
    void startNode(uint8 type);
    void endNode();
    void write(const uint8* data, uint32 count);

private:
    void writeEscaped(uint8 value);

    FileStreamPtr m_stream;
};
