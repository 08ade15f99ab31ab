#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

// The memory of objects that loads make and free by the tens of thousands (item types,
// appearances, their animators): through the general heap that costs about as much as reading
// them. Here slots of one size are cut from large blocks, and a freed slot is taken by the next
// object. Blocks stay until the program ends, so the pool holds at most the most objects that
// ever lived at once. Main thread only, as counted references are.
class SlotPool
{
public:
    // Under the address sanitizer a freed slot waits behind this many others before it is
    // handed out again, so that a stale pointer to it still reads poisoned memory.
    static const std::size_t kQuarantineSlots;

    explicit SlotPool(std::size_t slotSize);

    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    void* allocate();
    void release(void* slot);

private:
    void addBlock();
    void pushFree(void* slot);

    std::size_t m_slotSize;
    void* m_free = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::deque<void*> m_quarantine;
};
