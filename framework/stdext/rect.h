#pragma once

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>
#include <type_traits>

#include <framework/stdext/point.h>
#include <framework/stdext/size.h>

/// A rectangle with inclusive corners: right = left + width - 1, bottom = top + height - 1.
/// The default (0, 0, -1, -1) is the empty, invalid rectangle.
template<typename T>
class TRect
{
public:
    constexpr TRect() = default;
    constexpr TRect(T x, T y, T width, T height) : m_left(x), m_top(y), m_right(x + width - 1), m_bottom(y + height - 1)
    {}
    constexpr TRect(const TPoint<T>& topLeft, const TPoint<T>& bottomRight)
        : m_left(topLeft.x), m_top(topLeft.y), m_right(bottomRight.x), m_bottom(bottomRight.y)
    {}
    constexpr TRect(const TPoint<T>& topLeft, const TSize<T>& size)
        : TRect(topLeft.x, topLeft.y, size.width(), size.height())
    {}
    template<typename U>
    constexpr explicit TRect(const TRect<U>& other)
        : m_left(static_cast<T>(other.left())), m_top(static_cast<T>(other.top())),
          m_right(static_cast<T>(other.right())), m_bottom(static_cast<T>(other.bottom()))
    {}

    constexpr T left() const { return m_left; }
    constexpr T top() const { return m_top; }
    constexpr T right() const { return m_right; }
    constexpr T bottom() const { return m_bottom; }
    constexpr T x() const { return m_left; }
    constexpr T y() const { return m_top; }
    constexpr T width() const { return m_right - m_left + 1; }
    constexpr T height() const { return m_bottom - m_top + 1; }
    constexpr TSize<T> size() const { return TSize<T>(width(), height()); }
    constexpr TPoint<T> topLeft() const { return TPoint<T>(m_left, m_top); }
    constexpr TPoint<T> topRight() const { return TPoint<T>(m_right, m_top); }
    constexpr TPoint<T> bottomLeft() const { return TPoint<T>(m_left, m_bottom); }
    constexpr TPoint<T> bottomRight() const { return TPoint<T>(m_right, m_bottom); }
    constexpr TPoint<T> center() const { return TPoint<T>((m_left + m_right) / 2, (m_top + m_bottom) / 2); }

    void setLeft(T left) { m_left = left; }
    void setTop(T top) { m_top = top; }
    void setRight(T right) { m_right = right; }
    void setBottom(T bottom) { m_bottom = bottom; }
    void setWidth(T width) { m_right = m_left + width - 1; }
    void setHeight(T height) { m_bottom = m_top + height - 1; }
    void setSize(const TSize<T>& size)
    {
        setWidth(size.width());
        setHeight(size.height());
    }
    void setRect(T x, T y, T width, T height) { *this = TRect(x, y, width, height); }
    void setCoords(T left, T top, T right, T bottom)
    {
        m_left = left;
        m_top = top;
        m_right = right;
        m_bottom = bottom;
    }

    /// Moves the rectangle so that its top-left corner is at the point; the size is kept.
    void moveTo(const TPoint<T>& point)
    {
        m_right += point.x - m_left;
        m_bottom += point.y - m_top;
        m_left = point.x;
        m_top = point.y;
    }
    void translate(const TPoint<T>& offset)
    {
        m_left += offset.x;
        m_right += offset.x;
        m_top += offset.y;
        m_bottom += offset.y;
    }
    constexpr TRect translated(const TPoint<T>& offset) const
    {
        return TRect(TPoint<T>(m_left + offset.x, m_top + offset.y),
                     TPoint<T>(m_right + offset.x, m_bottom + offset.y));
    }
    /// Grows every side outward by the margin (shrinks for a negative one).
    constexpr TRect expanded(T margin) const
    {
        return TRect(TPoint<T>(m_left - margin, m_top - margin), TPoint<T>(m_right + margin, m_bottom + margin));
    }

    constexpr bool isValid() const { return m_left <= m_right && m_top <= m_bottom; }
    constexpr bool isEmpty() const { return m_left > m_right || m_top > m_bottom; }
    constexpr bool isNull() const { return m_right == m_left - 1 && m_bottom == m_top - 1; }

    /// True when left <= x <= right and top <= y <= bottom, each pair of bounds taken in ascending order.
    constexpr bool contains(const TPoint<T>& point) const
    {
        return std::min(m_left, m_right) <= point.x && point.x <= std::max(m_left, m_right) &&
               std::min(m_top, m_bottom) <= point.y && point.y <= std::max(m_top, m_bottom);
    }
    constexpr bool contains(const TRect& other) const
    {
        return contains(other.topLeft()) && contains(other.bottomRight());
    }

    /// True when both are non-empty and share at least one pixel.
    constexpr bool intersects(const TRect& other) const
    {
        return !isEmpty() && !other.isEmpty() && m_left <= other.m_right && other.m_left <= m_right &&
               m_top <= other.m_bottom && other.m_top <= m_bottom;
    }
    /// The shared part, or the empty rectangle when they do not intersect.
    constexpr TRect intersection(const TRect& other) const
    {
        if(!intersects(other))
            return TRect();
        return TRect(TPoint<T>(std::max(m_left, other.m_left), std::max(m_top, other.m_top)),
                     TPoint<T>(std::min(m_right, other.m_right), std::min(m_bottom, other.m_bottom)));
    }
    /// The smallest rectangle holding both; an empty side is ignored.
    constexpr TRect united(const TRect& other) const
    {
        if(other.isEmpty())
            return *this;
        if(isEmpty())
            return other;
        return TRect(TPoint<T>(std::min(m_left, other.m_left), std::min(m_top, other.m_top)),
                     TPoint<T>(std::max(m_right, other.m_right), std::max(m_bottom, other.m_bottom)));
    }

    constexpr bool operator==(const TRect& other) const = default;

private:
    T m_left = 0;
    T m_top = 0;
    T m_right = -1;
    T m_bottom = -1;
};

using Rect = TRect<int>;
using RectF = TRect<float>;

/// Written as "x y width height".
template<typename T>
std::ostream& operator<<(std::ostream& out, const TRect<T>& rect)
{
    return out << rect.left() << " " << rect.top() << " " << rect.width() << " " << rect.height();
}

/// Read as "x y width height". A rectangle whose corners would not fit T fails the read.
template<typename T>
std::istream& operator>>(std::istream& in, TRect<T>& rect)
{
    T x{}, y{}, width{}, height{};
    if(!(in >> x >> y >> width >> height))
        return in;
    if constexpr(std::is_integral_v<T>) {
        const long long right = static_cast<long long>(x) + width - 1;
        const long long bottom = static_cast<long long>(y) + height - 1;
        if(right < std::numeric_limits<T>::min() || right > std::numeric_limits<T>::max() ||
           bottom < std::numeric_limits<T>::min() || bottom > std::numeric_limits<T>::max()) {
            in.setstate(std::ios_base::failbit);
            return in;
        }
    }
    rect = TRect<T>(x, y, width, height);
    return in;
}
