// Creature property changes, magic effects, missiles, rising texts and the world light, and
// the opcode table entries of the whole world group (readers, map, tiles and these).
#include <client/game/protocolgame.h>

#include <utility>

#include <client/game/game.h>
#include <client/map/light.h>
#include <client/map/map.h>
#include <client/objects/animatedtext.h>
#include <client/objects/creature.h>
#include <client/objects/effect.h>
#include <client/objects/missile.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/stdext/format.h>

namespace {

// This effect id and the missile id below work as a pair: parseDistanceMissile remembers a missile
// with the second, and parseMagicEffect attaches an effect with the first to it.
constexpr uint16 kImpactEffectId = 27;
constexpr uint8 kPendingMissileId = 15;
constexpr uint8 kMaxTrappers = 8;
constexpr uint8 kTimedSquareMark = 1;
constexpr uint8 kHiddenSquare = 255;

// Id 0 is refused and the list size is the upper bound, so 100 appearances make 1 to 99 valid. The
// effect and missile readers check this before they create anything.
bool validAppearanceId(int id, ThingCategory category)
{
    return id != 0 && id < static_cast<int>(g_things.getThingTypes(category).size());
}

// The creature of a property message, read after all of its fields; null when unknown.
CreaturePtr knownCreature(uint32 id)
{
    return g_map.getCreatureById(id);
}

} // namespace

// Each index is the opcode whose message body the method reads. Method and opcode must match,
// since each reader assumes its own field layout.
void ProtocolGame::registerWorldHandlers(HandlerTable& table)
{
    table[51] = &ProtocolGame::parseChangeMapAwareRange;
    table[100] = &ProtocolGame::parseMapDescription;
    table[101] = &ProtocolGame::parseMapMoveNorth;
    table[102] = &ProtocolGame::parseMapMoveEast;
    table[103] = &ProtocolGame::parseMapMoveSouth;
    table[104] = &ProtocolGame::parseMapMoveWest;
    table[105] = &ProtocolGame::parseUpdateTile;
    table[106] = &ProtocolGame::parseTileAddThing;
    table[107] = &ProtocolGame::parseTileTransformThing;
    table[108] = &ProtocolGame::parseTileRemoveThing;
    table[109] = &ProtocolGame::parseCreatureMove;
    table[130] = &ProtocolGame::parseWorldLight;
    table[131] = &ProtocolGame::parseMagicEffect;
    table[132] = &ProtocolGame::parseAnimatedText;
    table[133] = &ProtocolGame::parseDistanceMissile;
    table[134] = &ProtocolGame::parseCreatureMark;
    table[135] = &ProtocolGame::parseTrappers;
    table[140] = &ProtocolGame::parseCreatureHealth;
    table[141] = &ProtocolGame::parseCreatureLight;
    table[142] = &ProtocolGame::parseCreatureOutfit;
    table[143] = &ProtocolGame::parseCreatureSpeed;
    table[144] = &ProtocolGame::parseCreatureSkulls;
    table[145] = &ProtocolGame::parseCreatureShields;
    table[146] = &ProtocolGame::parseCreatureUnpass;
    table[147] = &ProtocolGame::parseCreaturesMark;
    table[148] = &ProtocolGame::parsePlayerHelpers;
    table[149] = &ProtocolGame::parseCreatureType;
    table[190] = &ProtocolGame::parseFloorChangeUp;
    table[191] = &ProtocolGame::parseFloorChangeDown;
}

void ProtocolGame::parseWorldLight(const InputMessagePtr& msg)
{
    Light light;
    light.intensity = msg->getU8();
    light.color = msg->getU8();
    g_map.setLight(light);
}

// Works in step with parseDistanceMissile through m_pendingMissile. An ordinary effect goes
// straight onto the map; the impact effect is attached to the remembered missile, or dropped when
// there is none.
void ProtocolGame::parseMagicEffect(const InputMessagePtr& msg)
{
    // The missile is taken out before anything else, so every effect message clears it, even one
    // with an invalid id. A missile can therefore pair only with the first effect message after
    // it.
    const MissilePtr missile = std::exchange(m_pendingMissile, nullptr);
    const Position position = getPosition(msg);
    const int effectId = g_game.getFeature(Qzc::WideEffectId) ? msg->getU16() : msg->getU8();
    // The record has been read to its end here, so returning early leaves the next message in
    // place.
    if(!validAppearanceId(effectId, ThingCategoryEffect)) {
        logRecordFault(m_messageFaults, "invalid effect id", stdext::format(" %d", effectId));
        return;
    }
    const EffectPtr effect(new Effect);
    effect->setId(effectId);
    // The impact of the missile just before plays when it lands, never on its own.
    if(effectId == kImpactEffectId) {
        if(missile)
            missile->attachImpactEffect(effect, position);
        return;
    }
    g_map.addThing(effect, position, -1);
}

void ProtocolGame::parseAnimatedText(const InputMessagePtr& msg)
{
    const Position position = getPosition(msg);
    const uint8 color = msg->getU8();
    const std::string text = msg->getString();
    const AnimatedTextPtr animatedText(new AnimatedText);
    animatedText->setColor(color);
    animatedText->setText(text);
    g_map.addThing(animatedText, position, -1);
}

// Sends a missile on its path and, for one particular id, remembers it for the next
// parseMagicEffect. Other ids leave an already remembered missile as it is.
void ProtocolGame::parseDistanceMissile(const InputMessagePtr& msg)
{
    const Position from = getPosition(msg);
    const Position to = getPosition(msg);
    const uint8 missileId = msg->getU8();
    if(!validAppearanceId(missileId, ThingCategoryMissile)) {
        logRecordFault(m_messageFaults, "invalid missile id", stdext::format(" %d", missileId));
        return;
    }
    // The id and path are set before the missile is handed to the map.
    const MissilePtr missile(new Missile);
    missile->setId(missileId);
    missile->setPath(from, to);
    g_map.addThing(missile, from, -1);
    // The pending pointer and the map refer to the same missile, so an effect attached later
    // reaches the one already in flight.
    if(missileId == kPendingMissileId)
        m_pendingMissile = missile;
}

void ProtocolGame::parseCreatureMark(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint8 color = msg->getU8();
    if(const CreaturePtr creature = knownCreature(id))
        creature->addTimedSquare(color);
    else
        logRecordFault(m_messageFaults, "could not get creature");
}

// Checks the listed creatures against the map and logs the unknown ones; no creature is changed.
void ProtocolGame::parseTrappers(const InputMessagePtr& msg)
{
    const uint8 count = msg->getU8();
    // Too high a count is only logged. The loop below still reads every id, as stopping at eight
    // would leave the rest in the message.
    if(count > kMaxTrappers)
        logRecordFault(m_messageFaults, "too many trappers");
    for(int i = 0; i < count; ++i) {
        if(!knownCreature(msg->getU32()))
            logRecordFault(m_messageFaults, "could not get creature");
    }
}

// An unknown creature is passed over without a log entry here, unlike in most of the creature
// messages below.
void ProtocolGame::parseCreatureHealth(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint8 healthPercent = msg->getU8();
    if(const CreaturePtr creature = knownCreature(id))
        creature->setHealthPercent(healthPercent);
}

void ProtocolGame::parseCreatureLight(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    Light light;
    light.intensity = msg->getU8();
    light.color = msg->getU8();
    if(const CreaturePtr creature = knownCreature(id))
        creature->setLight(light);
    else
        logRecordFault(m_messageFaults, "could not get creature");
}

void ProtocolGame::parseCreatureOutfit(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    // The outfit is read before the lookup, so an unknown creature does not leave it behind in the
    // message.
    const Outfit outfit = getOutfit(msg);
    if(const CreaturePtr creature = knownCreature(id))
        creature->setOutfit(outfit);
    else
        logRecordFault(m_messageFaults, "could not get creature");
}

// The base speed precedes the speed and exists only above version 1058. As with the health, an
// unknown creature is not logged.
void ProtocolGame::parseCreatureSpeed(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const bool hasBaseSpeed = g_game.getClientVersion() > 1058;
    // The -1 only fills the variable for older versions; it never reaches setBaseSpeed, which is
    // guarded by the same flag.
    const int baseSpeed = hasBaseSpeed ? msg->getU16() : -1;
    const uint16 speed = msg->getU16();
    if(const CreaturePtr creature = knownCreature(id)) {
        creature->setSpeed(speed);
        if(hasBaseSpeed)
            creature->setBaseSpeed(baseSpeed);
    }
}

void ProtocolGame::parseCreatureSkulls(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint8 skull = msg->getU8();
    if(const CreaturePtr creature = knownCreature(id))
        creature->setSkull(skull);
    else
        logRecordFault(m_messageFaults, "could not get creature");
}

void ProtocolGame::parseCreatureShields(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint8 shield = msg->getU8();
    if(const CreaturePtr creature = knownCreature(id))
        creature->setShield(shield);
    else
        logRecordFault(m_messageFaults, "could not get creature");
}

void ProtocolGame::parseCreatureUnpass(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint8 impassable = msg->getU8();
    // The wire flag says the opposite of the setter: 0 makes the creature passable, any other
    // value makes it block.
    if(const CreaturePtr creature = knownCreature(id))
        creature->setPassable(impassable == 0);
    else
        logRecordFault(m_messageFaults, "could not get creature");
}

// Applies one or more square marks, each an id, a kind and a colour. A creature that is not known
// is logged and the loop goes on with the next record.
void ProtocolGame::parseCreaturesMark(const InputMessagePtr& msg)
{
    // Up to version 1034 a count byte leads the records. Later versions send exactly one record
    // and no count.
    const int count = g_game.getClientVersion() <= 1034 ? msg->getU8() : 1;
    for(int i = 0; i < count; ++i) {
        const uint32 id = msg->getU32();
        const uint8 kind = msg->getU8();
        const uint8 color = msg->getU8();
        const CreaturePtr creature = knownCreature(id);
        if(!creature) {
            // The kind is tested before the colour. Kind 1 with colour 255 thus adds a timed
            // square, while another kind with colour 255 hides the static square and with colour
            // 180 shows one.
            logRecordFault(m_messageFaults, "could not get creature");
        } else if(kind == kTimedSquareMark) {
            creature->addTimedSquare(color);
        } else if(color == kHiddenSquare) {
            creature->hideStaticSquare();
        } else {
            creature->showStaticSquare(lightCubeColor(color));
        }
    }
}

void ProtocolGame::parsePlayerHelpers(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint16 helpers = msg->getU16();
    // The creature serves only as a condition here: processPlayerHelpers gets the number without
    // the id.
    if(knownCreature(id))
        g_game.processPlayerHelpers(helpers);
    else
        logRecordFault(m_messageFaults, "could not get creature with id", stdext::format(" %d", id));
}

void ProtocolGame::parseCreatureType(const InputMessagePtr& msg)
{
    const uint32 id = msg->getU32();
    const uint8 type = msg->getU8();
    if(const CreaturePtr creature = knownCreature(id))
        creature->setType(type);
    else
        logRecordFault(m_messageFaults, "could not get creature");
}
