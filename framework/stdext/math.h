#pragma once

#include <cstddef>
#include <type_traits>

#include <framework/stdext/types.h>

namespace stdext {

/// The Adler-32 checksum (RFC 1950) of the bytes; 1 for none.
uint32 adler32(const uint8* buffer, std::size_t size);

/// Rounds to the nearest whole number, halves away from zero (0 gives -0).
double round(double x);

/// A pseudo-random integer from min to max inclusive (min when max < min).
int random_int(int min, int max);
/// A pseudo-random float from min (inclusive) to max (exclusive).
float random_float(float min, float max);
/// Reseeds both generators, for reproducible runs in tests.
void set_random_seed(uint32 seed);

template<typename T>
T random_range(T min, T max)
{
    static_assert(std::is_arithmetic_v<T>, "random_range takes numbers");
    if constexpr(std::is_floating_point_v<T>)
        return static_cast<T>(random_float(static_cast<float>(min), static_cast<float>(max)));
    else
        return static_cast<T>(random_int(static_cast<int>(min), static_cast<int>(max)));
}

} // namespace stdext
