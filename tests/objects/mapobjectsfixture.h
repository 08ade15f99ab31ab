#pragma once

#include <algorithm>

#include <client/map/map.h>
#include <client/map/tile.h>
#include <framework/core/eventdispatcher.h>
#include <tools/dat/datgenerator.h>

namespace test {

// Effect and missile appearances of the tests of the things that take themselves off the map.
// Effects: 33 with 10 phases, 27 with 5, 4 with 4, and 5 with 10 phases over 4 x 2 patterns.
// Missiles 15 and 2 with the 3 x 3 patterns of the flight directions.
inline datgen::DatFile mapObjectsDat()
{
    datgen::DatFile file;
    file.counts[2] = 40;
    file.counts[3] = 20;
    file.at(2, 33).group().phases = 10;
    file.at(2, 27).group().phases = 5;
    file.at(2, 4).group().phases = 4;
    datgen::FrameGroup& patterned = file.at(2, 5).group();
    patterned.phases = 10;
    patterned.patternX = 4;
    patterned.patternY = 2;
    for(int id : {15, 2}) {
        file.at(3, id).group().patternX = 3;
        file.at(3, id).group().patternY = 3;
    }
    return file;
}

// A kind of thing that counts its live objects, to show that nothing holds it once its events
// have run.
template<typename T>
class Counted : public T
{
public:
    Counted() { ++s_live; }
    ~Counted() override { --s_live; }
    static int live() { return s_live; }

private:
    inline static int s_live = 0;
};

// Whether the map holds the thing where its kind is kept: effects on their tile, missiles in
// their floor's list, texts in theirs.
inline bool isOnMap(const ThingPtr& thing)
{
    const auto holds = [&](const auto& list) { return std::find(list.begin(), list.end(), thing) != list.end(); };
    const Position& pos = thing->getPosition();
    if(thing->isMissile())
        return pos.z >= 0 && pos.z < Map::kFloors && holds(g_map.getFloorMissiles(pos.z));
    if(thing->isAnimatedText())
        return holds(g_map.getAnimatedTexts());
    if(thing->isStaticText())
        return holds(g_map.getStaticTexts());
    const TilePtr& tile = g_map.getTile(pos);
    return tile && tile->getEffect(static_cast<uint16>(thing->getId())) == thing;
}

// The effects playing at the position.
inline int effectsAt(const Position& pos)
{
    const TilePtr& tile = g_map.getTile(pos);
    return tile ? tile->getEffectCount() : 0;
}

// Runs what is due now and what that queues, then empties the stand-in map.
inline void drainMap()
{
    for(int i = 0; i < 3; ++i)
        g_dispatcher.poll();
    g_map.clean();
}

} // namespace test
