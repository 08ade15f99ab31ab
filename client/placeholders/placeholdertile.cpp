#include <client/placeholders/placeholdertile.h>

int Tile::getThingStackPos(const ThingPtr& thing) const
{
    for(size_t i = 0; i < m_things.size(); ++i) {
        if(m_things[i] == thing)
            return static_cast<int>(i);
    }
    return -1;
}
