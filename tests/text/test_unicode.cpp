#include <framework/text/hexdigit.h>
#include <framework/text/unicode.h>

#include <gtest/gtest.h>

namespace zxtext {
namespace {

TEST(TextUnicode, DecodesEachWellFormedLengthAndStopsAtTheSequenceEnd)
{
    struct Case
    {
        std::string bytes;
        char32_t value;
        std::size_t length;
    };
    const Case cases[] = {
        {"az", U'a', 1},
        {"\xC2\x80z", 0x80, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBFz", 0x10FFFF, 4},
    };
    for(const Case& c : cases) {
        const CodePoint code = decodeUtf8(c.bytes);
        EXPECT_TRUE(code.wellFormed) << testing::PrintToString(c.bytes);
        EXPECT_EQ(code.value, c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(code.length, c.length) << testing::PrintToString(c.bytes);
    }
}

// An ill-formed sequence takes its longest well-formed beginning, so that one replacement stands
// for it and decoding goes on at the next byte that could start a sequence.
TEST(TextUnicode, IllFormedUtf8TakesItsLongestWellFormedBeginning)
{
    const std::pair<std::string, std::size_t> cases[] = {
        {"\x80", 1},             // a lone continuation byte
        {"\xC0\xAF", 1},         // an overlong lead byte starts nothing
        {"\xC1\xBF", 1},         //
        {"\xE0\x9F\xBF", 1},     // an overlong three-byte form
        {"\xED\xA0\x80", 1},     // a surrogate
        {"\xF0\x8F\xBF\xBF", 1}, // an overlong four-byte form
        {"\xF4\x90\x80\x80", 1}, // beyond U+10FFFF
        {"\xF5\x80", 1},         //
        {"\xFF", 1},             //
        {"\xE2\x82", 2},         // cut at the end
        {"\xE2\x82z", 2},        // cut by another character
        {"\xF0\x9F\x98", 3},     //
    };
    for(const auto& [bytes, length] : cases) {
        const CodePoint code = decodeUtf8(bytes);
        EXPECT_FALSE(code.wellFormed) << testing::PrintToString(bytes);
        EXPECT_EQ(code.value, s_replacementCharacter) << testing::PrintToString(bytes);
        EXPECT_EQ(code.length, length) << testing::PrintToString(bytes);
    }
}

TEST(TextUnicode, WholeTextsAreRefusedOrReplacedAsAsked)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string units = u"a\u00E9\u20AC\U0001F600";
    for(Malformed malformed : {Malformed::Refuse, Malformed::Replace}) {
        EXPECT_EQ(utf8ToUtf16(text, malformed), units);
        EXPECT_EQ(utf16ToUtf8(units, malformed), text);
        EXPECT_EQ(utf8ToUtf16("", malformed), u"");
        // No limit on the length, and a NUL is a character like any other.
        const std::string longText(100000, '\0');
        EXPECT_EQ(utf16ToUtf8(*utf8ToUtf16(longText, malformed), malformed), longText);
    }

    EXPECT_EQ(utf8ToUtf16("x\xE2\x82z\x80", Malformed::Refuse), std::nullopt);
    EXPECT_EQ(utf8ToUtf16("x\xE2\x82z\x80", Malformed::Replace), u"x\uFFFDz\uFFFD");

    const std::u16string lone = {u'x', char16_t(0xDC00), char16_t(0xD800), u'z', char16_t(0xD83D)};
    EXPECT_EQ(utf16ToUtf8(lone, Malformed::Refuse), std::nullopt);
    EXPECT_EQ(utf16ToUtf8(lone, Malformed::Replace), "x\uFFFD\uFFFDz\uFFFD");
}

TEST(TextUnicode, EncodesEveryLengthBackToItsBytes)
{
    for(unsigned value : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string bytes;
        appendUtf8(bytes, value);
        const CodePoint decoded = decodeUtf8(bytes);
        EXPECT_TRUE(decoded.wellFormed) << value;
        EXPECT_EQ(decoded.value, value);
        EXPECT_EQ(decoded.length, bytes.size());
        std::u16string units;
        appendUtf16(units, value);
        EXPECT_EQ(units.size(), value >= 0x10000 ? 2u : 1u);
        EXPECT_EQ(decodeUtf16(units).value, value);
    }
}

TEST(TextHexDigit, ReadsBothLetterCasesAndNothingElse)
{
    EXPECT_EQ(hexDigitValue('0'), 0);
    EXPECT_EQ(hexDigitValue('9'), 9);
    EXPECT_EQ(hexDigitValue('a'), 10);
    EXPECT_EQ(hexDigitValue('F'), 15);
    for(char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'})
        EXPECT_EQ(hexDigitValue(c), -1) << c;
}

} // namespace
} // namespace zxtext
