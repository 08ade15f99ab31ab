// Changes of single things on tiles between full descriptions: add, transform, remove, and
// creature moves.
#include <client/game/protocolgame.h>

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <framework/core/logger.h>

void ProtocolGame::parseTileAddThing(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    const int stackPos = g_game.getClientVersion() > 840 ? msg->getU8() : -1;
    const ThingPtr thing = getThing(msg);
    g_map.addThing(thing, position, stackPos);
}

void ProtocolGame::parseTileTransformThing(const InputMessagePtr& msg)
{
    // Both are read first, so the message stays in step when the old thing is missing.
    const ThingPtr oldThing = getMappedThing(msg);
    const ThingPtr newThing = getThing(msg);
    if(!oldThing) {
        logRecordFault(m_messageFaults, "no thing");
        return;
    }
    const Position position = oldThing->getPosition();
    const int stackPos = oldThing->getStackPos();
    if(!g_map.removeThing(oldThing)) {
        logRecordFault(m_messageFaults, "unable to remove thing");
        return;
    }
    g_map.addThing(newThing, position, stackPos);
}

void ProtocolGame::parseTileRemoveThing(const InputMessagePtr& msg)
{
    const ThingPtr thing = getMappedThing(msg);
    if(!thing) {
        logRecordFault(m_messageFaults, "no thing");
        return;
    }
    if(!g_map.removeThing(thing))
        logRecordFault(m_messageFaults, "unable to remove thing");
}

void ProtocolGame::parseCreatureMove(const InputMessagePtr& msg)
{
    const ThingPtr thing = getMappedThing(msg);
    const Position destination = getPosition(msg);
    if(!thing || !thing->isCreature()) {
        logRecordFault(m_messageFaults, "no creature found to move");
        return;
    }
    const CreaturePtr creature = stdext::static_pointer_cast<Creature>(thing);
    if(!g_map.removeThing(creature)) {
        logRecordFault(m_messageFaults, "unable to remove creature");
        return;
    }
    // Added back with this flag, an appearance next to the old tile plays as a step.
    creature->setAppearAsWalk(true);
    g_map.addThing(creature, destination, -1);
}
