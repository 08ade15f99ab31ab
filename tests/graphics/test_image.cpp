/*
 * Exercises Image in memory and through files. The memory tests fill a small picture with
 * makeImage, run one operation and read the result back with pixelAt or getPixels; their expected
 * values are worked out by hand, including integer truncation. The file tests use the ImageFiles
 * fixture, which writes PNG bytes into a temporary resource directory that Image then reads by its
 * virtual path. Pixels are compared exactly, so a change in rounding, clipping or alpha handling
 * shows up.
 */
#include <framework/core/resourcemanager.h>
#include <framework/graphics/image.h>
#include <framework/stdext/exception.h>

#include <tests/graphics/pngfixture.h>
#include <tests/support/resourcedirtest.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace pngfixture;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

using Pixel = std::array<uint8_t, 4>;

// Pixels are listed row by row. The copy takes its length from the vector, so more than width *
// height entries would write past the image's buffer.
ImagePtr makeImage(int width, int height, std::vector<Pixel> pixels)
{
    ImagePtr image(new Image(Size(width, height)));
    std::memcpy(image->getPixelData(), pixels.data(), pixels.size() * 4);
    return image;
}

// The offset is (y * width + x) * 4, so (1, 2) in an image 4 wide starts at byte 36. Coordinates
// are not checked and must lie inside the image.
Pixel pixelAt(const ImagePtr& image, int x, int y)
{
    Pixel p;
    std::memcpy(p.data(), &image->getPixels()[(size_t(y) * image->getWidth() + x) * 4], 4);
    return p;
}

TEST(Image, StartsZeroedOrWithACopyOfThePixels)
{
    Image blank(Size(2, 3), 4);
    EXPECT_EQ(blank.getPixels(), std::vector<uint8_t>(24, 0));
    EXPECT_EQ(blank.getWidth(), 2);
    EXPECT_EQ(blank.getHeight(), 3);
    EXPECT_EQ(blank.getBpp(), 4);

    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Image copy(Size(2, 1), 4, bytes);
    EXPECT_EQ(copy.getPixels(), std::vector<uint8_t>(bytes, bytes + 8));
}

// The second pixel differs from yellow only by alpha 254 and so counts as outside the mask. It
// turns into transparent black, like the third.
TEST(Image, OverwriteMaskComparesAllFourChannels)
{
    ImagePtr image = makeImage(3, 1, {Pixel{255, 255, 0, 255}, Pixel{255, 255, 0, 254}, Pixel{0, 0, 0, 0}});
    image->overwriteMask(Color::yellow, Color::white, Color::alpha);
    EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 2, 0), (Pixel{0, 0, 0, 0}));
}

// Any alpha above 0 is copied as it is, without blending: half has alpha 1 and still replaces the
// base. Only clear is skipped, which is why (1, 2) is missing from the first case. At (-1, -1)
// just the sprite's lower right pixel lands on the canvas.
TEST(Image, BlitCopiesOpaquePixelsAndClipsToTheImage)
{
    const Pixel red{255, 0, 0, 255}, half{0, 0, 255, 1}, clear{9, 9, 9, 0};
    const ImagePtr sprite = makeImage(2, 2, {red, half, clear, red});
    const Pixel base{7, 7, 7, 7};
    struct Case
    {
        Point dest;
        std::set<std::pair<int, int>> changed;
    };
    const Case cases[] = {
        {Point(1, 1), {{1, 1}, {2, 1}, {2, 2}}},
        {Point(3, 3), {{3, 3}}},
        {Point(-1, -1), {{0, 0}}},
        {Point(2, -1), {{3, 0}}},
        {Point(4, 0), {}},
        {Point(-2, 0), {}},
    };
    for(const Case& c : cases) {
        ImagePtr canvas = makeImage(4, 4, std::vector<Pixel>(16, base));
        canvas->blit(c.dest, sprite);
        for(int y = 0; y < 4; ++y)
            for(int x = 0; x < 4; ++x) {
                const bool changed = c.changed.count({x, y}) > 0;
                // Subtracting dest turns canvas coordinates into sprite coordinates. They are
                // looked up only for changed pixels, since elsewhere they can fall outside the
                // sprite.
                const Pixel expected = changed ? pixelAt(sprite, x - c.dest.x, y - c.dest.y) : base;
                EXPECT_EQ(pixelAt(canvas, x, y), expected)
                    << "dest " << c.dest.x << "," << c.dest.y << " at " << x << "," << y;
            }
    }
    // A null sprite leaves the canvas as it was.
    ImagePtr canvas = makeImage(1, 1, {base});
    canvas->blit(Point(0, 0), nullptr);
    EXPECT_EQ(pixelAt(canvas, 0, 0), base);
}

// Unlike blit, paste also copies pixels with alpha 0, such as a. Columns beyond the target are
// dropped, and rows the source lacks keep the base.
TEST(Image, PasteCopiesEveryPixelInsideTheImage)
{
    const Pixel a{1, 2, 3, 0}, b{4, 5, 6, 255}, base{7, 7, 7, 7};
    ImagePtr small = makeImage(2, 2, std::vector<Pixel>(4, base));
    small->paste(makeImage(3, 1, {a, b, b}));
    EXPECT_EQ(pixelAt(small, 0, 0), a);
    EXPECT_EQ(pixelAt(small, 1, 0), b);
    EXPECT_EQ(pixelAt(small, 0, 1), base);

    ImagePtr tall = makeImage(1, 3, std::vector<Pixel>(3, base));
    tall->paste(makeImage(2, 2, {a, b, b, a}));
    EXPECT_EQ(pixelAt(tall, 0, 0), a);
    EXPECT_EQ(pixelAt(tall, 0, 1), b);
    EXPECT_EQ(pixelAt(tall, 0, 2), base);
}

TEST(Image, NextMipmapAveragesCountedPixels)
{
    // 2 x 2 with alphas 255, 255, 0 and 10: the two opaque pixels give the colour, alpha 510 / 4.
    ImagePtr block = makeImage(
        2, 2, {Pixel{100, 0, 50, 255}, Pixel{201, 40, 0, 255}, Pixel{255, 255, 255, 0}, Pixel{255, 255, 255, 10}});
    ASSERT_TRUE(block->nextMipmap());
    EXPECT_EQ(block->getSize(), Size(1, 1));
    // Red is (100 + 201) / 2 = 150 after truncation. Colour is divided by the two counted pixels
    // but alpha by all four, and the alpha of 10 is left out of the sum, which would otherwise
    // give 130.
    EXPECT_EQ(pixelAt(block, 0, 0), (Pixel{150, 20, 25, 127}));

    // 5 x 3 gives 2 x 1 from columns 0 to 3 of rows 0 and 1; the last row and column are not read.
    std::vector<Pixel> pixels(15, Pixel{0, 0, 0, 0});
    // The white border would raise the averages if it were read. Without it, the left block's red
    // is (0 + 10 + 0 + 10) / 4 = 5.
    for(int y = 0; y < 3; ++y)
        for(int x = 0; x < 5; ++x)
            pixels[y * 5 + x] =
                (x == 4 || y == 2) ? Pixel{255, 255, 255, 255} : Pixel{uint8_t(x * 10), uint8_t(y * 10), 0, 200};
    ImagePtr wide = makeImage(5, 3, pixels);
    ASSERT_TRUE(wide->nextMipmap());
    EXPECT_EQ(wide->getSize(), Size(2, 1));
    EXPECT_EQ(pixelAt(wide, 0, 0), (Pixel{5, 5, 0, 200}));
    EXPECT_EQ(pixelAt(wide, 1, 0), (Pixel{25, 5, 0, 200}));

    // No pixel counted: black with alpha from nothing.
    ImagePtr faint = makeImage(2, 2, std::vector<Pixel>(4, Pixel{90, 90, 90, 15}));
    ASSERT_TRUE(faint->nextMipmap());
    EXPECT_EQ(pixelAt(faint, 0, 0), (Pixel{0, 0, 0, 0}));
}

// With one side already 1, pixels are averaged in pairs. The second pair has one counted pixel, so
// its colour stays 200 while alpha becomes 255 / 2 = 127. In the column of three the last pixel is
// left over and not read.
TEST(Image, NextMipmapOfALineAveragesAlongIt)
{
    ImagePtr row =
        makeImage(4, 1, {Pixel{10, 20, 30, 255}, Pixel{30, 40, 50, 255}, Pixel{200, 0, 0, 255}, Pixel{0, 0, 0, 0}});
    ASSERT_TRUE(row->nextMipmap());
    EXPECT_EQ(row->getSize(), Size(2, 1));
    EXPECT_EQ(pixelAt(row, 0, 0), (Pixel{20, 30, 40, 255}));
    EXPECT_EQ(pixelAt(row, 1, 0), (Pixel{200, 0, 0, 127}));

    ImagePtr column = makeImage(1, 3, {Pixel{0, 0, 0, 100}, Pixel{100, 100, 100, 100}, Pixel{1, 1, 1, 1}});
    ASSERT_TRUE(column->nextMipmap());
    EXPECT_EQ(column->getSize(), Size(1, 1));
    EXPECT_EQ(pixelAt(column, 0, 0), (Pixel{50, 50, 50, 100}));

    const std::vector<uint8_t> before = column->getPixels();
    // A 1 x 1 image cannot shrink further: the call returns false and changes nothing.
    EXPECT_FALSE(column->nextMipmap());
    EXPECT_EQ(column->getSize(), Size(1, 1));
    EXPECT_EQ(column->getPixels(), before);
}

TEST(Image, NextMipmapKeepsTheBytesPerPixel)
{
    // 2 x 2 of luminance, luminance-alpha (the transparent pixel is not counted) and RGB.
    const std::vector<std::pair<int, std::vector<uint8_t>>> cases = {
        {1, {10, 20, 30, 40}},
        {2, {100, 255, 200, 255, 50, 0, 60, 10}},
        {3, {10, 20, 30, 30, 40, 50, 50, 60, 70, 70, 80, 90}},
    };
    // Matches cases by index. Formats without alpha count all four pixels: (10 + 20 + 30 + 40) / 4
    // = 25. With alpha, 100 and 200 give 150, and alpha is 510 / 4 = 127.
    const std::vector<std::vector<uint8_t>> halved = {{25}, {150, 127}, {40, 50, 60}};
    for(size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        ImagePtr image(new Image(Size(2, 2), cases[i].first, cases[i].second.data()));
        ASSERT_TRUE(image->nextMipmap());
        EXPECT_EQ(image->getSize(), Size(1, 1));
        EXPECT_EQ(image->getPixels(), halved[i]);
        EXPECT_EQ(image->getBpp(), cases[i].first);
    }
}

// A work directory mounted as the search path and the write directory.
class ImageFiles : public test::ResourceDirTest
{
protected:
    // Building the string from a range keeps the zero bytes that PNG data contains.
    void writeFile(const std::string& name, const Bytes& bytes) const
    {
        m_dir.write(name, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(ImageFiles, LoadAddsThePngExtension)
{
    const Raster picture = randomRaster(3, 2, 6, 8, 9);
    writeFile("icons/sword.png", standalonePng(picture));
    for(const char* name : {"icons/sword", "icons/sword.png"}) {
        ImagePtr image = Image::load(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->getSize(), Size(3, 2));
        EXPECT_EQ(image->getBpp(), 4);
        // The raster holds 16-bit samples; at depth 8 each fits a byte, so the narrowing loses
        // nothing.
        EXPECT_EQ(image->getPixels(), std::vector<uint8_t>(picture.samples.begin(), picture.samples.end())) << name;
    }
}

// Three outcomes are told apart: a file that is not a PNG gives null without a log line, a missing
// file gives null and an error naming the completed path, and loadPNG throws for a missing file.
TEST_F(ImageFiles, LoadFailures)
{
    m_dir.write("notes.png", "just some text");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Image::load("/notes"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(Image::load("/icons/none"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, StartsWith("ERROR: unable to load image '/icons/none.png': unable to open file"));

    EXPECT_THROW(Image::loadPNG("/icons/none.png"), stdext::exception);
}

TEST_F(ImageFiles, LoadTakesTheDefaultImageOfAnAnimation)
{
    const Raster first = solidRgba(2, 2, 10, 20, 30, 255), second = solidRgba(2, 2, 40, 50, 60, 255);
    const Bytes firstData = zlibCompress(scanlines(first, false));
    const Bytes secondData = zlibCompress(scanlines(second, false));
    // The image data is the first frame: slot 1.
    writeFile("framed.png", PngWriter()
                                .ihdr(first)
                                .actl(2)
                                .fctl(2, 2, 0, 0)
                                .idat(firstData)
                                .fctl(2, 2, 0, 0)
                                .fdat(secondData)
                                .iend()
                                .bytes());
    // The image data comes before the animation: slot 0.
    writeFile("outside.png",
              PngWriter().ihdr(first).actl(1).idat(secondData).fctl(2, 2, 0, 0).fdat(firstData).iend().bytes());
    // The picture in IDAT is wanted, wherever it stands. The two files swap their colours, so a
    // loader that took a fixed slot would fail on one of them.
    const std::pair<const char*, const Raster*> expected[] = {{"/framed", &first}, {"/outside", &second}};
    for(const auto& [name, raster] : expected) {
        ImagePtr image = Image::load(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->getPixels(), std::vector<uint8_t>(raster->samples.begin(), raster->samples.end())) << name;
    }
}

// The pixels include colours under low alpha, so a round trip that premultiplied them would not
// compare equal.
TEST_F(ImageFiles, SavePngWritesAFileThatLoadsBack)
{
    ImagePtr image = makeImage(3, 2,
                               {Pixel{1, 2, 3, 4}, Pixel{255, 0, 0, 255}, Pixel{0, 0, 0, 0}, Pixel{9, 8, 7, 6},
                                Pixel{0, 255, 0, 128}, Pixel{5, 5, 5, 5}});
    image->savePNG("/saved.png");
    ImagePtr loaded = Image::loadPNG("/saved.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getSize(), image->getSize());
    EXPECT_EQ(loaded->getPixels(), image->getPixels());

    // A plain file takes the place of the directory, so nothing can be created beneath it and
    // savePNG has to throw.
    m_dir.write("blocker", "a file where a directory would be");
    EXPECT_THAT([&] { image->savePNG("/blocker/out.png"); },
                testing::ThrowsMessage<stdext::exception>(HasSubstr("failed to create file '/blocker/out.png'")));
}

} // namespace
