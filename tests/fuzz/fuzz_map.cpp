// Random sequences of map changes: each step is three bytes, an operation (addThing of an item,
// creature or effect, removeThing of a thing placed before, cleanTile, setCentralPosition) and
// its arguments over a small area of three floors; the operation byte's upper bits give the time
// that passes after the step, so that effects end and leave their tiles. After every step each
// tile holds at most 10 things and 255 effects, and every stacked thing has its tile's position.
// Each input starts from an empty map with nothing scheduled.
#include "fuzzclock.h"
#include "fuzzsupport.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/item.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/lua/luainterface.h>
#include <tools/dat/datgenerator.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Ground, border, on-bottom, on-top, common, translucent, top effect.
const uint8_t kFlags[] = {0,   ThingAttrGroundBorder, ThingAttrOnBottom, ThingAttrOnTop,
                          255, ThingAttrTranslucent,  ThingAttrTopEffect};
constexpr int kLooks = sizeof(kFlags);
// An effect lasts 75 ms: up to 63 steps of 5 ms pass after each map change.
constexpr stdext::ticks_t kMillisPerTimeStep = 5;

class FuzzEffect : public Effect
{
public:
    explicit FuzzEffect(uint16 look) : m_look(look) {}
    ThingType* rawGetThingType() override { return g_things.getThingType(m_look, ThingCategoryItem).get(); }

private:
    uint16 m_look;
};

void setUp()
{
    g_lua.init();
    registerThingLuaFunctions();
    registerCreatureLuaFunctions();
    g_things.init();
    datgen::DatFile file;
    file.counts[0] = 100 + kLooks - 1;
    // Creatures wear look type 128.
    file.counts[1] = 128;
    for(int i = 0; i < kLooks; ++i) {
        datgen::Appearance& look = file.at(0, 100 + i);
        if(i == 0)
            look.u16(ThingAttrGround, 100);
        else if(kFlags[i] != 255)
            look.flag(kFlags[i]);
    }
    datgen::Layout layout;
    layout.clientVersion = 860;
    const std::string bytes = datgen::build(file, layout);
    fuzz::writeFile("map.dat", bytes);
    g_game.setClientVersion(860);
    if(!g_things.loadDat("map.dat"))
        std::abort();
    g_map.init();
}

Position positionOf(uint8_t byte)
{
    return Position(100 + (byte & 3), 100 + ((byte >> 2) & 3), static_cast<int16>(6 + (byte >> 4) % 3));
}

ThingPtr makeThing(uint8_t byte)
{
    const uint16 look = static_cast<uint16>(100 + (byte >> 2) % kLooks);
    switch(byte & 3) {
    case 0: return ThingPtr(new Creature);
    case 1: return ThingPtr(new FuzzEffect(look));
    default: return Item::create(look);
    }
}

void check()
{
    for(const TilePtr& tile : g_map.getTiles()) {
        if(tile->getThings().size() > Tile::kMaxThings || tile->getEffectCount() > 255)
            std::abort();
        for(const ThingPtr& thing : tile->getThings()) {
            if(thing->getPosition() != tile->getPosition())
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpOnce("fuzz_map", setUp);
    // The logger writes every refused input to standard output.
    fuzz::QuietStdout quiet;
    std::vector<ThingPtr> placed;
    for(size_t i = 0; i + 3 <= size; i += 3) {
        const stdext::ticks_t passing = (data[i] >> 2) * kMillisPerTimeStep * 1000;
        const uint8_t a = data[i + 1];
        const uint8_t b = data[i + 2];
        switch(data[i] % 4) {
        case 0: {
            const ThingPtr thing = makeThing(a);
            // Small values are given places; the rest choose automatically (255, -1, -2).
            const int stackPos = b < 12 ? b : b < 200 ? -1 : b < 230 ? -2 : 255;
            g_map.addThing(thing, positionOf(b), stackPos);
            placed.push_back(thing);
            break;
        }
        case 1:
            if(!placed.empty())
                g_map.removeThing(placed[a % placed.size()]);
            break;
        case 2: g_map.cleanTile(positionOf(a)); break;
        default: g_map.setCentralPosition(Position(100 + (a & 15) - 4, 100 + (b & 15) - 4, positionOf(b).z)); break;
        }
        fuzz::letTimePass(passing);
        check();
    }
    // The effects end on the map that still holds them; then the map is emptied and what that
    // queued runs before the next input.
    fuzz::letHoursPass();
    g_map.clean();
    g_map.setCentralPosition(Position());
    fuzz::letHoursPass();
    return 0;
}
