/*
 * Checks the UTF-8 validator and the conversions between UTF-8, Latin-1 and UTF-16. Bad input is
 * treated differently by target: the conversion from UTF-8 to Latin-1 drops it, while those
 * between UTF-8 and UTF-16 put U+FFFD in its place. The latter two also stop at a zero and give an
 * empty result when the output gets too long. Non-ASCII input is written as byte values or
 * escapes, so the encoding of the source does not matter.
 */
#include <gtest/gtest.h>

#include <framework/stdext/string.h>

namespace {
std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}
}

TEST(Unicode, ValidUtf8)
{
    const struct
    {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain\ttext\r\n", true},
        {"", true},
        {bytes({0xC3, 0xA9}), true},
        {bytes({0xE2, 0x82, 0xAC}), true},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), true},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {std::string("ok\0", 3) + bytes({0xFF}), true}, // stops at the first zero
        {bytes({0x7F}), false},
        {bytes({0x01}), false}, // control characters
        {bytes({0xC0, 0x80}), false},
        {bytes({0xC1, 0xBF}), false}, // overlong
        {bytes({0xE0, 0x9F, 0x80}), false},
        {bytes({0xED, 0xA0, 0x80}), false}, // overlong, surrogate
        {bytes({0xF0, 0x8F, 0x80, 0x80}), false},
        {bytes({0xF4, 0x90, 0x80, 0x80}), false},
        {bytes({0xF5, 0x80, 0x80, 0x80}), false},
        {bytes({0xC3}), false},
        {bytes({0xE2, 0x82}), false},
        {bytes({0x80}), false},
    };
    // The rejected rows sit on the edges of the encoding: E0 9F 80 would give U+07C0, which fits
    // two bytes, ED A0 80 gives the surrogate U+D800, and F4 90 80 80 gives 0x110000, one past the
    // last code point. PrintToString keeps zeros and unprintable bytes readable in a failure.
    for(const auto& c : cases)
        EXPECT_EQ(stdext::is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Unicode, Utf8ToLatin1)
{
    const struct
    {
        std::string utf8, latin1;
    } cases[] = {
        {bytes({0x5A, 0x6F, 0xC3, 0xAB}), bytes({0x5A, 0x6F, 0xEB})},
        {bytes({0xC3, 0xA9}), bytes({0xE9})},
        {bytes({0xC2, 0xA2}), bytes({0xA2})},
        {bytes({0xC2, 0xA0, 0xC2, 0xA1, 0xC2, 0xBB, 'x'}), "x"}, // dropped
        {bytes({0xE2, 0x82, 0xAC, 'a'}), "a"},                   // outside Latin-1
        {bytes({0xF0, 0x9F, 0x98, 0x80, 'b'}), "b"},
        {bytes({0x01, 0x80, 0xFF, 'c', 0x7F}), bytes({'c', 0x7F})},
        {bytes({'d', 0xC3}), "d"}, // truncated sequence adds nothing
        {bytes({'d', 0xC2}), "d"},
        {bytes({0xE2, 0x82}), ""},
    };
    // C3 AB decodes as (3 << 6) + 0x2B = 0xEB. Not every character up to 0xFF is kept: A2 passes,
    // but A0, A1 and BB are dropped.
    for(const auto& c : cases)
        EXPECT_EQ(stdext::utf8_to_latin1(c.utf8), c.latin1) << testing::PrintToString(c.utf8);
}

TEST(Unicode, Latin1ToUtf8)
{
    EXPECT_EQ(stdext::latin1_to_utf8(bytes({0x5A, 0x6F, 0xEB})), bytes({0x5A, 0x6F, 0xC3, 0xAB}));
    // Control bytes do not pass unchanged: 0x01 comes out as U+0081, while the tab and 0x7F below
    // stay as they are.
    EXPECT_EQ(stdext::latin1_to_utf8(bytes({0x01})), bytes({0xC2, 0x81}));
    EXPECT_EQ(stdext::latin1_to_utf8(bytes({0xA0, 0xFF, 0x7F, '\t'})), bytes({0xC2, 0xA0, 0xC3, 0xBF, 0x7F, '\t'}));
    // Every Latin-1 letter survives the round trip.
    for(int b = 0xC0; b <= 0xFF; ++b) {
        // The loop starts at 0xC0 because some lower characters, such as 0xA0, are dropped on the
        // way back.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(stdext::utf8_to_latin1(stdext::latin1_to_utf8(one)), one) << b;
    }
}

TEST(Unicode, Utf16Conversions)
{
    EXPECT_EQ(stdext::utf8_to_utf16("abc"), u"abc");
    // The last character lies above U+FFFF and takes a surrogate pair, D83D DE00, so nine bytes
    // become four units.
    EXPECT_EQ(stdext::utf8_to_utf16(bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80})),
              u"\u00e9\u20ac\U0001F600");
    // The explicit length keeps the zero inside the string; the conversion is what stops there.
    EXPECT_EQ(stdext::utf8_to_utf16(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(stdext::utf8_to_utf16(bytes({'a', 0xFF, 'b'})), u"a\uFFFDb");
    // A sequence cut short after a valid start counts as one error, and the 'b' that ends it is
    // kept.
    EXPECT_EQ(stdext::utf8_to_utf16(bytes({0xE2, 0x82, 'b'})), u"\uFFFDb");
    // A0 may not follow ED, so no sequence begins here and each of the three bytes is replaced by
    // itself.
    EXPECT_EQ(stdext::utf8_to_utf16(bytes({0xED, 0xA0, 0x80})), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(stdext::utf8_to_utf16(""), u"");

    EXPECT_EQ(stdext::utf16_to_utf8(u"\u00e9\u20ac\U0001F600"),
              bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_EQ(stdext::utf16_to_utf8(std::u16string(u"a\0b", 3)), "a");
    // A surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(stdext::utf16_to_utf8(std::u16string{u'a', char16_t(0xD800), u'b'}), bytes({'a', 0xEF, 0xBF, 0xBD, 'b'}));
    EXPECT_EQ(stdext::utf16_to_utf8(std::u16string{char16_t(0xDC00)}), bytes({0xEF, 0xBF, 0xBD}));

    EXPECT_EQ(stdext::latin1_to_utf16(bytes({'Z', 0xEB})), u"Z\u00eb");
    EXPECT_EQ(stdext::utf16_to_latin1(u"Z\u00eb\u20ac"), bytes({'Z', 0xEB}));
}

TEST(Unicode, Utf16RoomOf4096)
{
    // At most 4095 units come out; a longer result is given up whole, not cut.
    EXPECT_EQ(stdext::utf8_to_utf16(std::string(4095, 'a')).size(), 4095u);
    EXPECT_TRUE(stdext::utf8_to_utf16(std::string(4096, 'a')).empty());
    // A pair counts as two units: 2047 pairs fit, 2048 do not.
    std::string smileys;
    for(int i = 0; i < 2048; ++i)
        smileys += bytes({0xF0, 0x9F, 0x98, 0x80});
    EXPECT_TRUE(stdext::utf8_to_utf16(smileys).empty());
    // Dropping the first four bytes removes one whole character and leaves 2047 × 2 = 4094 units.
    EXPECT_EQ(stdext::utf8_to_utf16(smileys.substr(4)).size(), 4094u);

    EXPECT_EQ(stdext::utf16_to_utf8(std::u16string(4095, u'a')).size(), 4095u);
    EXPECT_TRUE(stdext::utf16_to_utf8(std::u16string(4096, u'a')).empty());
    EXPECT_TRUE(stdext::utf16_to_utf8(std::u16string(1366, u'\u20ac')).empty()); // 4098 bytes
    // In this direction the limit counts output bytes, not input units: 1365 × 3 = 4095 just fits.
    EXPECT_EQ(stdext::utf16_to_utf8(std::u16string(1365, u'\u20ac')).size(), 4095u);
}
