#pragma once

#include <gtest/gtest.h>

#include <optional>

#include <client/map/uimap.h>

namespace test {

// A point of the map's rect over the position, looked for at every other pixel; fails the test
// when there is none.
inline std::optional<Point> pointOver(const UIMapPtr& map, const Position& pos)
{
    const Rect rect = map->getMapRect();
    for(int y = rect.top(); y <= rect.bottom(); y += 2)
        for(int x = rect.left(); x <= rect.right(); x += 2)
            if(map->getPosition(Point(x, y)) == pos)
                return Point(x, y);
    ADD_FAILURE() << "no point over " << pos;
    return std::nullopt;
}

} // namespace test
