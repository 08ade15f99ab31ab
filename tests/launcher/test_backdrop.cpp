#include <launcher/artwork.h>
#include <launcher/backdrop.h>

#include <gtest/gtest.h>

#include <array>

namespace launcher {
namespace {

// Pixel (x, y) is red 30x, green 60y, blue 200.
Picture gradient(int width, int height)
{
    Picture picture{width, height, {}};
    for(int y = 0; y < height; ++y)
        for(int x = 0; x < width; ++x)
            picture.pixels.insert(picture.pixels.end(),
                                  {static_cast<uint8_t>(30 * x), static_cast<uint8_t>(60 * y), 200});
    return picture;
}

std::array<int, 4> pixel(const Picture& backdrop, int column, int row)
{
    const uint8_t* p = &backdrop.pixels[(static_cast<size_t>(row) * backdrop.width + column) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(MakeBackdrop, CutsScalesAndDarkensTheArtwork)
{
    Picture backdrop = makeBackdrop(gradient(8, 4), 6, 4);
    ASSERT_EQ(backdrop.width, 6);
    ASSERT_EQ(backdrop.pixels.size(), 6u * 4 * 4);
    // Column 0 shows artwork column 2 (the left quarter is cut); the top band adds 0.18.
    EXPECT_EQ(pixel(backdrop, 0, 0), (std::array<int, 4>{54, 8, 24, 255}));
    // The bottom band darkens by (v - 0.55) * 1.6 more.
    EXPECT_EQ(pixel(backdrop, 3, 3), (std::array<int, 4>{63, 47, 46, 255}));

    // Narrower than the used part: it is centred horizontally.
    Picture narrow = makeBackdrop(gradient(8, 4), 3, 4);
    EXPECT_EQ(pixel(narrow, 0, 1), (std::array<int, 4>{86, 27, 42, 255}));
}

TEST(MakeBackdrop, TheBuiltInArtworkDecodesAndCoversTheWindow)
{
    auto artwork = decodeArtwork(builtInArtwork());
    ASSERT_TRUE(artwork) << artwork.error().text;
    EXPECT_EQ(artwork->width, 1536);
    EXPECT_EQ(artwork->height, 1024);
    Picture backdrop = makeBackdrop(*artwork, 1350, 870);
    EXPECT_EQ(backdrop.pixels.size(), 1350u * 870 * 4);
    for(int row : {0, 435, 869})
        for(int column : {0, 675, 1349})
            EXPECT_EQ(pixel(backdrop, column, row)[3], 255);
}

TEST(MakeBackdrop, BadArtworkIsRefused)
{
    std::string png(builtInArtwork());
    for(const std::string& bad : {std::string(), std::string("not a picture"), png.substr(0, 8), png.substr(0, 5000),
                                  png.substr(0, png.size() / 2)})
        EXPECT_FALSE(decodeArtwork(bad)) << bad.size();
}

} // namespace
} // namespace launcher
