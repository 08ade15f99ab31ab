/*
 * Holds a width and height pair as a plain value, with arithmetic done on each side separately and
 * stream text in width, height order. The sides start at -1, so a size nobody has set differs from
 * a real zero size. Nothing clamps or checks a side: subtraction may leave negative ones, and
 * callers tell the cases apart with the state tests.
 */
#pragma once

#include <istream>
#include <ostream>

template<typename T>
class TSize
{
public:
    constexpr TSize() = default;
    constexpr TSize(T width, T height) : m_width(width), m_height(height) {}
    // Explicit because the cast can lose data: going from float to int, 2.7 becomes 2.
    template<typename U>
    constexpr explicit TSize(const TSize<U>& other)
        : m_width(static_cast<T>(other.width())), m_height(static_cast<T>(other.height()))
    {}

    constexpr T width() const { return m_width; }
    constexpr T height() const { return m_height; }
    void setWidth(T width) { m_width = width; }
    void setHeight(T height) { m_height = height; }
    void resize(T width, T height)
    {
        m_width = width;
        m_height = height;
    }

    /// The default size (-1, -1) is invalid; (0, 0) is valid but empty.
    constexpr bool isValid() const { return m_width >= 0 && m_height >= 0; }
    // One side at or below zero is enough: (5, 0) is empty yet valid, and the default is empty and
    // invalid.
    constexpr bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    constexpr bool isNull() const { return m_width == 0 && m_height == 0; }
    // Computed in T, so large integer sides can overflow. The default size gives (-1) * (-1) = 1,
    // so a positive area does not prove a valid size.
    constexpr T area() const { return m_width * m_height; }

    constexpr TSize operator+(const TSize& other) const
    {
        return TSize(m_width + other.m_width, m_height + other.m_height);
    }
    constexpr TSize operator-(const TSize& other) const
    {
        return TSize(m_width - other.m_width, m_height - other.m_height);
    }
    constexpr TSize operator*(T factor) const { return TSize(m_width * factor, m_height * factor); }
    // Integer sides truncate toward zero, (5, 3) / 2 giving (2, 1), and the divisor must not be 0.
    constexpr TSize operator/(T divisor) const { return TSize(m_width / divisor, m_height / divisor); }
    TSize& operator+=(const TSize& other)
    {
        m_width += other.m_width;
        m_height += other.m_height;
        return *this;
    }
    TSize& operator-=(const TSize& other)
    {
        m_width -= other.m_width;
        m_height -= other.m_height;
        return *this;
    }
    TSize& operator*=(T factor)
    {
        m_width *= factor;
        m_height *= factor;
        return *this;
    }
    TSize& operator/=(T divisor)
    {
        m_width /= divisor;
        m_height /= divisor;
        return *this;
    }

    constexpr bool operator==(const TSize& other) const = default;

private:
    T m_width = -1;
    T m_height = -1;
};

using Size = TSize<int>;
using SizeF = TSize<float>;

/// Written as "width height".
template<typename T>
std::ostream& operator<<(std::ostream& out, const TSize<T>& size)
{
    return out << size.width() << " " << size.height();
}

template<typename T>
std::istream& operator>>(std::istream& in, TSize<T>& size)
{
    // Locals take the input first, so a failed read leaves the caller's size unchanged.
    T width{}, height{};
    if(in >> width >> height)
        size = TSize<T>(width, height);
    return in;
}
