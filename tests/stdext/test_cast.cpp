/*
 * Checks the conversions between text and values, the printf-like formatter, and the readable type
 * names that cast errors carry. The table tests go through one helper, which takes an optional: a
 * value must come out of the cast, and an empty optional means that the cast must throw with the
 * exact message. Int and float have parsers of their own, while the unsigned types follow stream
 * rules, so the same text can pass for one and fail for the other.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <framework/stdext/cast.h>
#include <framework/stdext/color.h>
#include <framework/stdext/format.h>
#include <framework/stdext/rect.h>

namespace {

// The source type's name is taken from class_name, because the full name of std::string differs
// between standard libraries.
std::string castMessage(const std::string& to)
{
    return "failed to cast value of type '" + stdext::class_name<std::string>() + "' to type '" + to + "'";
}

// The type name is passed as literal text, so the wording in the message is checked and not just
// compared with itself.
template<typename T>
void expectCast(const std::string& text, std::optional<T> expected, const std::string& typeName)
{
    if(expected) {
        EXPECT_EQ(stdext::string_cast<T>(text), *expected) << "'" << text << "'";
        return;
    }
    try {
        stdext::string_cast<T>(text);
        ADD_FAILURE() << "'" << text << "' should not cast";
    } catch(const stdext::cast_exception& e) {
        EXPECT_EQ(e.what(), castMessage(typeName)) << "'" << text << "'";
    }
}

} // namespace

// Kept out of the unnamed namespace, which would otherwise become part of the name that class_name
// returns.
class UIWidgetStandIn
{};

TEST(Cast, IntTakesOnlyDigitsAndALeadingMinus)
{
    // Text without digits, empty or a lone minus, gives 0. Numbers out of range stop at the
    // nearest limit: 99999999999 becomes 2147483647. The lowest int is written as a subtraction
    // because 2147483648 does not fit an int literal.
    const struct
    {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"007", 7},
        {"-12", -12},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1-2", std::nullopt},
        {"12a", std::nullopt},
        {"x", std::nullopt},
        {"1.5", std::nullopt},
    };
    for(const auto& c : cases)
        expectCast<int>(c.text, c.value, "int");
}

TEST(Cast, FloatTakesOneInnerPoint)
{
    // The point may be neither the first nor the last character. In "-.5" the minus comes first,
    // so it passes where ".5" does not.
    const struct
    {
        const char* text;
        std::optional<float> value;
    } cases[] = {
        {"1.5", 1.5f},         {"-.5", -0.5f},         {"", 0.0f},           {"42", 42.0f},
        {"-3.25", -3.25f},     {".5", std::nullopt},   {"5.", std::nullopt}, {"1.2.3", std::nullopt},
        {"1e5", std::nullopt}, {"1.5 ", std::nullopt}, {"+1", std::nullopt},
    };
    for(const auto& c : cases)
        expectCast<float>(c.text, c.value, "float");
}

TEST(Cast, UnsignedNumbersUseTheWholeStream)
{
    // Leading spaces are skipped but trailing ones refuse the cast. Unlike int, empty text fails,
    // and 70000, above the limit of 65535, is refused rather than clamped.
    const struct
    {
        const char* text;
        std::optional<unsigned short> value;
    } shorts[] = {
        {"  12", 12},       {"65535", 65535},     {"12 ", std::nullopt}, {"70000", std::nullopt},
        {"", std::nullopt}, {"1x", std::nullopt},
    };
    for(const auto& c : shorts)
        expectCast<unsigned short>(c.text, c.value, "unsigned short");
    // This value is above the highest int, so it would be lost on a detour through a signed type.
    expectCast<unsigned int>("4000000000", 4000000000u, "unsigned int");
    expectCast<unsigned int>("1\t", std::nullopt, "unsigned int");
}

TEST(Cast, GeometryAndColourNameTheirTypes)
{
    expectCast<Rect>("10 20 30 40", Rect(10, 20, 30, 40), "TRect<int>");
    // Too few numbers fail, and so does anything left over after the last one, as in the next
    // line.
    expectCast<Rect>("10 20 30", std::nullopt, "TRect<int>");
    expectCast<Size>("1 2 3", std::nullopt, "TSize<int>");
    expectCast<Point>("1 x", std::nullopt, "TPoint<int>");
    expectCast<Color>("red ", std::nullopt, "Color");

    Color color;
    EXPECT_TRUE(stdext::try_string_cast("#00ff00", color));
    EXPECT_EQ(color, Color::green);
    // Colour names are case-sensitive.
    EXPECT_FALSE(stdext::try_string_cast("Red", color));
}

TEST(Cast, SplitCastStopsAtTheFirstBadPart)
{
    EXPECT_EQ(stdext::split_cast<int>("1 -2 3"), (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(stdext::split_cast<float>("0.5,2", ","), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(stdext::split_cast<Color>("red #0000ff"), (std::vector<Color>{Color::red, Color::blue}));
    EXPECT_EQ(stdext::split_cast<int>("1  2"), (std::vector<int>{1, 0, 2})); // an empty int text is 0
    EXPECT_THROW(stdext::split_cast<int>("1 x 2"), stdext::cast_exception);
    // The double space leaves an empty part between the two names, and unlike int, a colour cannot
    // be read from empty text.
    EXPECT_THROW(stdext::split_cast<Color>("red  blue"), stdext::cast_exception);
}

TEST(Cast, ValuesToText)
{
    EXPECT_EQ(stdext::logged_cast(true), "true");
    EXPECT_EQ(stdext::logged_cast(false), "false");
    EXPECT_EQ(stdext::logged_cast(-42), "-42");
    EXPECT_EQ(stdext::logged_cast(4000000000u), "4000000000");
    EXPECT_EQ(stdext::logged_cast(static_cast<unsigned short>(7)), "7");
    EXPECT_EQ(stdext::to_string(Rect(10, 20, 30, 40)), "10 20 30 40");
    EXPECT_EQ(stdext::unsafe_cast<std::string>(12), "12");
    // The second argument is what comes back when the cast fails; nothing is thrown.
    EXPECT_EQ(stdext::unsafe_cast<int>(std::string("x"), 5), 5);
}

TEST(Format, BuildsPrintfTextOfAnyLength)
{
    EXPECT_EQ(stdext::format("Unable to load module '%s': %s", std::string("game"), "missing"),
              "Unable to load module 'game': missing");
    EXPECT_EQ(stdext::format("no creature with id %u", 4000000000u), "no creature with id 4000000000");
    EXPECT_EQ(stdext::format("%d%%, %x, %.2f", -3, 255, 1.5), "-3%, ff, 1.50");
    // Text held as unsigned char is accepted for %s without a cast.
    const unsigned char driver[] = "llvmpipe";
    EXPECT_EQ(stdext::format("%s", driver), "llvmpipe");
    EXPECT_EQ(stdext::format("plain"), "plain");
    EXPECT_EQ(stdext::format(""), "");

    // Lengths around the first buffer size need the second pass.
    for(std::size_t length : {1023u, 1024u, 1025u, 5000u}) {
        // The terminating null needs room too: 1023 characters take 1024 bytes, and 1024 take
        // 1025.
        const std::string text(length, 'a');
        EXPECT_EQ(stdext::format("%s", text), text) << length;
    }
}

TEST(ClassName, PlainNamesWithoutDecoration)
{
    EXPECT_EQ(stdext::class_name<int>(), "int");
    EXPECT_EQ(stdext::class_name<UIWidgetStandIn>(), "UIWidgetStandIn");
    EXPECT_EQ(stdext::class_name<Color>(), "Color");
    EXPECT_EQ(stdext::class_name<TPoint<float>>(), "TPoint<float>");
    EXPECT_EQ(stdext::class_name<uint64>(), "unsigned long long");
    // The result points to a buffer that is kept between calls. The next two checks depend on this
    // one having filled it, so their order matters.
    EXPECT_EQ(std::string(stdext::demangle_type_name(typeid(Rect).name())), "TRect<int>");
    // A name that does not demangle leaves the buffer as it was.
    EXPECT_EQ(std::string(stdext::demangle_type_name("not a mangled name!")), "TRect<int>");
    EXPECT_EQ(std::string(stdext::demangle_type_name(nullptr)), "TRect<int>");
}

TEST(Exception, CarriesItsMessage)
{
    try {
        stdext::throw_exception("node-tree broken");
    } catch(const std::exception& e) {
        EXPECT_STREQ(e.what(), "node-tree broken");
    }
    stdext::cast_exception empty;
    // An exception made without a message gives empty text, not a null pointer.
    EXPECT_STREQ(empty.what(), "");
    // The type arguments are the source type first, then the target.
    EXPECT_EQ(std::string(stdext::cast_exception::make<std::string, int>().what()), castMessage("int"));
}
