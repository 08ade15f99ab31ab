/*
 * Encrypts and decrypts buffers in place, widest form first. On x86-64 the AVX2 form takes the
 * whole 128-byte groups if the processor has it, SSE2 the 64-byte groups left over, and the scalar
 * loop the last blocks. Each stage returns the bytes it did, and the next starts there: 216 bytes
 * split into 128, 64 and 24. Blocks do not depend on each other, so the split does not change the
 * result.
 */
#include <framework/net/xtea.h>

#if defined(__x86_64__)
#include <emmintrin.h>

#include <framework/net/xteawide.h>
#define ZX_XTEA_WIDE 1
#endif

namespace {

constexpr uint32 kDelta = 0x9E3779B9;
constexpr int kCycles = 32;

uint32 loadWord(const uint8* p)
{
    // The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
    // Bytes 78 56 34 12 give 0x12345678.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32>(p[3]) << 24);
}

void storeWord(uint8* p, uint32 v)
{
    p[0] = static_cast<uint8>(v);
    p[1] = static_cast<uint8>(v >> 8);
    p[2] = static_cast<uint8>(v >> 16);
    p[3] = static_cast<uint8>(v >> 24);
}

#if ZX_XTEA_WIDE

// SSE2 is part of every x86-64 processor: four lanes.
struct Sse2
{
    using V = __m128i;
    static constexpr std::size_t kLanes = 4;

    static V set1(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static V add(V a, V b) { return _mm_add_epi32(a, b); }
    static V sub(V a, V b) { return _mm_sub_epi32(a, b); }
    /// (((v << 4) ^ (v >> 5)) + v) ^ k
    static V mix(V v, V k)
    {
        return _mm_xor_si128(_mm_add_epi32(_mm_xor_si128(_mm_slli_epi32(v, 4), _mm_srli_epi32(v, 5)), v), k);
    }
    // Four blocks as the first words in one vector and the second words in the other.
    static void load(const uint8_t* p, V& v0, V& v1)
    {
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        // Picks words 0 and 2 of both halves, the next line words 1 and 3. The float casts only
        // relabel the bits.
        v0 = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        v1 = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static void store(uint8_t* p, V v0, V v1)
    {
        // Interleaves the words again, so each block returns to its own place.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi32(v0, v1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi32(v0, v1));
    }
};

RoundKeys roundKeys(const xtea::Key& key)
{
    RoundKeys keys;
    uint32 sum = 0;
    for(int i = 0; i < kCycles; ++i) {
        // Taken before delta is added, and the second key after it: cycle 0 uses key[0] and then
        // key[3], cycle 1 starts with key[1].
        keys.first[i] = sum + key[sum & 3];
        sum += kDelta;
        keys.second[i] = sum + key[(sum >> 11) & 3];
    }
    return keys;
}

bool hasAvx2()
{
    // Asked once and kept; running AVX2 code on a processor without it would crash.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// The bytes that the widest form on this processor did; the caller does the rest.
std::size_t encryptWide(uint8* data, std::size_t size, const xtea::Key& key)
{
    // Below 64 bytes not even one SSE2 group fits, so computing the round keys would be wasted.
    if(size < 2 * 8 * Sse2::kLanes)
        return 0;
    const RoundKeys keys = roundKeys(key);
    std::size_t done = hasAvx2() ? xtea_detail::encryptAvx2(data, size, keys) : 0;
    return done + cipherWide<Sse2, true>(data + done, size - done, keys);
}

std::size_t decryptWide(uint8* data, std::size_t size, const xtea::Key& key)
{
    if(size < 2 * 8 * Sse2::kLanes)
        return 0;
    const RoundKeys keys = roundKeys(key);
    std::size_t done = hasAvx2() ? xtea_detail::decryptAvx2(data, size, keys) : 0;
    return done + cipherWide<Sse2, false>(data + done, size - done, keys);
}

#else

std::size_t encryptWide(uint8*, std::size_t, const xtea::Key&)
{
    // Nothing done, so the scalar loop takes the whole buffer.
    return 0;
}
std::size_t decryptWide(uint8*, std::size_t, const xtea::Key&)
{
    return 0;
}

#endif

} // namespace

void xtea::encrypt(uint8* data, std::size_t size, const Key& key)
{
    const std::size_t done = encryptWide(data, size, key);
    encryptScalar(data + done, size - done, key);
}

void xtea::decrypt(uint8* data, std::size_t size, const Key& key)
{
    const std::size_t done = decryptWide(data, size, key);
    decryptScalar(data + done, size - done, key);
}

void xtea::encryptScalar(uint8* data, std::size_t size, const Key& key)
{
    // A tail shorter than 8 bytes is left as it was.
    for(std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = loadWord(data + offset);
        uint32 v1 = loadWord(data + offset + 4);
        uint32 sum = 0;
        for(int i = 0; i < kCycles; ++i) {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
            sum += kDelta;
            // Uses the v0 just changed, so the two halves cannot be swapped or computed together.
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        }
        storeWord(data + offset, v0);
        storeWord(data + offset + 4, v1);
    }
}

void xtea::decryptScalar(uint8* data, std::size_t size, const Key& key)
{
    for(std::size_t offset = 0; offset + 8 <= size; offset += 8) {
        uint32 v0 = loadWord(data + offset);
        uint32 v1 = loadWord(data + offset + 4);
        // The sum that encryption ends with, wrapped to 32 bits: 0xC6EF3720. The loop undoes the
        // steps from there in reverse order, v1 before v0, and ends at 0.
        uint32 sum = kDelta * kCycles;
        for(int i = 0; i < kCycles; ++i) {
            v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
            sum -= kDelta;
            v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        }
        storeWord(data + offset, v0);
        storeWord(data + offset + 4, v1);
    }
}
