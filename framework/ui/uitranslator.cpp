/*
 * Maps words to interface enum values by normalising the word and scanning a small constant table.
 * Each translator owns its table, chooses one of two normalisers and names the value that stands
 * for no match. The word is taken by value and changed in place, so the caller's string stays as
 * it was and calls share nothing but constants.
 */
#include <framework/ui/uitranslator.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Only A to Z change, whatever the locale; bytes of accented or UTF-8 letters pass through
// untouched.
void toLowerAscii(std::string& text)
{
    for(char& c : text) {
        if(c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

bool isClassicSpace(char c)
{
    // Spelled out instead of calling std::isspace, which depends on the locale and is undefined
    // for negative char values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// " Hover\t" becomes "hover". Text of nothing but white space is emptied by the loop, and the
// erase below then has an empty range.
std::string lowerTrimmed(std::string text)
{
    toLowerAscii(text);
    while(!text.empty() && isClassicSpace(text.back()))
        text.pop_back();
    const auto first = std::find_if_not(text.begin(), text.end(), isClassicSpace);
    text.erase(text.begin(), first);
    return text;
}

// Tabs and the other white space stay: only the blank joins words.
std::string lowerWithoutBlanks(std::string text)
{
    toLowerAscii(text);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The word is a std::string, so == compares characters, not pointers. Names in a table must be
// lower case and, for the blank-removing callers, free of blanks, or they can never match.
template<typename E, size_t N>
E lookUp(const std::array<std::pair<const char*, E>, N>& words, const std::string& word, E unknown)
{
    for(const auto& [name, value] : words) {
        if(word == name)
            return value;
    }
    return unknown;
}

} // namespace

namespace Fw {

WidgetState translateWidgetState(std::string state)
{
    static constexpr std::array<std::pair<const char*, WidgetState>, 13> words{{
        {"active", ActiveState},
        {"focus", FocusState},
        {"hover", HoverState},
        {"pressed", PressedState},
        {"disabled", DisabledState},
        {"checked", CheckedState},
        {"on", OnState},
        {"first", FirstState},
        {"middle", MiddleState},
        {"last", LastState},
        {"alternate", AlternateState},
        {"dragging", DraggingState},
        {"hidden", HiddenState},
    }};
    return lookUp(words, lowerTrimmed(std::move(state)), InvalidState);
}

AutoFocusPolicy translateAutoFocusPolicy(std::string policy)
{
    static constexpr std::array<std::pair<const char*, AutoFocusPolicy>, 2> words{{
        {"first", AutoFocusFirst},
        {"last", AutoFocusLast},
    }};
    return lookUp(words, lowerTrimmed(std::move(policy)), AutoFocusNone);
}

// A lone side means the middle of that side: " Left " becomes "left" and gives AlignLeftCenter.
AlignmentFlag translateAlignment(std::string align)
{
    static constexpr std::array<std::pair<const char*, AlignmentFlag>, 9> words{{
        {"left", AlignLeftCenter},
        {"right", AlignRightCenter},
        {"top", AlignTopCenter},
        {"bottom", AlignBottomCenter},
        {"center", AlignCenter},
        {"topleft", AlignTopLeft},
        {"topright", AlignTopRight},
        {"bottomleft", AlignBottomLeft},
        {"bottomright", AlignBottomRight},
    }};
    return lookUp(words, lowerWithoutBlanks(std::move(align)), AlignNone);
}

AnchorEdge translateAnchorEdge(std::string anchorEdge)
{
    static constexpr std::array<std::pair<const char*, AnchorEdge>, 6> words{{
        {"top", AnchorTop},
        {"bottom", AnchorBottom},
        {"left", AnchorLeft},
        {"right", AnchorRight},
        {"verticalcenter", AnchorVerticalCenter},
        {"horizontalcenter", AnchorHorizontalCenter},
    }};
    return lookUp(words, lowerWithoutBlanks(std::move(anchorEdge)), AnchorNone);
}

} // namespace Fw
