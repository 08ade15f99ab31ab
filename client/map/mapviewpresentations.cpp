#include <client/map/mapview.h>

void MapView::drawPresentations(const Frame& frame) {}

int MapView::creatureHighlight(const Frame& frame, Creature* creature)
{
    return 0;
}

void MapView::drawAbilityMarks(const Frame& frame, Creature* creature, const Point& point) {}
