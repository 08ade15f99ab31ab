/*
 * Converts colours between float channels, channel bytes and text. Writing puts the four bytes out
 * as hexadecimal. Reading takes one word and picks its parser by the first character: '#' leads to
 * the hexadecimal reader, anything else to the name table, and a word that its parser rejects sets
 * failbit. The text constructor goes through the same reading operator.
 */
#include <framework/stdext/color.h>
#include <framework/text/hexdigit.h>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

struct NamedColor
{
    const char* name;
    const Color& color;
};

// In lookup order.
const NamedColor s_namedColors[] = {
    {"alpha", Color::alpha},           {"black", Color::black},
    {"white", Color::white},           {"red", Color::red},
    {"darkRed", Color::darkRed},       {"green", Color::green},
    {"darkGreen", Color::darkGreen},   {"blue", Color::blue},
    {"darkBlue", Color::darkBlue},     {"pink", Color::pink},
    {"darkPink", Color::darkPink},     {"yellow", Color::yellow},
    {"darkYellow", Color::darkYellow}, {"teal", Color::teal},
    {"darkTeal", Color::darkTeal},     {"gray", Color::gray},
    {"darkGray", Color::darkGray},     {"lightGray", Color::lightGray},
    {"orange", Color::orange},
};

// Two characters read as a hexadecimal number: a non-digit first character reads as 0,
// a non-digit second character leaves the first digit alone.
int hexPair(char first, char second)
{
    const int high = zxtext::hexDigitValue(first);
    if(high < 0)
        return 0;
    const int low = zxtext::hexDigitValue(second);
    return low < 0 ? high : high * 16 + low;
}

bool readHexColor(const std::string& word, Color& color)
{
    // The '#' is already gone here, so 6 digits mean an opaque colour and 8 carry an alpha pair;
    // "80ff00" gives 128, 255, 0 and alpha 255.
    if(word.size() != 6 && word.size() != 8)
        return false;
    const int alpha = word.size() == 8 ? hexPair(word[6], word[7]) : 255;
    color = Color(hexPair(word[0], word[1]), hexPair(word[2], word[3]), hexPair(word[4], word[5]), alpha);
    return true;
}

bool readNamedColor(const std::string& word, Color& color)
{
    for(const NamedColor& named : s_namedColors) {
        if(word == named.name) {
            color = named.color;
            return true;
        }
    }
    return false;
}

} // namespace

Color::Color(const std::string& text)
{
    // A failed read leaves the member defaults, all 1.0, which is white.
    std::istringstream in(text);
    in >> *this;
}

uint8 Color::floatToByte(float channel)
{
    const float scaled = 255.0f * channel;
    // Out-of-range and NaN channels would make the integer conversion undefined.
    if(!(std::fabs(scaled) < 2147483648.0f))
        return 0;
    // The cast drops the fraction and the mask wraps: 0.5 gives 127, and 2.0 gives 510, kept as
    // 254.
    return static_cast<uint8>(static_cast<int>(scaled) & 0xFF);
}

std::ostream& operator<<(std::ostream& out, const Color& color)
{
    // A stream of its own keeps the hex and fill settings from sticking to the caller's stream.
    std::ostringstream text;
    text << '#' << std::hex << std::setfill('0');
    for(const uint8 channel : {color.r(), color.g(), color.b(), color.a()})
        text << std::setw(2) << static_cast<int>(channel);
    return out << text.str();
}

std::istream& operator>>(std::istream& in, Color& color)
{
    const int first = in.get();
    if(first == std::char_traits<char>::eof())
        return in;
    std::string word;
    // Put back, since it belongs to the word itself when there is no '#'.
    if(first != '#')
        in.unget();
    if(!(in >> word))
        return in;
    const bool read = first == '#' ? readHexColor(word, color) : readNamedColor(word, color);
    if(!read)
        in.setstate(std::ios_base::failbit);
    return in;
}
