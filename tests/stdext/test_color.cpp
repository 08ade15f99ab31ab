/*
 * Checks how colours are read from hex text and names, and how they are written back. Reading is
 * lenient about bad digits but strict about length, case and trailing text, and channels are held
 * as floats that convert to bytes on output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <framework/stdext/cast.h>
#include <framework/stdext/color.h>

TEST(Color, ReadsHexAndNames)
{
    // Six digits give an opaque colour, and eight add the alpha: 80 in hex is 128. Five or seven
    // digits are refused.
    const struct
    {
        const char* text;
        std::optional<Color> color;
    } cases[] = {
        {"#ff000080", Color(255, 0, 0, 128)},
        {"#ff0000", Color::red},
        {"#FF00Aa", Color(255, 0, 170)},
        {"# ff0000", Color::red},    // white space after "#" is skipped
        {"#g10000", Color(0, 0, 0)}, // a pair starting with a non-digit reads 0
        {"#1g0000", Color(1, 0, 0)}, // a bad second digit leaves the first alone
        {"darkGreen", Color(0, 128, 0, 255)},
        {"alpha", Color(0, 0, 0, 0)},
        {"orange", Color(255, 140, 0)},
        {"#ff000", std::nullopt},
        {"#ff00000", std::nullopt},
        {"#", std::nullopt},
        {"DarkGreen", std::nullopt},
        {"red ", std::nullopt},
        {"#ff0000 more", std::nullopt},
        {"", std::nullopt},
        {"ff0000", std::nullopt},
    };
    for(const auto& c : cases) {
        // Blue is not among the expected colours, so a cast that reported success without writing
        // a result would be noticed.
        Color color = Color::blue;
        const bool ok = stdext::try_string_cast(c.text, color);
        EXPECT_EQ(ok, c.color.has_value()) << "'" << c.text << "'";
        if(c.color) {
            EXPECT_EQ(color, *c.color) << "'" << c.text << "'";
        }
    }
}

TEST(Color, WritesEightLowerCaseDigits)
{
    EXPECT_EQ(stdext::to_string(Color::red), "#ff0000ff");
    // 0.5 * 255 is 127.5, which is cut to 127, or 7f, and not rounded up.
    EXPECT_EQ(stdext::to_string(Color(1.0f, 0.5f, 0.0f, 1.0f)), "#ff7f00ff");
    EXPECT_EQ(stdext::to_string(Color::alpha), "#00000000");
    // Every channel byte survives the float form.
    for(int b = 0; b < 256; ++b)
        EXPECT_EQ(Color(b, b, b, b).r(), b);
    // Out-of-range channels keep the low 8 bits; NaN writes as 0.
    EXPECT_EQ(stdext::to_string(Color(2.0f, -1.0f, NAN, 1.0f)), "#fe0100ff");
}

TEST(Color, NamedConstantsAndTextConstructor)
{
    EXPECT_EQ(Color(), Color::white);
    EXPECT_EQ(Color::gray.r(), 160);
    EXPECT_EQ(Color::lightGray.b(), 192);
    EXPECT_EQ(Color::darkPink, Color(128, 0, 128));
    EXPECT_EQ(Color("#00ff00"), Color::green);
    EXPECT_EQ(Color("teal"), Color(0, 255, 255));
    // The constructor has no way to report failure, so unknown text gives the default white.
    EXPECT_EQ(Color("nonsense"), Color::white);
    // Red is in the highest byte and alpha in the lowest.
    EXPECT_EQ(Color::red.rgba(), 0xff0000ffu);
}
