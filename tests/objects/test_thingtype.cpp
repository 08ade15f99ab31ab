/*
 * Checks single appearances rather than whole files: how texture dimensions are chosen, what a
 * newly made ThingType answers, and how a loaded one behaves when its geometry leaves nothing to
 * draw. The first two tests need no loaded data; the Appearance tests build a file in memory, load
 * it and then look items up by id.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

#include <tests/support/recordingpainter.h>

namespace {

class Appearance : public test::ThingTypeTest
{};

} // namespace

TEST(ThingTypeTexture, BestDimensionIsTheSmallestPowerOfTwoArea)
{
    struct Case
    {
        int width, height, frames;
        Size tiles;
    };
    // Width times height times frames gives the tiles needed: 2 by 2 with 5 frames is 20, so 4 by
    // 8 (32) is chosen. 2000 frames and a width of 33 both stop at 32 by 32.
    const Case cases[] = {
        {1, 1, 1, {1, 1}}, {1, 1, 3, {2, 2}},      {1, 1, 4, {2, 2}},      {1, 1, 5, {2, 4}},    {2, 2, 5, {4, 8}},
        {3, 1, 2, {4, 2}}, {1, 1, 1024, {32, 32}}, {1, 1, 2000, {32, 32}}, {33, 1, 1, {32, 32}},
    };
    for(const Case& c : cases)
        EXPECT_EQ(ThingType::getBestTextureDimension(c.width, c.height, c.frames), c.tiles)
            << c.width << "x" << c.height << " " << c.frames;
}

TEST(ThingTypeDefaults, ANewAppearanceIsNullAndDrawsNothing)
{
    const ThingTypePtr type(new ThingType);
    EXPECT_TRUE(type->isNull());
    EXPECT_EQ(type->getCategory(), ThingInvalidCategory);
    EXPECT_EQ(type->getId(), 0);
    EXPECT_EQ(type->getSize(), Size(-1, -1));
    EXPECT_EQ(type->getExactSize(), 0);
    for(int code = 0; code < ThingLastAttr; ++code)
        EXPECT_FALSE(type->hasAttribute(static_cast<ThingAttr>(code))) << code;
    EXPECT_EQ(type->getLight().intensity, 0);
    EXPECT_EQ(type->getLight().color, 215);
    EXPECT_TRUE(type->getMarketData().name.empty());
    RecordingPainter painter;
    type->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, 0);
    EXPECT_TRUE(painter.take().empty());

    // The setter and the getter have opposite senses: setPathable(false) makes isNotPathable true.
    type->setPathable(false);
    EXPECT_TRUE(type->isNotPathable());
    type->setPathable(true);
    EXPECT_FALSE(type->isNotPathable());
}

TEST_F(Appearance, TextLengthPrefersWritableOnce)
{
    datgen::DatFile file;
    // Item 100 holds 100 under code 8 and 200 under code 9, and the length from code 9 is the one
    // returned.
    file.at(0, 100).u16(8, 100).u16(9, 200);
    file.at(0, 101).u16(8, 100);
    ASSERT_TRUE(load(file, {1000}));
    EXPECT_EQ(item(100)->getMaxTextLength(), 200);
    EXPECT_EQ(item(101)->getMaxTextLength(), 100);
}

// Without a picture to build from an appearance draws nothing and has no size.
TEST_F(Appearance, ZeroGeometryAndBadIndexesDrawNothing)
{
    datgen::DatFile file;
    file.at(0, 100).group().width = 0;
    file.at(0, 101).group().patternY = 0;
    ASSERT_TRUE(load(file, {1000}));
    RecordingPainter painter;
    for(uint16 id : {100, 101}) {
        item(id)->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, 0);
        EXPECT_EQ(item(id)->getExactSize(), 0);
        EXPECT_FALSE(item(id)->getTexture(0));
    }
    item(100)->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, 1);
    item(100)->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, -1);
    EXPECT_TRUE(painter.take().empty());
}
