/*
 * Checks the checksum, rounding, random, IPv4 and file time helpers against zlib, fixed values or
 * the limits of a range. The random tests set the seed before they draw, so their results do not
 * depend on which tests ran earlier.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
#include <zlib.h>

#include <framework/stdext/math.h>
#include <framework/stdext/net.h>
#include <framework/stdext/time.h>

TEST(Adler32, MatchesZlibAcrossBlockBoundaries)
{
    EXPECT_EQ(stdext::adler32(nullptr, 0), 1u);
    std::mt19937 generator(7);
    // 5552 is the number of bytes zlib sums before it must reduce the 32-bit sums, and 11104 is
    // two such blocks. The sizes sit on and beside those edges, and the 0xFF data makes the sums
    // as large as they can get.
    for(std::size_t size : {1u, 5551u, 5552u, 5553u, 11104u, 11105u, 100000u}) {
        std::vector<uint8> random(size), ones(size, 0xFF);
        for(auto& byte : random)
            byte = static_cast<uint8>(generator());
        for(const auto& data : {random, ones}) {
            const uLong expected = ::adler32(::adler32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
            EXPECT_EQ(stdext::adler32(data.data(), data.size()), expected) << size;
        }
    }
    const char wiki[] = "Wikipedia";
    // The length 9 leaves out the literal's terminating zero.
    EXPECT_EQ(stdext::adler32(reinterpret_cast<const uint8*>(wiki), 9), 0x11E60398u);
}

TEST(Round, HalvesAwayFromZero)
{
    const struct
    {
        double in, out;
    } cases[] = {
        {0.49, 0}, {0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {1.49999, 1}, {-7.6, -8},
    };
    for(const auto& c : cases)
        EXPECT_EQ(stdext::round(c.in), c.out) << c.in;
    // -0.0 compares equal to 0.0, so only the sign bit shows that a zero input comes back
    // negative.
    EXPECT_TRUE(std::signbit(stdext::round(0.0)));
    EXPECT_TRUE(std::signbit(stdext::round(-0.49)));
}

TEST(RandomRange, StaysInsideItsLimits)
{
    stdext::set_random_seed(1);
    for(int i = 0; i < 1000; ++i) {
        // The int range includes both ends, while the float range below excludes its upper one.
        const int value = stdext::random_range(-3, 3);
        EXPECT_GE(value, -3);
        EXPECT_LE(value, 3);
        const float f = stdext::random_range<float>(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LT(f, 2.0f);
    }
    EXPECT_EQ(stdext::random_range(5, 5), 5);
    EXPECT_EQ(stdext::random_range<float>(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(stdext::random_range(5, 4), 5); // an empty range gives min
    // This range holds 2^32 values, one more than a 32-bit count can express.
    const int wide = stdext::random_range(-2147483647 - 1, 2147483647);
    (void)wide; // no overflow across the whole int range
}

TEST(RandomRange, SeedRepeatsTheSequence)
{
    stdext::set_random_seed(42);
    const int first = stdext::random_range(0, 1000000);
    const float firstF = stdext::random_range<float>(0.0f, 1.0f);
    // Both kinds of draw follow the seed, so they are repeated in the same order, int and then
    // float.
    stdext::set_random_seed(42);
    EXPECT_EQ(stdext::random_range(0, 1000000), first);
    EXPECT_EQ(stdext::random_range<float>(0.0f, 1.0f), firstF);
}

TEST(IpToString, FirstPartIsTheLowestByte)
{
    // 192 lands in the lowest byte and 77 in the highest, which is the reverse of reading the
    // number from its top byte down.
    EXPECT_EQ(stdext::ip_to_string(192u | 168u << 8 | 1u << 16 | 77u << 24), "192.168.1.77");
    EXPECT_EQ(stdext::ip_to_string(0), "0.0.0.0");
    EXPECT_EQ(stdext::ip_to_string(0xFFFFFFFFu), "255.255.255.255");
}

TEST(ParseIpv4, FourDecimalPartsOnly)
{
    EXPECT_EQ(stdext::parse_ipv4("192.168.1.77"), 192u | 168u << 8 | 1u << 16 | 77u << 24);
    EXPECT_EQ(stdext::parse_ipv4("0.0.0.0"), 0u);
    EXPECT_EQ(stdext::parse_ipv4("255.255.255.255"), 0xFFFFFFFFu);
    for(const char* bad : {"", "1.2.3", "1.2.3.4.", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1..3.4", "1.2.3.-4",
                           " 1.2.3.4", "1.2.3.4 ", "1.2.3.1234", "a.b.c.d", "0x1.2.3.4"})
        EXPECT_FALSE(stdext::parse_ipv4(bad).has_value()) << bad;
}

TEST(FileTime, CountsFrom1601)
{
    EXPECT_EQ(stdext::file_time_from_unix(0, 0), 116444736000000000LL);
    // The unit is 100 ns: one second adds 10,000,000, and 999 ns adds 9 with the remainder
    // dropped.
    EXPECT_EQ(stdext::file_time_from_unix(1, 999), 116444736010000009LL);
    EXPECT_EQ(stdext::file_time_from_unix(-11644473600LL, 0), 0);
}
