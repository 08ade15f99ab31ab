/*
 * Checks a constant sum, so passing shows only that GoogleTest builds and runs.
 */
#include <gtest/gtest.h>
TEST(Smoke, Builds) { EXPECT_EQ(1 + 1, 2); }
