/*
 * Measures loading a large binary tree from memory. buildTree() writes the tree through
 * OutputBinaryTree into a stream and hands back its bytes; each iteration of the benchmark then
 * parses these bytes again and visits every node. The reads from a node must keep to the order and
 * widths of its writes, so a field changed in one place has to change in the other.
 */
#include <benchmark/benchmark.h>

#include <framework/core/binarytree.h>
#include <framework/core/filestream.h>
#include <framework/core/outputbinarytree.h>

#include <string>

namespace {

// About a million nodes in two levels, as a map file has areas holding tiles; each node holds
// a type, a position and a short text, some of them bytes that need escapes.
constexpr int kAreas = 1000;
constexpr int kNodesPerArea = 1000;

std::string buildTree()
{
    FileStreamPtr out(new FileStream("bench", std::string()));
    {
        OutputBinaryTree tree(out);
        for(int area = 0; area < kAreas; ++area) {
            tree.startNode(1);
            tree.addPos(static_cast<uint16>(area), static_cast<uint16>(area * 7), 7);
            for(int node = 0; node < kNodesPerArea; ++node) {
                tree.startNode(5);
                tree.addPos(static_cast<uint16>(node), static_cast<uint16>(area), static_cast<uint8>(node));
                tree.addString("tile-" + std::to_string(node % 1000));
                // Up to node 255 this is the same byte twice, 254 giving 0xFEFE, so every byte
                // value occurs in the data.
                tree.addU16(static_cast<uint16>(node * 257));
                tree.endNode();
            }
            tree.endNode();
        }
        // This closes the root, which no startNode here opens.
        tree.endNode();
    }
    std::string bytes(out->size(), '\0');
    // Writing left the position at the end, so the stream goes back to its start before the read.
    out->seek(0);
    out->read(bytes.data(), 1, static_cast<uint32>(bytes.size()));
    return bytes;
}

void BM_BinaryTreeLoadMillionNodes(benchmark::State& state)
{
    const std::string bytes = buildTree();
    FileStreamPtr in(new FileStream("bench", bytes));
    for(auto _ : state) {
        in->seek(0);
        BinaryTreePtr root = in->getBinaryTree();
        uint64 sum = root->getU8();
        for(const BinaryTreePtr& area : root->getChildren()) {
            // The area's y and z are left unread.
            sum += area->getU8() + area->getU16();
            for(const BinaryTreePtr& node : area->getChildren()) {
                sum += node->getU8() + node->getU16() + node->getU16() + node->getU8();
                sum += node->getString().size() + node->getU16();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    // 1 + 1000 + 1000 * 1000 = 1,001,001 nodes.
    state.counters["nodes"] = static_cast<double>(1 + kAreas + kAreas * kNodesPerArea);
    state.counters["megabytes"] = static_cast<double>(bytes.size()) / (1 << 20);
}

BENCHMARK(BM_BinaryTreeLoadMillionNodes)->Unit(benchmark::kMillisecond);

} // namespace
