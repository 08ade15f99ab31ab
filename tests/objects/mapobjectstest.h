#pragma once

#include <gtest/gtest.h>

#include "mapobjectsfixture.h"
#include "thingtypefixture.h"

namespace test {

// The effect and missile appearances loaded, and the map emptied after each test so that no
// thing outlives it.
class MapObjectsTest : public ThingTypeTest
{
protected:
    void SetUp() override
    {
        ThingTypeTest::SetUp();
        ASSERT_TRUE(load(mapObjectsDat(), {1000}));
    }
    void TearDown() override
    {
        drainMap();
        ThingTypeTest::TearDown();
    }
};

} // namespace test
