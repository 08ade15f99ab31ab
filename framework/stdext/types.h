#pragma once

#include <cstddef>
#include <cstdint>

// Fixed-width integer names used across the engine. The 64-bit ones are spelled as
// long long so that their demangled names read "unsigned long long" / "long long",
// the names scripts see in cast errors, on every platform.
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = unsigned long long;
using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = long long;

static_assert(sizeof(uint64) == 8 && sizeof(int64) == 8, "64-bit integers expected");
