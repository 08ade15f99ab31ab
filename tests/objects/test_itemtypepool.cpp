#include <client/objects/itemtypepool.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Slots over several blocks: apart by at least their size, aligned, and a released one taken
// again before the pool grows.
TEST(ItemTypePoolTest, SlotsAreSeparateAlignedAndReused)
{
    constexpr std::size_t objectSize = 100;
    ItemTypePool pool(objectSize);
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
    // Neighbours in one block lie a slot apart; those of different blocks farther.
    std::uintptr_t previous = 0;
    for(const std::uintptr_t address : addresses) {
        if(previous)
            EXPECT_GE(address - previous, objectSize);
        previous = address;
    }
    for(int i = 0; i < 2500; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(slots[i])[objectSize - 1], i & 0xFF);

    pool.release(slots[7]);
    pool.release(slots[1200]);
    EXPECT_EQ(pool.allocate(), slots[1200]);
    EXPECT_EQ(pool.allocate(), slots[7]);
    for(void* slot : slots)
        pool.release(slot);
}

} // namespace
