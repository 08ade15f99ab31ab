#pragma once

// The XTEA rounds over several blocks at once, written against a small set of vector
// operations so that the SSE2 and AVX2 forms share them. Private to xtea*.cpp; every
// includer gets its own copy (anonymous namespace), compiled for its own instruction set.

#include <cstddef>
#include <cstdint>

namespace xtea_detail {

// Per cycle, the two words that the rounds add to the shifted halves: sum + key[...]; the
// same for every block, so they are computed once per call.
struct RoundKeys
{
    uint32_t first[32];
    uint32_t second[32];
};

// The eight-lane form (xteaavx2.cpp, built for AVX2): the bytes done, as cipherWide.
std::size_t encryptAvx2(uint8_t* data, std::size_t size, const RoundKeys& keys);
std::size_t decryptAvx2(uint8_t* data, std::size_t size, const RoundKeys& keys);

} // namespace xtea_detail

namespace {

using xtea_detail::RoundKeys;

/// Encrypts or decrypts the leading whole groups of 2 * Ops::kLanes blocks (two vectors at a
/// time, to keep the processor busy along the long chain of rounds); returns the bytes done.
template<class Ops, bool Encrypt>
std::size_t cipherWide(uint8_t* data, std::size_t size, const RoundKeys& keys)
{
    using V = typename Ops::V;
    constexpr std::size_t kGroup = 2 * 8 * Ops::kLanes;
    std::size_t offset = 0;
    for(; offset + kGroup <= size; offset += kGroup) {
        uint8_t* p = data + offset;
        V a0, a1, b0, b1;
        Ops::load(p, a0, a1);
        Ops::load(p + kGroup / 2, b0, b1);
        for(int c = 0; c < 32; ++c) {
            const int i = Encrypt ? c : 31 - c;
            const V k1 = Ops::set1(keys.first[i]);
            const V k2 = Ops::set1(keys.second[i]);
            if(Encrypt) {
                a0 = Ops::add(a0, Ops::mix(a1, k1));
                b0 = Ops::add(b0, Ops::mix(b1, k1));
                a1 = Ops::add(a1, Ops::mix(a0, k2));
                b1 = Ops::add(b1, Ops::mix(b0, k2));
            } else {
                a1 = Ops::sub(a1, Ops::mix(a0, k2));
                b1 = Ops::sub(b1, Ops::mix(b0, k2));
                a0 = Ops::sub(a0, Ops::mix(a1, k1));
                b0 = Ops::sub(b0, Ops::mix(b1, k1));
            }
        }
        Ops::store(p, a0, a1);
        Ops::store(p + kGroup / 2, b0, b1);
    }
    return offset;
}

} // namespace
