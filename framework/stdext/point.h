/*
 * A two-dimensional point with component-wise arithmetic, whole-value comparison and a text form
 * that its reading operator takes back. The plain operators return new points, while the compound
 * ones change the point and return it for chaining.
 */
#pragma once

#include <istream>
#include <ostream>

template<typename T>
class TPoint
{
public:
    constexpr TPoint() = default;
    constexpr TPoint(T x, T y) : x(x), y(y) {}
    // Explicit, since the conversion can lose part of the value: (1.7, -1.7) becomes the integer
    // point (1, -1).
    template<typename U>
    constexpr explicit TPoint(const TPoint<U>& other) : x(static_cast<T>(other.x)), y(static_cast<T>(other.y))
    {}

    /// (0, 0) is the null point.
    constexpr bool isNull() const { return x == 0 && y == 0; }

    constexpr TPoint operator-() const { return TPoint(-x, -y); }
    constexpr TPoint operator+(const TPoint& other) const { return TPoint(x + other.x, y + other.y); }
    constexpr TPoint operator-(const TPoint& other) const { return TPoint(x - other.x, y - other.y); }
    constexpr TPoint operator*(const TPoint& other) const { return TPoint(x * other.x, y * other.y); }
    // With an integer T the quotients truncate toward zero, and neither component of other may be
    // 0.
    constexpr TPoint operator/(const TPoint& other) const { return TPoint(x / other.x, y / other.y); }
    constexpr TPoint operator*(T factor) const { return TPoint(x * factor, y * factor); }
    constexpr TPoint operator/(T divisor) const { return TPoint(x / divisor, y / divisor); }
    TPoint& operator+=(const TPoint& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    TPoint& operator-=(const TPoint& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    // The factor is a copy, so p *= p.x scales y by the old x as well.
    TPoint& operator*=(T factor)
    {
        x *= factor;
        y *= factor;
        return *this;
    }
    TPoint& operator/=(T divisor)
    {
        x /= divisor;
        y /= divisor;
        return *this;
    }

    constexpr bool operator==(const TPoint& other) const = default;

    T x = 0;
    T y = 0;
};

using Point = TPoint<int>;
using PointF = TPoint<float>;

/// Written as "x y".
template<typename T>
std::ostream& operator<<(std::ostream& out, const TPoint<T>& point)
{
    return out << point.x << " " << point.y;
}

template<typename T>
std::istream& operator>>(std::istream& in, TPoint<T>& point)
{
    // Read into locals first, so that a text such as "3 abc" fails without changing the point.
    T x{}, y{};
    if(in >> x >> y)
        point = TPoint<T>(x, y);
    return in;
}
