#include <framework/graphics/pngunfilter.h>

#include <cstring>

#include <framework/graphics/pngrows.h>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
// SSE4.1 serves only where the processor has it (hasSse41); the build's target stays SSE2.
#include <smmintrin.h>
#define ZX_TARGET_SSE41 __attribute__((target("sse4.1")))
#endif

namespace pngunfilter {

namespace {

// One-byte and two-byte pixels (and every size where there are no vector units): the scalar
// loops with the unit known at compile time. The row is read from src and written to dst (the
// same row or another); start is where the pixel loop resumes.
template<size_t U>
void averageScalar(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length, size_t start = 0)
{
    for(size_t i = start; i < U && i < length; ++i)
        dst[i] = uint8_t(src[i] + (prev[i] >> 1));
    for(size_t i = start > U ? start : U; i < length; ++i)
        dst[i] = uint8_t(src[i] + ((unsigned(dst[i - U]) + prev[i]) >> 1));
}

template<size_t U>
void paethScalar(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length, size_t start = 0)
{
    for(size_t i = start; i < U && i < length; ++i)
        dst[i] = uint8_t(src[i] + prev[i]);
    for(size_t i = start > U ? start : U; i < length; ++i)
        dst[i] = uint8_t(src[i] + pngrows::paeth(dst[i - U], prev[i], prev[i - U]));
}

template<size_t U>
void subScalar(uint8_t* dst, const uint8_t* src, size_t length, size_t start = 0)
{
    for(size_t i = start; i < U && i < length; ++i)
        dst[i] = src[i];
    for(size_t i = start > U ? start : U; i < length; ++i)
        dst[i] = uint8_t(src[i] + dst[i - U]);
}

#if defined(__SSE2__) && defined(__x86_64__)

// A pixel of U bytes in the low bytes of a vector, and back.
template<size_t U>
__m128i loadPixel(const uint8_t* p)
{
    uint64_t v = 0;
    std::memcpy(&v, p, U);
    return _mm_cvtsi64_si128(int64_t(v));
}

template<size_t U>
void storePixel(uint8_t* p, __m128i x)
{
    const uint64_t v = uint64_t(_mm_cvtsi128_si64(x));
    std::memcpy(p, &v, U);
}

__m128i abs16(__m128i x)
{
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// (mask & yes) | (~mask & no)
__m128i select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Before the first pixel the left and upper-left neighbours are zero, which makes both
// predictors give the first-pixel rule (half the byte above, the byte above) without a case.
template<size_t U>
void sub(uint8_t* dst, const uint8_t* src, size_t length)
{
    __m128i left = _mm_setzero_si128();
    size_t i = 0;
    for(; i + U <= length; i += U) {
        left = _mm_add_epi8(loadPixel<U>(src + i), left);
        storePixel<U>(dst + i, left);
    }
    subScalar<U>(dst, src, length, i);
}

template<size_t U>
void average(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length)
{
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    size_t i = 0;
    for(; i + U <= length; i += U) {
        const __m128i up = loadPixel<U>(prev + i);
        // The rounded-up mean less the carried-out low bit is (left + up) >> 1.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
        left = _mm_add_epi8(loadPixel<U>(src + i), mean);
        storePixel<U>(dst + i, left);
    }
    averageScalar<U>(dst, src, prev, length, i);
}

// Each pixel's predictor waits on the pixel before it, so the time is the length of that chain.
// The bytes stay in 16-bit lanes between pixels, and only what depends on the left pixel a is on
// the chain: pa = |b - c| and the sums of the filtered byte with b and with c are made off it;
// pb = |a - c| and pc = |a + b - 2c| = |a - (2c - b)| are one step from a each, and the result
// is the sum chosen, not a predictor added afterwards.
template<size_t U>
void paeth(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0xff);
    __m128i a = zero, c = zero;
    size_t i = 0;
    for(; i + U <= length; i += U) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel<U>(prev + i), zero);
        const __m128i filtered = _mm_unpacklo_epi8(loadPixel<U>(src + i), zero);
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i pa = abs16(bc);
        const __m128i k = _mm_sub_epi16(c, bc);
        const __m128i withB = _mm_and_si128(_mm_add_epi16(filtered, b), lowByte);
        const __m128i withC = _mm_and_si128(_mm_add_epi16(filtered, c), lowByte);
        const __m128i withA = _mm_and_si128(_mm_add_epi16(filtered, a), lowByte);
        const __m128i pb = abs16(_mm_sub_epi16(a, c));
        const __m128i pc = abs16(_mm_sub_epi16(a, k));
        const __m128i withBOrC = select(_mm_cmpgt_epi16(pb, pc), withC, withB);
        a = select(_mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc)), withBOrC, withA);
        storePixel<U>(dst + i, _mm_packus_epi16(a, a));
        c = b;
    }
    paethScalar<U>(dst, src, prev, length, i);
}

// One pixel of the same with SSE4.1's absolute value and blend: a, b, c and the filtered bytes
// in 16-bit lanes, the unfiltered pixel out.
ZX_TARGET_SSE41 inline __m128i paethStepSse41(__m128i a, __m128i b, __m128i c, __m128i filtered)
{
    const __m128i lowByte = _mm_set1_epi16(0xff);
    const __m128i bc = _mm_sub_epi16(b, c);
    const __m128i pa = _mm_abs_epi16(bc);
    const __m128i k = _mm_sub_epi16(c, bc);
    const __m128i withB = _mm_and_si128(_mm_add_epi16(filtered, b), lowByte);
    const __m128i withC = _mm_and_si128(_mm_add_epi16(filtered, c), lowByte);
    const __m128i withA = _mm_and_si128(_mm_add_epi16(filtered, a), lowByte);
    const __m128i pb = _mm_abs_epi16(_mm_sub_epi16(a, c));
    const __m128i pc = _mm_abs_epi16(_mm_sub_epi16(a, k));
    const __m128i withBOrC = _mm_blendv_epi8(withB, withC, _mm_cmpgt_epi16(pb, pc));
    return _mm_blendv_epi8(withA, withBOrC, _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc)));
}

template<size_t U>
ZX_TARGET_SSE41 __m128i loadPixel16(const uint8_t* p)
{
    return _mm_cvtepu8_epi16(loadPixel<U>(p));
}

template<size_t U>
ZX_TARGET_SSE41 void paethSse41(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length)
{
    __m128i a = _mm_setzero_si128(), c = a;
    size_t i = 0;
    for(; i + U <= length; i += U) {
        const __m128i b = loadPixel16<U>(prev + i);
        a = paethStepSse41(a, b, c, loadPixel16<U>(src + i));
        storePixel<U>(dst + i, _mm_packus_epi16(a, a));
        c = b;
    }
    paethScalar<U>(dst, src, prev, length, i);
}

// Two rows, the second over the first: the chains of the two are apart, so the processor runs
// them side by side, and the pair takes little more than one row's time.
template<size_t U>
ZX_TARGET_SSE41 void paethPairSse41(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1,
                                    const uint8_t* prev, size_t length)
{
    __m128i a0 = _mm_setzero_si128(), c0 = a0, a1 = a0, c1 = a0;
    size_t i = 0;
    for(; i + U <= length; i += U) {
        const __m128i b0 = loadPixel16<U>(prev + i);
        a0 = paethStepSse41(a0, b0, c0, loadPixel16<U>(src0 + i));
        a1 = paethStepSse41(a1, a0, c1, loadPixel16<U>(src1 + i));
        storePixel<U>(dst0 + i, _mm_packus_epi16(a0, a0));
        storePixel<U>(dst1 + i, _mm_packus_epi16(a1, a1));
        c0 = b0;
        c1 = a0;
    }
    paethScalar<U>(dst0, src0, prev, length, i);
    paethScalar<U>(dst1, src1, dst0, length, i);
}

bool s_sse41Allowed = true;

bool hasSse41()
{
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has && s_sse41Allowed;
}

template<size_t U>
void paethPixels(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length)
{
    if(hasSse41())
        paethSse41<U>(dst, src, prev, length);
    else
        paeth<U>(dst, src, prev, length);
}

template<size_t U>
bool paethPair(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, const uint8_t* prev,
               size_t length)
{
    if(U < 3 || !hasSse41())
        return false;
    paethPairSse41<U>(dst0, dst1, src0, src1, prev, length);
    return true;
}

#else

template<size_t U>
void sub(uint8_t* dst, const uint8_t* src, size_t length)
{
    subScalar<U>(dst, src, length);
}
template<size_t U>
void average(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length)
{
    averageScalar<U>(dst, src, prev, length);
}
template<size_t U>
void paethPixels(uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length)
{
    paethScalar<U>(dst, src, prev, length);
}
template<size_t U>
bool paethPair(uint8_t*, uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, size_t)
{
    return false;
}

#endif

template<size_t U>
bool unfilter(uint8_t filterType, uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length)
{
    switch(filterType) {
    case 1: U >= 3 ? sub<U>(dst, src, length) : subScalar<U>(dst, src, length); return true;
    case 3: U >= 3 ? average<U>(dst, src, prev, length) : averageScalar<U>(dst, src, prev, length); return true;
    case 4: U >= 3 ? paethPixels<U>(dst, src, prev, length) : paethScalar<U>(dst, src, prev, length); return true;
    default: return false;
    }
}

} // namespace

void allowSse41(bool allowed)
{
#if defined(__SSE2__) && defined(__x86_64__)
    s_sse41Allowed = allowed;
#else
    (void)allowed;
#endif
}

bool unfilterPixels(uint8_t filterType, uint8_t* dst, const uint8_t* src, const uint8_t* prev, size_t length,
                    size_t unit)
{
    switch(unit) {
    case 1: return unfilter<1>(filterType, dst, src, prev, length);
    case 2: return unfilter<2>(filterType, dst, src, prev, length);
    case 3: return unfilter<3>(filterType, dst, src, prev, length);
    case 4: return unfilter<4>(filterType, dst, src, prev, length);
    case 6: return unfilter<6>(filterType, dst, src, prev, length);
    case 8: return unfilter<8>(filterType, dst, src, prev, length);
    default: return false;
    }
}

bool unfilterPaethPair(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, const uint8_t* prev,
                       size_t length, size_t unit)
{
    switch(unit) {
    case 3: return paethPair<3>(dst0, dst1, src0, src1, prev, length);
    case 4: return paethPair<4>(dst0, dst1, src0, src1, prev, length);
    case 6: return paethPair<6>(dst0, dst1, src0, src1, prev, length);
    case 8: return paethPair<8>(dst0, dst1, src0, src1, prev, length);
    default: return false;
    }
}

} // namespace pngunfilter
