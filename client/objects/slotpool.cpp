#include <client/objects/slotpool.h>

// The poisoning calls exist only under the address sanitizer; elsewhere they do nothing.
#ifdef ZX_SLOT_POOL_CHECKED
#include <sanitizer/asan_interface.h>
const std::size_t SlotPool::kQuarantineSlots = 1000;
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
const std::size_t SlotPool::kQuarantineSlots = 0;
#endif

namespace {

constexpr std::size_t kSlotsPerBlock = 1024;

std::size_t slotSizeFor(std::size_t objectSize)
{
    constexpr std::size_t alignment = alignof(std::max_align_t);
    const std::size_t size = objectSize < sizeof(void*) ? sizeof(void*) : objectSize;
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

SlotPool::SlotPool(std::size_t slotSize) : m_slotSize(slotSizeFor(slotSize)) {}

void* SlotPool::allocateChecked()
{
    if(!m_free)
        addBlock();
    void* slot = m_free;
    // Free slots are poisoned under the address sanitizer, so that a type used after its
    // release is still reported.
    ASAN_UNPOISON_MEMORY_REGION(slot, m_slotSize);
    m_free = nextFree(slot);
    return slot;
}

void SlotPool::releaseChecked(void* slot)
{
    ASAN_POISON_MEMORY_REGION(slot, m_slotSize);
    m_quarantine.push_back(slot);
    if(m_quarantine.size() <= kQuarantineSlots)
        return;
    void* oldest = m_quarantine.front();
    m_quarantine.pop_front();
    ASAN_UNPOISON_MEMORY_REGION(oldest, m_slotSize);
    pushFree(oldest);
}

void SlotPool::pushFree(void* slot)
{
    nextFree(slot) = m_free;
    m_free = slot;
    ASAN_POISON_MEMORY_REGION(slot, m_slotSize);
}

void SlotPool::addBlock()
{
    const std::size_t bytes = m_slotSize * kSlotsPerBlock;
    m_blocks.emplace_back(static_cast<std::byte*>(::operator new[](bytes, std::align_val_t(kBlockAlignment))));
    std::byte* block = m_blocks.back().get();
    // Linked from the end, so that new types are handed out in address order.
    for(std::size_t i = kSlotsPerBlock; i-- > 0;)
        pushFree(block + i * m_slotSize);
}
