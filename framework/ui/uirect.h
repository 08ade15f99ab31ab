#pragma once

#include <algorithm>

#include <framework/stdext/rect.h>

// The widget's own rules for rects, which differ from Rect's at the edges: an inverted rect
// (an edge more than one pixel before the other) covers the points between its edges, while
// an empty rect covers none.
namespace uirect {

inline Rect normalized(const Rect& rect)
{
    Rect result = rect;
    if(rect.right() < rect.left() - 1) {
        result.setLeft(rect.right());
        result.setRight(rect.left());
    }
    if(rect.bottom() < rect.top() - 1) {
        result.setTop(rect.bottom());
        result.setBottom(rect.top());
    }
    return result;
}

inline bool contains(const Rect& rect, const Point& point)
{
    const Rect r = normalized(rect);
    return r.left() <= point.x && point.x <= r.right() && r.top() <= point.y && point.y <= r.bottom();
}

// The overlap of two rects; when one of them is empty, the other. Rects that do not meet give
// an invalid rect.
inline Rect clipped(const Rect& a, const Rect& b)
{
    const Rect na = normalized(a);
    const Rect nb = normalized(b);
    if(na.isEmpty())
        return nb;
    if(nb.isEmpty())
        return na;
    return Rect(Point(std::max(na.left(), nb.left()), std::max(na.top(), nb.top())),
                Point(std::min(na.right(), nb.right()), std::min(na.bottom(), nb.bottom())));
}

} // namespace uirect
