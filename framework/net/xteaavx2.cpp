// The eight-lane form of the XTEA rounds. This file alone is compiled for AVX2; xtea.cpp
// calls it only on processors that have it.

#include <immintrin.h>

#include <framework/net/xteawide.h>

namespace {

struct Avx2
{
    using V = __m256i;
    static constexpr std::size_t kLanes = 8;

    static V set1(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V add(V a, V b) { return _mm256_add_epi32(a, b); }
    static V sub(V a, V b) { return _mm256_sub_epi32(a, b); }
    /// (((v << 4) ^ (v >> 5)) + v) ^ k
    static V mix(V v, V k)
    {
        return _mm256_xor_si256(_mm256_add_epi32(_mm256_xor_si256(_mm256_slli_epi32(v, 4), _mm256_srli_epi32(v, 5)), v),
                                k);
    }
    // Eight blocks as the first words in one vector and the second words in the other (the
    // order of the lanes does not matter, store undoes load).
    static void load(const uint8_t* p, V& v0, V& v1)
    {
        const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m256 b = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
        v0 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        v1 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static void store(uint8_t* p, V v0, V v1)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_unpacklo_epi32(v0, v1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_unpackhi_epi32(v0, v1));
    }
};

} // namespace

std::size_t xtea_detail::encryptAvx2(uint8_t* data, std::size_t size, const RoundKeys& keys)
{
    return cipherWide<Avx2, true>(data, size, keys);
}

std::size_t xtea_detail::decryptAvx2(uint8_t* data, std::size_t size, const RoundKeys& keys)
{
    return cipherWide<Avx2, false>(data, size, keys);
}
