// The two players as creatures on the arena floor: made on their first sample, moved between
// tiles with a sub-tile offset every frame, and taken off the map again.
#include <client/arena/arenaclient.h>

#include <cmath>

#include <client/arena/arenaclientmapview.h>
#include <client/map/tile.h>
#include <client/objects/localplayer.h>
#include <client/objects/outfit.h>
#include <client/objects/player.h>
#include <client/objects/thingtypemanager.h>

namespace {

// One tile is 32 map units of 256 world units each: 32 * 256 = 8192.
constexpr double kWorldUnitsPerTile = 8192.0;
constexpr double kWorldUnitsPerMapUnit = 256.0;

// The tile under the sample, rounded down: x = 22528 is 2.75 tiles and gives 2.
Position tileOf(const ArenaActorSample& sample)
{
    const auto tile = [](double v) {
        return static_cast<int32_t>(static_cast<uint16_t>(std::floor(v / kWorldUnitsPerTile)));
    };
    return Position(tile(sample.x), tile(sample.y), sample.state.z);
}

// Turns world units into hundredths of a tile, 100 * speed / 8192, so 16384 becomes 200. A result
// of zero is raised to 1, and a product above kMaxWorldUnit gives 65535. The product is taken in
// 64 bits because a large speed times 100 does not fit in 32.
uint16_t creatureSpeed(uint32_t speed)
{
    const uint64_t scaled = static_cast<uint64_t>(speed) * 100;
    if(scaled > ArenaNet::kMaxWorldUnit)
        return 65535;
    return static_cast<uint16_t>(std::max<uint64_t>(scaled >> 13, 1));
}

struct Movement
{
    bool moving = false;
    int direction = -1; // -1 keeps the creature's direction
};

// The longer axis decides the direction and a tie goes to the horizontal one: (3, -3) is east,
// (0.5, -2) is north. With both deltas under 0.01 the direction stays -1 and moving stays false.
Movement movementOf(double dx, double dy)
{
    Movement movement;
    movement.moving = std::fabs(dx) > 0.01 || std::fabs(dy) > 0.01;
    if(std::fabs(dx) >= 0.01 && std::fabs(dx) >= std::fabs(dy))
        movement.direction = dx > 0 ? Qzc::East : Qzc::West;
    else if(std::fabs(dx) >= 0.01 || std::fabs(dy) >= 0.01)
        movement.direction = dy > 0 ? Qzc::South : Qzc::North;
    return movement;
}

// Having a tile is not enough: the creature must also be in that tile's stack, where a negative
// position means it is absent.
bool isOnItsTile(const CreaturePtr& creature)
{
    const TilePtr tile = creature->getTile();
    return tile && tile->getThingStackPos(creature) >= 0;
}

} // namespace

// Applies the samples first, then removes every actor whose slot had none this time; an empty list
// therefore clears all actors.
void ArenaClient::updateActorPoses(const std::vector<ArenaActorSample>& samples, uint64_t nowMs)
{
    std::vector<uint32_t> seen;
    for(const ArenaActorSample& sample : samples) {
        applySample(sample, nowMs);
        seen.push_back(sample.state.slot);
    }
    for(auto it = actors.begin(); it != actors.end();) {
        if(std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
            removeActor(it->second);
            it = actors.erase(it);
        } else {
            ++it;
        }
    }
}

void ArenaClient::applySample(const ArenaActorSample& sample, uint64_t nowMs)
{
    const uint32_t slot = sample.state.slot;
    auto found = actors.find(slot);
    // A new stream id on the same slot calls for a new creature. The old one leaves the map before
    // its entry is erased, and the lookup below then makes a fresh entry with placed false.
    if(found != actors.end() && found->second.streamId != sample.state.streamId) {
        removeActor(found->second);
        actors.erase(found);
    }
    ArenaActor& actor = actors[slot];
    if(!actor.creature) {
        actor.creature = makeActorCreature(slot, sample.state.streamId);
        actor.streamId = sample.state.streamId;
    }
    const CreaturePtr& creature = actor.creature;
    const bool alive = sample.state.alive != 0;
    // On a reset the distance from the last sample is not treated as movement, so a first
    // placement, a new revision or a change of alive neither counts as moving nor picks a
    // direction from the jump.
    const bool reset = !actor.placed || sample.state.revision != actor.revision || alive != actor.alive;
    const Position tile = tileOf(sample);

    Movement movement;
    if(!reset)
        movement = movementOf(sample.x - actor.lastX, sample.y - actor.lastY);
    const uint16_t speed = creatureSpeed(sample.state.speed);
    if(creature->getSpeed() != speed)
        creature->setSpeed(speed);
    if(reset) {
        creature->clearFreeMotion();
        creature->stopWalk();
    }
    if(alive) {
        // Offset in map units from the tile's centre, from -16 up to just under 16: x = 22528 is
        // 88 map units, tile 2 has its centre at 80, so the offset is 8.
        const PointF offset(static_cast<float>(sample.x / kWorldUnitsPerMapUnit - (tile.x * 32 + 16)),
                            static_cast<float>(sample.y / kWorldUnitsPerMapUnit - (tile.y * 32 + 16)));
        creature->setFreeMotion(offset, movement.moving,
                                movement.direction >= 0 ? movement.direction : creature->getDirection());
        if(creature->isFreeMotion()) {
            // The local player takes facing and walk phase from this frame's prediction; without
            // one, and for the other player, the recorded track is asked. If neither has a pose,
            // the creature faces south in phase 0.
            int direction = Qzc::South;
            int walkPhase = 0;
            if(slot == localSlot && predictedPose) {
                direction = predictedPose->facing;
                walkPhase = predictedPose->walkPhase;
            } else if(const ArenaNet::TrackOpen* pose =
                          tracks.poseAt(slot, sample.state.streamId, sample.state.revision, sample.renderTick)) {
                direction = pose->kind;
                walkPhase = pose->count;
            }
            // Larger values are no direction, so the creature keeps the one it has.
            if(direction <= Qzc::NorthWest)
                creature->setDirection(static_cast<Qzc::Direction>(direction));
            creature->setWalkAnimationPhase(walkPhase);
        }
    }

    // Read before the map calls, because the step test and walk need the tile the creature came
    // from.
    const Position oldPosition = creature->getPosition();
    // The map is left alone only if the tile is unchanged and the creature is still in its stack.
    // If something else took it off, it is put back here.
    if(!(tile == oldPosition && actor.placed && isOnItsTile(creature))) {
        if(actor.placed)
            g_map.removeThing(creature);
        g_map.addThing(creature, tile, -1);
        const bool oneStep =
            oldPosition.z == tile.z && std::abs(tile.x - oldPosition.x) <= 1 && std::abs(tile.y - oldPosition.y) <= 1;
        // Living actors glide by the free-motion offset, so only a dead one walks, and only to a
        // neighbouring tile on the same floor: (10, 10) to (11, 11) qualifies, (10, 10) to (12,
        // 10) does not.
        if(!alive && !reset && oneStep)
            creature->walk(oldPosition, tile);
    }
    if(slot == localSlot)
        g_map.setCentralPosition(tile);
    // Stored last, since the reset test and the deltas above compare against the previous sample.
    actor.alive = alive;
    actor.revision = sample.state.revision;
    actor.lastX = sample.x;
    actor.lastY = sample.y;
    actor.placed = true;
}

CreaturePtr ArenaClient::makeActorCreature(uint32_t slot, uint64_t streamId)
{
    // Type ids index this list, so it needs more than kActorLookType entries. Throwing here leaves
    // the entry in actors without a creature, a case removeActor skips.
    if(g_things.getThingTypes(ThingCategoryCreature).size() <= kActorLookType)
        throw ArenaNet::NetworkError();
    CreaturePtr creature = slot == localSlot ? CreaturePtr(new LocalPlayer) : CreaturePtr(new Player);
    creature->setId(kCreatureIdBase + slot);
    creature->setName(playerName(slot));
    creature->setHealthPercent(100);
    creature->setDirection(Qzc::South);
    Outfit outfit;
    outfit.setCategory(ThingCategoryCreature);
    outfit.setId(kActorLookType);
    outfit.setHead(0);
    outfit.setBody(0);
    outfit.setLegs(0);
    outfit.setFeet(0);
    outfit.setAddons(0);
    creature->setOutfit(outfit);
    // Known to the map as every creature of the game is, so that lookups by id find it.
    g_map.addCreature(creature);
    if(slot == localSlot)
        arenaViewFollow(mapView, creature);
    return creature;
}

// Undoes both registrations, the one on the tile and the one by id. The entry stays in actors;
// erasing it is left to the caller, which may be iterating.
void ArenaClient::removeActor(ArenaActor& actor)
{
    if(!actor.creature)
        return;
    actor.creature->clearFreeMotion();
    actor.creature->stopWalk();
    g_map.removeThing(actor.creature);
    g_map.removeCreatureById(actor.creature->getId());
}

void ArenaClient::removeActors()
{
    for(auto& [slot, actor] : actors)
        removeActor(actor);
    actors.clear();
    tracks.reset();
    arenaViewFollow(mapView, nullptr);
}
