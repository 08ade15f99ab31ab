#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <vector>

// Under the address sanitizer a free slot is poisoned and waits in a quarantine before it is
// handed out again, which the out-of-line paths do; elsewhere a slot is taken and given back
// inline, as map descriptions take and give back thousands of them.
#if defined(__SANITIZE_ADDRESS__)
#define ZX_SLOT_POOL_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_SLOT_POOL_CHECKED 1
#endif
#endif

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

    void* allocate()
    {
#ifndef ZX_SLOT_POOL_CHECKED
        if(void* slot = m_free) {
            m_free = nextFree(slot);
            return slot;
        }
#endif
        return allocateChecked();
    }
    void release(void* slot)
    {
        if(!slot)
            return;
#ifndef ZX_SLOT_POOL_CHECKED
        nextFree(slot) = m_free;
        m_free = slot;
#else
        releaseChecked(slot);
#endif
    }

private:
    // A free slot holds the next free slot.
    static void*& nextFree(void* slot)
    {
        return *static_cast<void**>(slot);
    }
    // With a new block when none is free, and the sanitizer's marks.
    void* allocateChecked();
    void releaseChecked(void* slot);
    void addBlock();
    void pushFree(void* slot);

    // Blocks start on a cache line, so that which objects share a line does not change with
    // where the general heap happens to put a block.
    static constexpr std::size_t kBlockAlignment = 64;
    struct BlockDelete
    {
        void operator()(std::byte* block) const { ::operator delete[](block, std::align_val_t(kBlockAlignment)); }
    };

    std::size_t m_slotSize;
    void* m_free = nullptr;
    std::vector<std::unique_ptr<std::byte[], BlockDelete>> m_blocks;
    std::deque<void*> m_quarantine;
};
