/*
 * Checks that two lock objects in one process compete for a name, and that a refused one can
 * retry.
 */
#include <gtest/gtest.h>

#include <framework/core/instancelock.h>

TEST(InstanceLock, SecondIsRefusedUntilTheFirstIsReleased)
{
    const std::string name = "Local\\ZorvanexTest.SecondIsRefused";
    InstanceLock first;
    ASSERT_EQ(first.create(name), InstanceLock::Result::Created);
    EXPECT_TRUE(first.isHeld());

    InstanceLock second;
    EXPECT_EQ(second.create(name), InstanceLock::Result::AlreadyExists);
    EXPECT_FALSE(second.isHeld());
    // Being refused counts as a result, not a system error.
    EXPECT_EQ(second.error(), 0);

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_EQ(second.create(name), InstanceLock::Result::Created);
}
