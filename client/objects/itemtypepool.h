#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The memory of item types. A load makes one for every node of the item-type file, tens of
// thousands, and a reload frees as many: through the general heap that costs about as much as
// reading the nodes. Here slots of one size are cut from large blocks, and a freed slot is
// taken by the next type. Blocks stay until the program ends, so the pool holds at most the
// most types that ever lived at once. Main thread only, as counted references are.
class ItemTypePool
{
public:
    explicit ItemTypePool(std::size_t slotSize);

    ItemTypePool(const ItemTypePool&) = delete;
    ItemTypePool& operator=(const ItemTypePool&) = delete;

    void* allocate();
    void release(void* slot);

private:
    void addBlock();

    std::size_t m_slotSize;
    void* m_free = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
};
