#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace nettest {

// The published XTEA routines, written out here independently of the engine's: one 64-bit
// block as v[0], v[1] (little-endian words), 32 cycles.
inline void referenceEncipher(uint32_t v[2], const uint32_t key[4])
{
    uint32_t v0 = v[0], v1 = v[1], sum = 0;
    const uint32_t delta = 0x9E3779B9;
    for(unsigned i = 0; i < 32; i++) {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        sum += delta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    }
    v[0] = v0;
    v[1] = v1;
}

inline void referenceDecipher(uint32_t v[2], const uint32_t key[4])
{
    uint32_t v0 = v[0], v1 = v[1];
    const uint32_t delta = 0x9E3779B9;
    uint32_t sum = delta * 32;
    for(unsigned i = 0; i < 32; i++) {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        sum -= delta;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
    }
    v[0] = v0;
    v[1] = v1;
}

/// Applies one of the routines to every 8-byte block of the text (the host is little-endian).
inline std::string referenceBlocks(std::string data, const uint32_t key[4], bool encrypt)
{
    for(size_t i = 0; i + 8 <= data.size(); i += 8) {
        uint32_t v[2];
        std::memcpy(v, data.data() + i, 8);
        encrypt ? referenceEncipher(v, key) : referenceDecipher(v, key);
        std::memcpy(data.data() + i, v, 8);
    }
    return data;
}

} // namespace nettest
