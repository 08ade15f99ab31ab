/*
 * Fills a world model with the generated stacks once, at construction, and answers walking
 * questions from it. blocker() reads the model as it stands now, so creatures added or moved later
 * count, while stairs() looks only at the generator's fixed list.
 */
#include <tools/sample/samplemap.h>

#include <tools/sample/sampleworld.h>

namespace {

struct Blocker
{
    uint16_t id;
    const char* name;
};
constexpr Blocker kBlockers[] = {
    {sampleworld::kWaterId, "water"},       {sampleworld::kWallHorizontalId, "wall"},
    {sampleworld::kWallVerticalId, "wall"}, {sampleworld::kWallCornerId, "wall"},
    {sampleworld::kTreeId, "tree"},         {sampleworld::kBushId, "bush"},
    {sampleworld::kRockId, "rock"},         {sampleworld::kTorchId, "torch"},
    {sampleworld::kSignId, "sign"},
};

const char* blockerName(uint16_t id)
{
    // An id without an entry still blocks, since isBlocking() decides that; the table only
    // supplies the name, so the three wall ids can share one.
    for(const Blocker& blocker : kBlockers)
        if(blocker.id == id)
            return blocker.name;
    return "obstacle";
}

sampleworld::Position toSample(const fgs::WorldPosition& p)
{
    return {p.x, p.y, p.z};
}

fgs::WorldPosition toWorld(const sampleworld::Position& p)
{
    return {p.x, p.y, p.z};
}

} // namespace

SampleMap::SampleMap()
{
    using namespace sampleworld;
    // Floor numbers grow downward, so the roof comes first. Both end floors are included, while x
    // and y stop before kOrigin + kSide.
    for(int z = kRoofFloor; z <= kCellarFloor; ++z) {
        for(int y = kOrigin; y < kOrigin + kSide; ++y) {
            for(int x = kOrigin; x < kOrigin + kSide; ++x) {
                for(uint16_t id : stackAt({x, y, z}))
                    // A stackable kind carries its count on the wire.
                    m_world.addItem({x, y, z}, fgs::WorldItem(id, id == kCoinId ? 1 : -1));
            }
        }
    }
}

const char* SampleMap::blocker(const fgs::WorldPosition& position) const
{
    const std::vector<fgs::WorldThing>& stack = m_world.tile(position);
    if(stack.empty())
        return "nothing";
    // The first hit in stack order names the reason, so a creature that comes before a blocking
    // item is the one reported.
    for(const fgs::WorldThing& thing : stack) {
        if(thing.creatureId != 0)
            return "creature";
        if(sampleworld::isBlocking(thing.item.id))
            return blockerName(thing.item.id);
    }
    return nullptr;
}

std::optional<fgs::WorldPosition> SampleMap::stairs(const fgs::WorldPosition& position) const
{
    // The floor is part of the comparison: the same x and y on another floor is no match.
    for(const sampleworld::Stairs& stairs : sampleworld::stairs())
        if(stairs.at == toSample(position))
            return toWorld(stairs.leadsTo);
    return std::nullopt;
}
