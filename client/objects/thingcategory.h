#pragma once

#include <framework/stdext/types.h>

// The kind of an appearance: which of the appearance lists it belongs to.
enum ThingCategory : uint8 {
    ThingCategoryItem = 0,
    ThingCategoryCreature,
    ThingCategoryEffect,
    ThingCategoryMissile,
    ThingInvalidCategory,
    ThingLastCategory = ThingInvalidCategory
};
