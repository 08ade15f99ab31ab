#include <client/objects/slotpool.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Slots over several blocks: apart by at least their size, aligned, and a released one taken
// again before the pool grows.
TEST(SlotPoolTest, SlotsAreSeparateAlignedAndReused)
{
    constexpr std::size_t objectSize = 100;
    SlotPool pool(objectSize);
    std::vector<void*> slots;
    for(int i = 0; i < 2500; ++i) {
        slots.push_back(pool.allocate());
        std::memset(slots.back(), i & 0xFF, objectSize);
    }
    std::set<std::uintptr_t> addresses;
    for(void* slot : slots) {
        const auto address = reinterpret_cast<std::uintptr_t>(slot);
        EXPECT_EQ(address % alignof(std::max_align_t), 0u);
        addresses.insert(address);
    }
    ASSERT_EQ(addresses.size(), slots.size());
    // A block (1,024 slots) starts on a cache line.
    for(const int first : {0, 1024, 2048})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[first]) % 64, 0u);
    // Neighbours in one block lie a slot apart; those of different blocks farther.
    std::uintptr_t previous = 0;
    for(const std::uintptr_t address : addresses) {
        if(previous) {
            EXPECT_GE(address - previous, objectSize);
        }
        previous = address;
    }
    for(int i = 0; i < 2500; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(slots[i])[objectSize - 1], i & 0xFF);

    pool.release(slots[7]);
    pool.release(slots[1200]);
    // Under the address sanitizer, only once the quarantine has let them go.
    const std::size_t quarantined = SlotPool::kQuarantineSlots;
    for(std::size_t i = 0; i < quarantined; ++i)
        pool.release(slots[1201 + i]);
    EXPECT_EQ(pool.allocate(), slots[1200]);
    EXPECT_EQ(pool.allocate(), slots[7]);
    for(std::size_t i = 0; i < slots.size(); ++i)
        if(i <= 1200 || i > 1200 + quarantined)
            pool.release(slots[i]);
}

// A stale pointer to a freed slot reads poisoned memory even after the next allocation.
TEST(SlotPoolTest, AFreedSlotIsKeptOutOfUseUnderTheAddressSanitizer)
{
    if(SlotPool::kQuarantineSlots == 0)
        GTEST_SKIP() << "no address sanitizer";
    SlotPool pool(64);
    auto* freed = static_cast<volatile char*>(pool.allocate());
    pool.release(const_cast<char*>(freed));
    void* next = pool.allocate();
    EXPECT_NE(next, freed);
    EXPECT_DEATH((void)freed[0], "use-after-poison");
    pool.release(next);
}

} // namespace
