// Item records of map files from outside data: a node tree whose root's children are item
// nodes (kind, then a 16-bit server id). Each record must read to an item or a logged error,
// and what was read must write and read back to the same bytes.
#include "fuzzsupport.h"

#include <client/objects/item.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string written(const ItemPtr& item)
{
    const FileStreamPtr stream(new FileStream("out", nullptr, true));
    stream->readAllToMemory();
    const OutputBinaryTreePtr out(new OutputBinaryTree(stream));
    item->serializeItem(out);
    out->endNode();
    std::string bytes(stream->tell(), '\0');
    stream->seek(0);
    stream->read(bytes.data(), 1, bytes.size());
    return bytes;
}

ItemPtr readFirst(const std::string& bytes)
{
    const FileStreamPtr stream(new FileStream("in", bytes));
    const BinaryTreePtr node = stream->getBinaryTree()->getChildren().at(0);
    node->getU8();
    const ItemPtr item = Item::createQzb(node->getU16());
    item->unserializeItem(node);
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (g_lua.init(), g_things.init(), true);
    (void)ready;
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;
    try {
        const FileStreamPtr stream(new FileStream("fuzz", std::string(reinterpret_cast<const char*>(data), size)));
        for(const BinaryTreePtr& node : stream->getBinaryTree()->getChildren()) {
            node->getU8();
            const ItemPtr item = Item::createQzb(node->getU16());
            item->unserializeItem(node);
            const std::string bytes = written(item);
            if(written(readFirst(bytes)) != bytes)
                std::abort();
        }
    } catch(const std::exception&) {
        // A broken tree or a node too short for its server id; the items are never made.
    }
    return 0;
}
