// The wire forms that most server messages share: positions, thing descriptions, creature
// descriptions, outfits, items, speech texts and references to things already on the map.
#include <client/game/protocolgame.h>

#include <algorithm>

#include <client/game/game.h>
#include <client/game/messagefieldrun.h>
#include <client/map/light.h>
#include <client/map/map.h>
#include <client/objects/item.h>
#include <client/objects/localplayer.h>
#include <client/objects/monster.h>
#include <client/objects/npc.h>
#include <client/objects/player.h>
#include <client/objects/statictext.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

namespace {

// These four numbers share the 16-bit field that otherwise holds an item id, so isItemId excludes
// 96 to 99 and getThingOfId picks the reader from them.
constexpr uint16 kStaticTextMarker = 96;
constexpr uint16 kNewCreatureMarker = 97;
constexpr uint16 kKnownCreatureMarker = 98;
constexpr uint16 kCreatureTurnMarker = 99;
// Has several uses here: an optional creature field with nothing to set, a static square to hide,
// and an item without a rarity, whose tooltip must then be empty.
constexpr uint8 kNoValue = 255;
// Counted in bytes and inclusive: a tooltip of 1024 bytes passes, one of 1025 makes getItem throw.
constexpr size_t kMaxTooltipSize = 1024;
constexpr size_t kMaxNameSize = 255;
// The rarity byte and the tooltip's 16-bit length.
constexpr int kRarityAndTooltipLength = 3;

bool feature(Qzc::GameFeature number)
{
    return g_game.getFeature(number);
}

// Up to 909 the kind follows from the id's range.
int creatureKindOfId(uint32 id)
{
    // Both bounds belong to the range: 0x10000000 gives 0, a Player; 0x40000000 gives 1, a
    // Monster; 0x80000000 and anything below 0x10000000 fall through to 2, an Npc.
    if(id >= 0x10000000 && id <= 0x3FFFFFFF)
        return 0;
    if(id >= 0x40000000 && id <= 0x7FFFFFFF)
        return 1;
    return 2;
}

// Null for a kind other than 0 to 2, which can only come from the kind byte read above client
// version 909; getCreature records the fault and still reads the body.
CreaturePtr newCreatureOfKind(int kind)
{
    switch(kind) {
    case 0: return CreaturePtr(new Player);
    case 1: return CreaturePtr(new Monster);
    case 2: return CreaturePtr(new Npc);
    default: return nullptr;
    }
}

// The creature fields that follow the identity of a new or known creature.
struct CreatureBody
{
    uint8 healthPercent = 0;
    uint8 direction = 0;
    Outfit outfit;
    Light light;
    uint16 speed = 0;
    uint8 skull = 0;
    uint8 shield = 0;
    // Emblem, type and icon stay 255 when their byte is not in the message, and applyCreatureBody
    // then leaves the creature's present value alone. A 255 that was sent has the same effect.
    uint8 emblem = kNoValue;
    uint8 type = kNoValue;
    uint8 icon = kNoValue;
    // An int, so that -1 (no colour sent, change nothing) stays apart from the values 0 to 255
    // that a byte can hold.
    int squareColor = -1;
    // Applied unconditionally, so up to client version 853, where the byte is not read, the
    // creature is set as not passable.
    bool passable = false;
};

void applyCreatureBody(const CreaturePtr& creature, const CreatureBody& body)
{
    creature->setHealthPercent(body.healthPercent);
    creature->setDirection(static_cast<Qzc::Direction>(body.direction));
    creature->setOutfit(body.outfit);
    creature->setSpeed(body.speed);
    creature->setSkull(body.skull);
    creature->setShield(body.shield);
    creature->setLight(body.light);
    creature->setPassable(body.passable);
    if(body.emblem != kNoValue)
        creature->setEmblem(body.emblem);
    if(body.type != kNoValue)
        creature->setType(body.type);
    if(body.icon != kNoValue)
        creature->setIcon(body.icon);
    // 255 has to be tested first, because it would also pass the test for 0 or more and be shown
    // as a colour.
    if(body.squareColor == kNoValue)
        creature->hideStaticSquare();
    else if(body.squareColor >= 0)
        creature->showStaticSquare(lightCubeColor(static_cast<uint8>(body.squareColor)));
}

// Rarity and tooltip must agree: 0 to 3 needs a text, 255 needs an empty one. Rarity 2 without
// text fails, 255 with text fails, and 4 to 254 fail whatever the text is.
bool validItemization(uint8 rarity, const std::string& tooltip)
{
    if(rarity > 3 && rarity != kNoValue)
        return false;
    return tooltip.size() <= kMaxTooltipSize && tooltip.empty() == (rarity == kNoValue);
}

} // namespace

Position ProtocolGame::getPosition(const InputMessagePtr& msg)
{
    // Each read moves the message on, so the values go through locals in wire order; as
    // constructor arguments their order of evaluation would not be fixed.
    const uint16 x = msg->getU16();
    const uint16 y = msg->getU16();
    const uint8 z = msg->getU8();
    return Position(x, y, z);
}

// Only the kept bytes are copied: a name may fill most of a message.
std::string ProtocolGame::getCreatureName(const InputMessagePtr& msg)
{
    const uint16 length = msg->getU16();
    // The length is checked before the buffer is used through a raw pointer, as the string
    // constructor copies without any check of its own.
    msg->checkRead(length);
    std::string name(reinterpret_cast<const char*>(msg->getReadBuffer()), std::min<size_t>(length, kMaxNameSize));
    // Skips the sent length, not the kept one: of a 300-byte name 255 bytes are copied, yet the
    // position moves by 300, so the next field is read from its right place.
    msg->setReadPos(msg->getReadPos() + length);
    return g_game.formatCreatureName(name);
}

ThingPtr ProtocolGame::getThing(const InputMessagePtr& msg)
{
    return getThingOfId(msg, msg->getU16());
}

bool ProtocolGame::isItemId(uint16 id)
{
    return id != 0 && (id < kStaticTextMarker || id > kCreatureTurnMarker);
}

// Takes an id the caller has already read. The item path returns an item or throws, but the
// creature path may return null for a creature that could not be found or made.
ThingPtr ProtocolGame::getThingOfId(const InputMessagePtr& msg, uint16 id)
{
    if(isItemId(id))
        return getItem(msg, id);
    if(id == 0)
        stdext::throw_exception("invalid thing id");
    if(id == kNewCreatureMarker || id == kKnownCreatureMarker || id == kCreatureTurnMarker)
        return getCreature(msg, id);
    // Only 96 gets this far: item ids and 97 to 99 have returned, and 0 has thrown.
    return getStaticText(msg);
}

StaticTextPtr ProtocolGame::getStaticText(const InputMessagePtr& msg)
{
    const uint8 color = msg->getU8();
    const std::string fontName = msg->getString();
    const std::string text = msg->getString();
    const StaticTextPtr staticText(new StaticText);
    staticText->setText(text);
    staticText->setFont(fontName);
    staticText->setColor(lightCubeColor(color));
    return staticText;
}

// Reads a creature in one of three forms; a marker of 0 means the marker itself is still in the
// message. The turn form is short and returns early. The new and known forms differ in how the
// creature is obtained, then share one body. The result is null, with the fault recorded, when the
// id or kind yields no creature.
CreaturePtr ProtocolGame::getCreature(const InputMessagePtr& msg, int marker)
{
    if(marker == 0)
        marker = msg->getU16();

    if(marker == kCreatureTurnMarker) {
        const uint32 id = msg->getU32();
        const CreaturePtr creature = g_map.getCreatureById(id);
        if(!creature)
            logRecordFault(m_messageFaults, "invalid creature");
        // Read even when the creature was not found, since the byte is in the message either way
        // and the next reader starts after it.
        const uint8 direction = msg->getU8();
        if(creature)
            creature->turn(static_cast<Qzc::Direction>(direction));
        if(g_game.getClientVersion() > 952) {
            const uint8 unpass = msg->getU8();
            if(creature)
                creature->setPassable(unpass == 0);
        }
        return creature;
    }

    CreaturePtr creature;
    if(marker == kKnownCreatureMarker) {
        const uint32 id = msg->getU32();
        creature = g_map.getCreatureById(id);
        if(!creature)
            logRecordFault(m_messageFaults, "server said that a creature is known, but it's not");
    } else if(marker == kNewCreatureMarker) {
        // Two ids follow each other: the creature to drop, then the one described. Dropping comes
        // first, so that if both are equal the creature added below is not the one removed.
        g_map.removeCreatureById(msg->getU32());
        const uint32 id = msg->getU32();
        const int kind = g_game.getClientVersion() > 909 ? msg->getU8() : creatureKindOfId(id);
        const std::string name = getCreatureName(msg);
        const CreaturePtr& localPlayer = g_game.getLocalPlayer();
        // The player's own creature must remain the existing LocalPlayer object, so it is reused
        // instead of making a Player. While its id is still 0 it is matched by kind and formatted
        // name; setId below then stores the id, and later descriptions match by that.
        if(localPlayer &&
           (localPlayer->getId() == id || (kind == 0 && localPlayer->getId() == 0 && localPlayer->getName() == name)))
            creature = localPlayer;
        else
            creature = newCreatureOfKind(kind);
        if(creature) {
            creature->setId(id);
            creature->setName(name);
            g_map.addCreature(creature);
        } else {
            logRecordFault(m_messageFaults, "creature type is invalid");
        }
    } else {
        // Without a known marker the length of what follows cannot be told, so parsing stops here
        // instead of recording a fault and going on.
        stdext::throw_exception("invalid creature opcode");
    }

    // The body is read whether or not the creature is known, so the message stays in step.
    CreatureBody body;
    body.healthPercent = msg->getU8();
    body.direction = msg->getU8();
    body.outfit = getOutfit(msg);
    body.light.intensity = msg->getU8();
    body.light.color = msg->getU8();
    body.speed = msg->getU16();
    body.skull = msg->getU8();
    body.shield = msg->getU8();
    // Only a new creature brings an emblem byte; a known one keeps the emblem it has.
    if(feature(Qzc::CreatureTypeByte) && marker == kNewCreatureMarker)
        body.emblem = msg->getU8();
    if(feature(Qzc::MarkBytes))
        body.type = msg->getU8();
    if(feature(Qzc::CreatureExtraByte))
        body.icon = msg->getU8();
    if(feature(Qzc::MarkBytes)) {
        body.squareColor = msg->getU8();
        // This value is not used, but it has to be consumed to reach the passable byte.
        msg->getU16();
    }
    if(g_game.getClientVersion() > 853)
        body.passable = msg->getU8() == 0;

    if(!creature)
        return nullptr;
    applyCreatureBody(creature, body);
    if(creature->isLocalPlayer()) {
        auto* localPlayer = static_cast<LocalPlayer*>(creature.get());
        if(!localPlayer->isKnown())
            localPlayer->setKnown(true);
    }
    return creature;
}

// A look type other than 0 starts a creature outfit with its colours. After 0 comes a 16-bit item
// id: 0 there gives an effect outfit with aux id 13, and 100 gives an item outfit with aux id 100
// if the item table is larger than that. The mount, when the feature is on, ends both forms.
Outfit ProtocolGame::getOutfit(const InputMessagePtr& msg)
{
    Outfit outfit;
    int lookType = feature(Qzc::WideLookType) ? msg->getU16() : msg->getU8();
    if(lookType != 0) {
        outfit.setCategory(ThingCategoryCreature);
        const uint8 head = msg->getU8();
        const uint8 body = msg->getU8();
        const uint8 legs = msg->getU8();
        const uint8 feet = msg->getU8();
        const uint8 addons = feature(Qzc::OutfitAddons) ? msg->getU8() : 0;
        // Tested after the colours are read, so a bad look type still uses up its bytes. An id
        // equal to the table's size is already out of range; it is recorded and replaced by 0.
        if(lookType >= static_cast<int>(g_things.getThingTypes(ThingCategoryCreature).size())) {
            logRecordFault(m_messageFaults, "invalid outfit looktype", stdext::format(" %d", lookType));
            lookType = 0;
        }
        outfit.setId(lookType);
        outfit.setHead(head);
        outfit.setBody(body);
        outfit.setLegs(legs);
        outfit.setFeet(feet);
        outfit.setAddons(addons);
    } else {
        const int lookTypeEx = msg->getU16();
        if(lookTypeEx == 0) {
            outfit.setCategory(ThingCategoryEffect);
            outfit.setAuxId(13);
        } else if(lookTypeEx < static_cast<int>(g_things.getThingTypes(ThingCategoryItem).size())) {
            outfit.setCategory(ThingCategoryItem);
            outfit.setAuxId(lookTypeEx);
        } else {
            logRecordFault(m_messageFaults, "invalid outfit looktypeex", stdext::format(" %d", lookTypeEx));
            outfit.setCategory(ThingCategoryItem);
            outfit.setAuxId(0);
        }
    }
    if(feature(Qzc::Mounts))
        outfit.setMount(msg->getU16());
    return outfit;
}

// Which fields follow the id depends on features and on the item's type, so the item is created
// first and its type is asked. Failures throw; a null item is not returned.
ItemPtr ProtocolGame::getItem(const InputMessagePtr& msg, int id)
{
    if(id == 0)
        id = msg->getU16();
    // The rarity and tooltip below are read for each item without a feature test, so m_paired must
    // be set before the first item is parsed.
    if(!m_paired)
        stdext::throw_exception("Paired itemization server required");

    const ItemPtr item = Item::create(id);
    if(item->getId() == 0)
        stdext::throw_exception(stdext::format("unable to create item with invalid id %d", id));

    // These flags decide both the size of the checked run and the reads after it, so the two must
    // stay in agreement: with all three set the run is 1 + 1 + 1 + 3 = 6 bytes, with none it is 3.
    const bool markByte = feature(Qzc::MarkBytes);
    ThingType* type = item->rawGetThingType();
    const bool counted = type->isStackable() || type->isFluidContainer() || type->isSplash() || type->isChargeable();
    const bool phaseByte = feature(Qzc::AnimatedItemByte) && type->getAnimationPhases() > 1;
    // Every field up to the tooltip's length is known now: one bounds check for them all.
    MessageFieldRun fields(*msg, static_cast<int>(markByte) + static_cast<int>(counted) + static_cast<int>(phaseByte) +
                                     kRarityAndTooltipLength);
    if(markByte)
        fields.getU8();
    if(counted)
        item->setCount(fields.getU8());
    if(phaseByte)
        fields.getU8();

    const uint8 rarity = fields.getU8();
    const std::string tooltip = fields.getString();
    if(!validItemization(rarity, tooltip))
        stdext::throw_exception("Invalid itemization presentation");
    item->setRarity(rarity);
    item->setItemizationTooltip(tooltip);
    return item;
}

std::string ProtocolGame::positionText(const Position& position)
{
    return stdext::format("%d %d %d", position.x, position.y, position.z);
}

// An x of 0xFFFF is no coordinate but announces a creature id; otherwise y, z and a stack position
// follow. The thing is only looked up, so callers must expect null, which is recorded as a fault.
ThingPtr ProtocolGame::getMappedThing(const InputMessagePtr& msg)
{
    const uint16 x = msg->getU16();
    if(x == 0xFFFF) {
        const uint32 id = msg->getU32();
        const CreaturePtr creature = g_map.getCreatureById(id);
        if(!creature)
            logRecordFault(m_messageFaults, "no creature with id", stdext::format(" %u", id));
        return creature;
    }

    const uint16 y = msg->getU16();
    const uint8 z = msg->getU8();
    const uint8 stackPos = msg->getU8();
    const Position position(x, y, z);
    const ThingPtr thing = g_map.getThing(position, stackPos);
    if(!thing)
        logRecordFault(m_messageFaults, "no thing at pos",
                       stdext::format(":%s, stackpos:%d", positionText(position), stackPos));
    return thing;
}
