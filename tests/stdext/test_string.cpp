/*
 * Checks the text helpers for case, trimming, prefixes, hexadecimal, paths, splitting, replacing
 * and dates. Tests are tables where many inputs share one rule, and they include the empty text
 * and bytes above 0x7F. Helpers that edit in place are given a copy of the table row, so the
 * expected values stay untouched.
 */
#include <gtest/gtest.h>

#include <regex>

#include <framework/stdext/exception.h>
#include <framework/stdext/string.h>

namespace {
// Taking unsigned char lets bytes such as 0xE9 be written without a cast; a constant above 0xFF
// does not compile.
std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}
}

TEST(Text, Latin1Case)
{
    const struct
    {
        unsigned char in, upper, lower;
    } cases[] = {
        {'a', 'A', 'a'},    {'Z', 'Z', 'z'}, {0xFF, 0xDF, 0xFF}, {0xF7, 0xD7, 0xF7}, {0xDF, 0xDF, 0xFF},
        {0xD7, 0xD7, 0xF7}, {'5', '5', '5'}, {'!', '!', '!'},    {0xC0, 0xC0, 0xE0}, {0xBF, 0xBF, 0xBF},
    };
    // Upper and lower case lie 0x20 apart, and the rule covers the whole of 0xC0 to 0xFF: 0xFF
    // pairs with 0xDF and even the signs 0xF7 and 0xD7 pair up. 0xBF lies just below and stays.
    // The results are cast to unsigned char because plain char may be signed.
    for(const auto& c : cases) {
        EXPECT_EQ(static_cast<unsigned char>(stdext::toupper(static_cast<char>(c.in))), c.upper) << int(c.in);
        EXPECT_EQ(static_cast<unsigned char>(stdext::tolower(static_cast<char>(c.in))), c.lower) << int(c.in);
    }
    std::string text = "Hello, World 9";
    stdext::toupper(text);
    EXPECT_EQ(text, "HELLO, WORLD 9");
    stdext::tolower(text);
    EXPECT_EQ(text, "hello, world 9");
}

TEST(Text, TrimAndUcwords)
{
    const struct
    {
        std::string in, trimmed;
    } trims[] = {
        {" \t\n\v\f\rab c\r\n", "ab c"},
        {" \t ", ""},
        {"", ""},
        {bytes({0xA0, 'x', 0xA0}), bytes({0xA0, 'x', 0xA0})},
    };
    // Only ASCII white space is cut; the no-break space 0xA0 stays at both ends.
    for(auto c : trims) {
        stdext::trim(c.in);
        EXPECT_EQ(c.in, c.trimmed);
    }
    const struct
    {
        std::string in, out;
    } words[] = {
        {"hello  world", "Hello  World"},
        {"a\tb", "A\tb"},
        {bytes({0xE9, 0x61, 0x20, 0x62}), bytes({0xC9, 0x61, 0x20, 0x42})},
        {"", ""},
        {" x", " X"},
    };
    // A space starts a new word but a tab does not, so "a\tb" changes only its first letter. 0xE9
    // becomes 0xC9 by the Latin-1 rule.
    for(auto c : words) {
        stdext::ucwords(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(Text, PrefixesAndSuffixes)
{
    EXPECT_TRUE(stdext::starts_with("abc", ""));
    EXPECT_TRUE(stdext::ends_with("abc", ""));
    EXPECT_TRUE(stdext::starts_with("abc", "ab"));
    EXPECT_TRUE(stdext::ends_with("abc", "bc"));
    // A suffix longer than the text is simply no match.
    EXPECT_FALSE(stdext::ends_with("c", "abc"));
    EXPECT_FALSE(stdext::starts_with("abc", "Ab"));
}

TEST(Text, Hexadecimal)
{
    EXPECT_EQ(stdext::dec_to_hex(255), "ff");
    EXPECT_EQ(stdext::dec_to_hex(0), "0");
    EXPECT_EQ(stdext::dec_to_hex(0xFFFFFFFFFFFFFFFFull), "ffffffffffffffff");
    const struct
    {
        const char* text;
        uint64 value;
    } cases[] = {
        {"ff", 255}, {"1A2B", 6699}, {"  10zz", 16}, {"", 0}, {"zz", 0}, {"ffffffffffffffff", 0xFFFFFFFFFFFFFFFFull},
    };
    // Leading spaces are skipped and reading ends at the first character that is no hex digit: "
    // 10zz" gives 0x10 = 16. With no digit at all the result is 0.
    for(const auto& c : cases)
        EXPECT_EQ(stdext::hex_to_dec(c.text), c.value) << c.text;
}

TEST(Text, ResolvePath)
{
    // The source counts up to its last slash, so "style.qzui" is replaced; a path that starts with
    // a slash ignores the source.
    EXPECT_EQ(stdext::resolve_path("images/a.png", "/modules/x/style.qzui"), "/modules/x/images/a.png");
    EXPECT_EQ(stdext::resolve_path("/images/a.png", "anything"), "/images/a.png");
    EXPECT_EQ(stdext::resolve_path("a.png", "/dir/"), "/dir/a.png");
    try {
        stdext::resolve_path("a.png", "noslash");
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "expected an exception";
    } catch(const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "invalid source path 'noslash', for file 'a.png'");
    }
}

TEST(Text, SplitKeepsEmptyPieces)
{
    using List = std::vector<std::string>;
    const struct
    {
        const char* text;
        const char* separators;
        List pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}}, {"", ",", {""}},       {"a b;c", " ;", {"a", "b", "c"}},
        {",a,", ",", {"", "a", ""}},   {"abc", ",", {"abc"}}, {"abc", "", {"abc"}},
    };
    // Each character of the separators splits on its own, and n separators found give n + 1
    // pieces, so an empty text still gives one empty piece.
    for(const auto& c : cases)
        EXPECT_EQ(stdext::split(c.text, c.separators), c.pieces) << c.text;
}

TEST(Text, ReplaceAllNeverSearchesReplacedText)
{
    const struct
    {
        std::string text, search, replacement, result;
    } cases[] = {
        {"///", "//", "/", "//"}, {"////", "//", "/", "//"}, {"aaa", "a", "aa", "aaaaaa"},
        {"", "a", "b", ""},       {"abc", "", "x", "abc"},   {"a.b.c", ".", "", "abc"},
    };
    // The search goes on behind the inserted text: in "///" the first two become "/", and the last
    // one has no partner, which leaves "//". An empty search text changes nothing.
    for(auto c : cases) {
        stdext::replace_all(c.text, c.search, c.replacement);
        EXPECT_EQ(c.text, c.result);
    }
}

TEST(Text, DateText)
{
    const std::string date = stdext::date_to_string();
    EXPECT_TRUE(std::regex_match(date, std::regex("[A-Z][a-z]{2} [0-9]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << date;
}
