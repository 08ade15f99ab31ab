/*
 * Computes a checksum, a rounding and pseudo-random numbers. Integers and floats draw from
 * separate generators, so drawing one kind does not shift the other's sequence; each is seeded
 * from random_device on first use, until set_random_seed replaces that state.
 */
#include <framework/stdext/math.h>

#include <climits>
#include <cmath>
#include <random>

namespace stdext {

uint32 adler32(const uint8* buffer, std::size_t size)
{
    constexpr uint32 modulus = 65521;
    // The largest block for which b cannot overflow 32 bits before the reduction.
    constexpr std::size_t block = 5552;
    // The single byte 97 makes both sums 98, giving 0x00620062.
    uint32 a = 1, b = 0;
    while(size > 0) {
        const std::size_t length = size < block ? size : block;
        for(std::size_t i = 0; i < length; ++i) {
            a += buffer[i];
            b += a;
        }
        a %= modulus;
        b %= modulus;
        buffer += length;
        size -= length;
    }
    return (b << 16) | a;
}

double round(double x)
{
    return x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

namespace {

std::mt19937& int_generator()
{
    static std::random_device s_device("default");
    static std::mt19937 s_generator(s_device());
    return s_generator;
}

std::mt19937& float_generator()
{
    static std::random_device s_device("default");
    static std::mt19937 s_generator(s_device());
    return s_generator;
}

} // namespace

int random_int(int min, int max)
{
    std::uniform_int_distribution<int> distribution(0, INT_MAX);
    const long long u = distribution(int_generator());
    // In 64 bits so that wide ranges cannot overflow; an empty range gives min.
    const long long span = static_cast<long long>(max) - min + 1;
    if(span <= 0)
        return min;
    // For 1 to 6 the span is 6, so u = 13 gives 1 + 13 % 6 = 2.
    return static_cast<int>(min + u % span);
}

float random_float(float min, float max)
{
    float u;
    // The largest draws round up to 1.0f as floats; drawing again keeps u below 1.
    do
        u = static_cast<float>(float_generator()() * (1.0 / 4294967296.0));
    while(u >= 1.0f);
    return u * (max - min) + min;
}

void set_random_seed(uint32 seed)
{
    int_generator().seed(seed);
    float_generator().seed(seed);
}

} // namespace stdext
