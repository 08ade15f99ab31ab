#pragma once

#include <istream>
#include <ostream>
#include <string>

#include <framework/stdext/types.h>

/// Four float channels in 0..1; a channel byte b is stored as b / 255.
class Color
{
public:
    constexpr Color() = default;
    /// From channel bytes 0..255.
    constexpr Color(int r, int g, int b, int a = 255)
        : m_red(byteToFloat(r)), m_green(byteToFloat(g)), m_blue(byteToFloat(b)), m_alpha(byteToFloat(a))
    {}
    constexpr Color(float r, float g, float b, float a = 1.0f) : m_red(r), m_green(g), m_blue(b), m_alpha(a) {}
    /// Parses a colour text ("#rrggbb", "#rrggbbaa" or a colour name); white when it is none.
    explicit Color(const std::string& text);

    /// Channel bytes: the low 8 bits of the integer part of 255 x the channel.
    uint8 r() const { return floatToByte(m_red); }
    uint8 g() const { return floatToByte(m_green); }
    uint8 b() const { return floatToByte(m_blue); }
    uint8 a() const { return floatToByte(m_alpha); }
    constexpr float rF() const { return m_red; }
    constexpr float gF() const { return m_green; }
    constexpr float bF() const { return m_blue; }
    constexpr float aF() const { return m_alpha; }
    /// The four bytes packed red lowest, alpha highest.
    uint32 rgba() const { return r() | (g() << 8) | (b() << 16) | (static_cast<uint32>(a()) << 24); }

    void setRed(float r) { m_red = r; }
    void setGreen(float g) { m_green = g; }
    void setBlue(float b) { m_blue = b; }
    void setAlpha(float a) { m_alpha = a; }
    void setRed(int r) { m_red = byteToFloat(r); }
    void setGreen(int g) { m_green = byteToFloat(g); }
    void setBlue(int b) { m_blue = byteToFloat(b); }
    void setAlpha(int a) { m_alpha = byteToFloat(a); }

    constexpr Color operator*(const Color& other) const
    {
        return Color(m_red * other.m_red, m_green * other.m_green, m_blue * other.m_blue, m_alpha * other.m_alpha);
    }
    constexpr bool operator==(const Color& other) const = default;

    static const Color alpha, black, white, red, darkRed, green, darkGreen, blue, darkBlue, pink, darkPink, yellow,
        darkYellow, teal, darkTeal, gray, darkGray, lightGray, orange;

private:
    static constexpr float byteToFloat(int byte) { return static_cast<float>(byte & 0xFF) / 255.0f; }
    static uint8 floatToByte(float channel);

    float m_red = 1.0f;
    float m_green = 1.0f;
    float m_blue = 1.0f;
    float m_alpha = 1.0f;
};

inline constexpr Color Color::alpha{0, 0, 0, 0};
inline constexpr Color Color::black{0, 0, 0, 255};
inline constexpr Color Color::white{255, 255, 255, 255};
inline constexpr Color Color::red{255, 0, 0, 255};
inline constexpr Color Color::darkRed{128, 0, 0, 255};
inline constexpr Color Color::green{0, 255, 0, 255};
inline constexpr Color Color::darkGreen{0, 128, 0, 255};
inline constexpr Color Color::blue{0, 0, 255, 255};
inline constexpr Color Color::darkBlue{0, 0, 128, 255};
inline constexpr Color Color::pink{255, 0, 255, 255};
inline constexpr Color Color::darkPink{128, 0, 128, 255};
inline constexpr Color Color::yellow{255, 255, 0, 255};
inline constexpr Color Color::darkYellow{128, 128, 0, 255};
inline constexpr Color Color::teal{0, 255, 255, 255};
inline constexpr Color Color::darkTeal{0, 128, 128, 255};
inline constexpr Color Color::gray{160, 160, 160, 255};
inline constexpr Color Color::darkGray{128, 128, 128, 255};
inline constexpr Color Color::lightGray{192, 192, 192, 255};
inline constexpr Color Color::orange{255, 140, 0, 255};

/// Written as "#rrggbbaa" in lower-case hexadecimal.
std::ostream& operator<<(std::ostream& out, const Color& color);
/// Reads "#rrggbb", "#rrggbbaa" or one of the 19 names (case-sensitive); sets failbit otherwise
/// and leaves the colour unchanged.
std::istream& operator>>(std::istream& in, Color& color);
