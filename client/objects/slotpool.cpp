#include <client/objects/slotpool.h>

// The poisoning calls exist only under the address sanitizer; elsewhere they do nothing.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZX_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZX_SLOT_QUARANTINE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_SLOT_QUARANTINE 1
#endif
#endif

#ifdef ZX_SLOT_QUARANTINE
const std::size_t SlotPool::kQuarantineSlots = 1000;
#else
const std::size_t SlotPool::kQuarantineSlots = 0;
#endif

namespace {

constexpr std::size_t kSlotsPerBlock = 1024;

// A free slot holds the next free slot.
void*& nextFree(void* slot)
{
    return *static_cast<void**>(slot);
}

std::size_t slotSizeFor(std::size_t objectSize)
{
    constexpr std::size_t alignment = alignof(std::max_align_t);
    const std::size_t size = objectSize < sizeof(void*) ? sizeof(void*) : objectSize;
    return (size + alignment - 1) / alignment * alignment;
}

} // namespace

SlotPool::SlotPool(std::size_t slotSize) : m_slotSize(slotSizeFor(slotSize)) {}

void* SlotPool::allocate()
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

void SlotPool::release(void* slot)
{
    if(!slot)
        return;
    if(kQuarantineSlots == 0) {
        pushFree(slot);
        return;
    }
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
    m_blocks.emplace_back(new std::byte[m_slotSize * kSlotsPerBlock]);
    std::byte* block = m_blocks.back().get();
    // Linked from the end, so that new types are handed out in address order.
    for(std::size_t i = kSlotsPerBlock; i-- > 0;)
        pushFree(block + i * m_slotSize);
}
