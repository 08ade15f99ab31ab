/*
 * Checks the colours Outfit::getColor gives for clothing indexes, and how an Outfit starts, takes
 * new values and is reset. The colour rule is worked out a second time in expectedColor, and each
 * index from -1 to 255 must match it bit for bit. A list of fixed 8-bit values then guards against
 * both versions being wrong in the same way. The last test follows one outfit through its setters
 * and resetClothes.
 */
#include <gtest/gtest.h>

#include <client/objects/outfit.h>

#include <array>
#include <cmath>

namespace {

// The colour rule again, worked from the table of rows: one float per channel.
struct Rgb
{
    float r, g, b;
};

// Rounds down to a whole step of 1/255, so 0.75 becomes 191/255 (191.25 cut), not 192/255.
// Rounding to nearest would break the exact comparisons.
float cut(float v)
{
    return std::floor(v * 255.0f) / 255.0f;
}

Rgb expectedColor(int index)
{
    // Must come first: index 133 would give row 7, past the end of the seven-entry arrays below.
    if(index > 132 || index < 0)
        return {1.0f, 1.0f, 1.0f};
    // One entry per row of 19 indexes. In each row i = s + d, so a moving channel runs between the
    // row's low d and its high i.
    static const float s[] = {0.25f, 0.1875f, 0.375f, 0.50025f, 1.0f, 0.75f, 0.5f};
    static const float d[] = {0.75f, 0.5625f, 0.375f, 0.24975f, 0.0f, 0.0f, 0.0f};
    static const float i[] = {1.0f, 0.75f, 0.75f, 0.75f, 1.0f, 0.75f, 0.5f};
    const int q = index / 19;
    const int r = index % 19;
    if(r == 0) {
        const float grey = cut(1.0f - float(index) / 19.0f / 7.0f);
        return {grey, grey, grey};
    }
    // Index 77 is row 4, column 1: h = 1/18, segment 0, green = cut(6 * 1 / 18 + 0) = 85/255,
    // giving 255, 85, 0. The order of the float operations matters, as the results are compared
    // without a tolerance.
    const float h = float(double(r) / 18.0);
    const float S = s[q], D = d[q], I = i[q];
    const float K = cut(I), L = cut(D), t = h * 6.0f;
    // Segment bounds: double precision on the float hue, except one half in float.
    int segment = 5;
    if(double(h) < 1.0 / 6.0)
        segment = 0;
    else if(double(h) < 1.0 / 3.0)
        segment = 1;
    else if(h < 0.5f)
        segment = 2;
    else if(double(h) < 2.0 / 3.0)
        segment = 3;
    else if(double(h) < 5.0 / 6.0)
        segment = 4;
    switch(segment) {
    case 0: return {K, cut(6.0f * S * h + D), L};
    case 1: return {cut(I - (t - 1.0f) * S), K, L};
    case 2: return {L, K, cut((t - 2.0f) * S + D)};
    case 3: return {L, cut(I - (t - 3.0f) * S), K};
    case 4: return {cut((t - 4.0f) * S + D), L, K};
    default: return {K, L, cut(I - (t - 5.0f) * S)};
    }
}

TEST(OutfitColor, EveryIndexFollowsTheRuleExactly)
{
    for(int index = -1; index <= 255; ++index) {
        const Color color = Outfit::getColor(index);
        const Rgb expected = expectedColor(index);
        EXPECT_EQ(color.rF(), expected.r) << "index " << index;
        EXPECT_EQ(color.gF(), expected.g) << "index " << index;
        EXPECT_EQ(color.bF(), expected.b) << "index " << index;
        EXPECT_EQ(color.aF(), 1.0f) << "index " << index;
    }
}

TEST(OutfitColor, CheckValuesGreysAndWhiteBeyondTheTable)
{
    struct Case
    {
        int index;
        std::array<int, 3> rgb;
    };
    const Case cases[] = {
        {0, {255, 255, 255}},   {1, {255, 212, 191}},   {9, {191, 255, 255}},  {15, {255, 191, 255}},
        {18, {255, 191, 191}},  {19, {218, 218, 218}},  {38, {182, 182, 182}}, {41, {191, 191, 95}},
        {50, {95, 95, 191}},    {57, {145, 145, 145}},  {58, {191, 106, 63}},  {76, {109, 109, 109}},
        {77, {255, 85, 0}},     {80, {169, 255, 0}},    {86, {0, 169, 255}},   {94, {255, 0, 0}},
        {95, {72, 72, 72}},     {113, {191, 0, 0}},     {114, {36, 36, 36}},   {132, {127, 0, 0}},
        {133, {255, 255, 255}}, {255, {255, 255, 255}}, {-5, {255, 255, 255}},
    };
    for(const Case& c : cases) {
        const Color color = Outfit::getColor(c.index);
        EXPECT_EQ((std::array<int, 3>{color.r(), color.g(), color.b()}), c.rgb) << "index " << c.index;
    }
    // Column 0 of a row is its grey: row 1 gives 1 - 1/7 = 0.857, times 255 = 218.57, cut to 218.
    const int greys[] = {255, 218, 182, 145, 109, 72, 36};
    for(int row = 0; row < 7; ++row)
        EXPECT_EQ(Outfit::getColor(row * 19).r(), greys[row]) << "row " << row;
}

TEST(Outfit, StartsAsACreatureInWhiteAndResetKeepsAddons)
{
    Outfit outfit;
    EXPECT_EQ(outfit.getCategory(), ThingCategoryCreature);
    EXPECT_EQ(outfit.getId(), 128);
    EXPECT_EQ(outfit.getAuxId(), 0);
    for(const Color& c : {outfit.getHeadColor(), outfit.getBodyColor(), outfit.getLegsColor(), outfit.getFeetColor()})
        EXPECT_EQ(c, Color::white);

    outfit.setHead(77);
    outfit.setBody(94);
    outfit.setLegs(132);
    // 200 lies beyond the table, so the feet turn white.
    outfit.setFeet(200);
    EXPECT_EQ(outfit.getHeadColor(), Outfit::getColor(77));
    EXPECT_EQ(outfit.getLegsColor(), Outfit::getColor(132));
    EXPECT_EQ(outfit.getFeetColor(), Color::white);
    outfit.setAddons(3);
    outfit.setMount(400);

    // Index 0 is the white grey of row 0, so the body goes from red (94) back to white.
    outfit.resetClothes();
    EXPECT_EQ(outfit.getHead() + outfit.getBody() + outfit.getLegs() + outfit.getFeet(), 0);
    EXPECT_EQ(outfit.getBodyColor(), Color::white);
    EXPECT_EQ(outfit.getMount(), 0);
    EXPECT_EQ(outfit.getAddons(), 3);
}

} // namespace
