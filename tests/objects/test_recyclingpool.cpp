/*
 * Checks that a pool of capacity two reuses freed blocks, last freed first.
 */
#include <gtest/gtest.h>

#include <client/objects/recyclingpool.h>

namespace {

TEST(RecyclingPoolTest, FreedBlocksAreHandedOutAgainUpToTheCapacity)
{
    RecyclingPool<32, 2> pool;
    void* first = pool.allocate();
    void* second = pool.allocate();
    void* third = pool.allocate();
    EXPECT_NE(first, second);
    pool.deallocate(first);
    pool.deallocate(second);
    // Past the capacity: back to the general allocator.
    pool.deallocate(third);
    EXPECT_EQ(pool.allocate(), second);
    EXPECT_EQ(pool.allocate(), first);
    void* fresh = pool.allocate();
    // The address of third is not compared: the general allocator got it back and may hand it out
    // again.
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
    for(void* block : {first, second, fresh})
        ::operator delete(block);
}

} // namespace
