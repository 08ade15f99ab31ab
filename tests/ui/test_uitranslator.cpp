/*
 * Runs tables of words through the translate functions and compares the numbers they return. The
 * functions differ in the blanks they forgive, so plain words are mixed with spaced, tabbed and
 * misspelt ones.
 */
#include <gtest/gtest.h>

#include <framework/ui/uitranslator.h>

TEST(UITranslator, StateWordsAreTrimmedButNotJoined)
{
    // Each state is a single bit. An unknown word gives -1, which has all bits set, so it must be
    // checked before it is used as a mask.
    const std::pair<std::string, int> cases[] = {
        {"active", 1},    {"focus", 2},    {"hover", 4},    {"pressed", 8},  {"disabled", 16},    {"checked", 32},
        {"on", 64},       {"first", 128},  {"middle", 256}, {"last", 512},   {"alternate", 1024}, {"dragging", 2048},
        {"hidden", 4096}, {"Hover", 4},    {" HOVER ", 4},  {"hover\n", 4},  {"\thover\r", 4},    {"hover state", -1},
        {"hov", -1},      {"hovered", -1}, {"", -1},        {"focused", -1},
    };
    for(const auto& [word, value] : cases)
        EXPECT_EQ(Fw::translateWidgetState(word), value) << "'" << word << "'";
}

TEST(UITranslator, AlignmentWordsLoseEveryBlankButKeepTabs)
{
    // left is 1, right 2, top 4 and bottom 8, and corners are sums: topleft is 4 + 1. A lone side
    // adds the centre bit of the other axis, so left is 1 + 32 and top 4 + 16.
    const std::pair<std::string, int> cases[] = {
        {"left", 33},   {"right", 34},   {"top", 20},          {"bottom", 24},      {"center", 48},
        {"topleft", 5}, {"topright", 6}, {"bottomleft", 9},    {"bottomright", 10}, {"Top Left", 5},
        {"TOPLEFT", 5}, {"top left", 5}, {"t o p l e f t", 5}, {"top\tleft", 0},    {" left ", 33},
        {"", 0},        {"centre", 0},   {"lefts", 0},         {"left\n", 0},
    };
    for(const auto& [word, value] : cases)
        EXPECT_EQ(Fw::translateAlignment(word), value) << "'" << word << "'";
}

TEST(UITranslator, AnchorEdgesAndAutoFocusPolicies)
{
    const std::pair<std::string, int> edges[] = {
        {"top", 1},
        {"bottom", 2},
        {"left", 3},
        {"right", 4},
        {"verticalcenter", 5},
        {"horizontalcenter", 6},
        {"Horizontal Center", 6},
        {"horizontalCenter", 6},
        {"center", 0},
        {"", 0},
        {"none", 0},
        {"vertical\tcenter", 0},
    };
    for(const auto& [word, value] : edges)
        EXPECT_EQ(Fw::translateAnchorEdge(word), value) << "'" << word << "'";

    // An unknown word gives 0, the same as "none", so a caller cannot tell them apart.
    const std::pair<std::string, int> policies[] = {
        {"first", 1}, {"last", 2}, {" Last\t", 2}, {"none", 0}, {"", 0}, {"fir st", 0},
    };
    for(const auto& [word, value] : policies)
        EXPECT_EQ(Fw::translateAutoFocusPolicy(word), value) << "'" << word << "'";
}
