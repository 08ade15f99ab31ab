// Node trees from outside data: any bytes must end in a tree or a stdext::exception, never in a
// crash or a read past the end. Walks the whole tree the way the item and map readers do.
#include <framework/core/binarytree.h>
#include <framework/core/filestream.h>
#include <framework/stdext/exception.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads a node's data with every kind of read, then queues its children (no recursion: the
// nesting depth is as large as the input allows).
void readNode(const BinaryTreePtr& node, std::vector<BinaryTreePtr>& pending)
{
    try {
        const uint8 kind = node->getU8();
        switch(kind % 5) {
        case 0: node->getString(); break;
        case 1:
            node->getU16();
            node->getU32();
            break;
        case 2:
            node->getPoint();
            node->getU64();
            break;
        case 3:
            node->skip(kind);
            node->getString(3);
            break;
        default: node->seek(0); break;
        }
        while(true)
            node->getU8();
    } catch(const stdext::exception&) {}
    try {
        for(const BinaryTreePtr& child : node->getChildren())
            pending.push_back(child);
    } catch(const stdext::exception&) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileStreamPtr stream(new FileStream("fuzz", std::string(reinterpret_cast<const char*>(data), size)));
    std::vector<BinaryTreePtr> pending;
    try {
        pending.push_back(stream->getBinaryTree());
    } catch(const stdext::exception&) {
        return 0;
    }
    // Bounded work per input: a deep tree is scanned once per level.
    for(std::size_t visited = 0; !pending.empty() && visited < 10000; ++visited) {
        BinaryTreePtr node = pending.back();
        pending.pop_back();
        readNode(node, pending);
    }
    return 0;
}
