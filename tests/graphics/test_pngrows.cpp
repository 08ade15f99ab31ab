// The row filters undone a pixel at a time, in place and into another row, against the
// byte-at-a-time loop, for every pixel size and filter, on rows long enough to leave the first pixel and with random bytes (every predictor
// branch is taken), with and without the SSE4.1 forms.

#include <framework/graphics/pngrows.h>
#include <framework/graphics/pngunfilter.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(PngRows, UnfilterMatchesTheScalarLoopForEveryPixelSizeAndFilter)
{
    std::mt19937 gen(5);
    for(const bool sse41 : {true, false})
        for(const size_t unit : {1, 2, 3, 4, 6, 8})
            for(const uint8_t filter : {0, 1, 2, 3, 4, 5})
                for(const size_t pixels : {1, 2, 7, 64}) {
                    SCOPED_TRACE(testing::Message() << "unit " << unit << " filter " << int(filter) << " pixels "
                                                    << pixels << (sse41 ? "" : " without SSE4.1"));
                    pngunfilter::allowSse41(sse41);
                    const size_t length = unit * pixels;
                    std::vector<uint8_t> prev(length), row(length);
                    for(auto& b : prev)
                        b = uint8_t(gen());
                    for(auto& b : row)
                        b = uint8_t(gen());
                    std::vector<uint8_t> expected = row;
                    pngrows::unfilterRowScalar(filter, expected.data(), prev.data(), length, unit);
                    // Into another row, which starts as garbage; the filtered row stays as it was.
                    std::vector<uint8_t> into(length, 0xA5);
                    const std::vector<uint8_t> filtered = row;
                    pngrows::unfilterRowTo(filter, into.data(), row.data(), prev.data(), length, unit);
                    EXPECT_EQ(into, expected);
                    EXPECT_EQ(row, filtered);
                    pngrows::unfilterRow(filter, row.data(), prev.data(), length, unit);
                    EXPECT_EQ(row, expected);
                }
    pngunfilter::allowSse41(true);
}

// Two Paeth rows undone side by side give what two rows undone one after the other give; where
// there is no such form, nothing is written.
TEST(PngRows, PaethPairMatchesTwoRowsOneAfterTheOther)
{
    std::mt19937 gen(9);
    for(const bool sse41 : {true, false})
        for(const size_t unit : {1, 2, 3, 4, 6, 8})
            for(const size_t pixels : {1, 2, 7, 64}) {
                SCOPED_TRACE(testing::Message()
                             << "unit " << unit << " pixels " << pixels << (sse41 ? "" : " without SSE4.1"));
                pngunfilter::allowSse41(sse41);
                const size_t length = unit * pixels;
                std::vector<uint8_t> prev(length), first(length), second(length);
                for(auto* row : {&prev, &first, &second})
                    for(auto& b : *row)
                        b = uint8_t(gen());
                std::vector<uint8_t> expected0 = first, expected1 = second;
                pngrows::unfilterRowScalar(4, expected0.data(), prev.data(), length, unit);
                pngrows::unfilterRowScalar(4, expected1.data(), expected0.data(), length, unit);

                std::vector<uint8_t> into0(length, 0xA5), into1(length, 0x5A);
                if(pngunfilter::unfilterPaethPair(into0.data(), into1.data(), first.data(), second.data(), prev.data(),
                                                  length, unit)) {
                    EXPECT_EQ(into0, expected0);
                    EXPECT_EQ(into1, expected1);
                } else {
                    EXPECT_EQ(into0, std::vector<uint8_t>(length, 0xA5));
                    EXPECT_EQ(into1, std::vector<uint8_t>(length, 0x5A));
                }
            }
    pngunfilter::allowSse41(true);
}
