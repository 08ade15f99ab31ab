/*
 * Holds the part of a creature that changes by being told: its look, health, speed and marks, and
 * the pictures for those marks. A setter typically stores the new value first and then calls a
 * script event, so a handler that reads the creature back finds the new state. Type and size
 * questions are answered from the current outfit through the thing type list. The blinking shield
 * is the one piece that runs on its own, by an event that books its successor.
 */
#include <client/objects/creature.h>

#include <algorithm>

#include <client/map/positionluacasts.h>
#include <client/objects/outfitluacasts.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/texturemanager.h>

namespace {

// The number the next creature built will get; it is never handed back, so serials tell apart even
// creatures that carry the same id.
uint64 s_nextInstanceSerial = 1;

struct HealthBand
{
    // Lowest percent that still belongs to the band, itself included.
    int minimum;
    Color color;
};

// Highest band first; the first band the percent reaches gives the colour.
constexpr HealthBand kHealthBands[] = {
    {93, Color(0, 188, 0)},  {61, Color(80, 161, 80)}, {31, Color(161, 161, 0)},
    {9, Color(191, 10, 10)}, {4, Color(145, 15, 15)},  {0, Color(133, 12, 12)},
};

} // namespace

Creature::Creature() : m_instanceSerial(s_nextInstanceSerial++)
{
    m_nameCache.setFont(g_fonts.getFont("verdana-11px-rounded"));
    m_nameCache.setAlign(Fw::AlignTopCenter);
}

Creature::~Creature() = default;

const ThingTypePtr& Creature::getThingType()
{
    return g_things.getThingType(m_outfit.getId(), ThingCategoryCreature);
}

ThingType* Creature::rawGetThingType()
{
    // Through the checked look-up: a look type from a script may lie past the list.
    return g_things.getThingType(m_outfit.getId(), ThingCategoryCreature).get();
}

// Outfits shown as an effect or an item use fixed values, since the creature type behind the
// outfit id is not what is drawn.
Point Creature::getDisplacement()
{
    if(m_outfit.getCategory() == ThingCategoryEffect)
        return Point(8, 8);
    if(m_outfit.getCategory() == ThingCategoryItem)
        return Point(0, 0);
    return rawGetThingType()->getDisplacement();
}

int Creature::getDisplacementX()
{
    if(m_outfit.getCategory() == ThingCategoryEffect)
        return 8;
    if(m_outfit.getCategory() == ThingCategoryItem)
        return 0;
    // A mounted creature is placed by its mount's type.
    if(m_outfit.getMount() != 0)
        return g_things.getThingType(m_outfit.getMount(), ThingCategoryCreature)->getDisplacementX();
    return rawGetThingType()->getDisplacementX();
}

int Creature::getDisplacementY()
{
    if(m_outfit.getCategory() == ThingCategoryEffect)
        return 8;
    if(m_outfit.getCategory() == ThingCategoryItem)
        return 0;
    if(m_outfit.getMount() != 0)
        return g_things.getThingType(m_outfit.getMount(), ThingCategoryCreature)->getDisplacementY();
    return rawGetThingType()->getDisplacementY();
}

int Creature::getExactSize(int, int, int, int, int)
{
    ThingType* type = rawGetThingType();
    const int zPattern = m_outfit.getMount() != 0 ? 1 : 0;
    int size = 0;
    for(int yPattern = 0; yPattern < type->getNumPatternY(); ++yPattern) {
        // Pattern 0 is the bare look and is always measured; pattern n stands for addon bit n - 1.
        // With addons = 2, pattern 1 tests bit value 1 and is skipped, pattern 2 tests 2 and
        // counts.
        if(yPattern > 0 && !(m_outfit.getAddons() & (1 << (yPattern - 1))))
            continue;
        for(int layer = 0; layer < type->getLayers(); ++layer)
            size = std::max(size, type->getExactSize(layer, Qzc::South, yPattern, zPattern, 0));
    }
    return size;
}

bool Creature::isInvisible() const
{
    return m_outfit.getCategory() == ThingCategoryEffect && m_outfit.getAuxId() == 13;
}

// The cached text and the plain name must change together, or the drawn name would differ from
// getName().
void Creature::setName(const std::string& name)
{
    m_nameCache.setText(name);
    m_name = name;
}

void Creature::setHealthPercent(uint8 healthPercent)
{
    // 60 percent misses the bands from 93 and 61 and stops at 31, giving Color(161, 161, 0). The
    // last band starts at 0, so a colour is always found.
    for(const HealthBand& band : kHealthBands) {
        if(healthPercent >= band.minimum) {
            m_informationColor = band.color;
            break;
        }
    }
    m_healthPercent = healthPercent;
    callLuaField("onHealthPercentChange", healthPercent);
    if(healthPercent <= 0)
        onDeath();
}

// During a step the wish is only noted, which leaves the facing of the running step alone.
void Creature::turn(Qzc::Direction direction)
{
    if(m_walking)
        m_walkTurnDirection = direction;
    else
        m_direction = direction;
}

// An outfit whose id lies outside the type list is dropped without an event, and the old look
// stays. So is an id such as 65536, which would become 0 in 16 bits; a plain 0 is allowed for a
// creature look but not for an item or effect.
void Creature::setOutfit(const Outfit& outfit)
{
    const Outfit oldOutfit = m_outfit;
    const ThingCategory category = outfit.getCategory();
    if(category == ThingCategoryCreature) {
        const int id = outfit.getId();
        const int count = static_cast<int>(g_things.getThingTypes(ThingCategoryCreature).size());
        if(id < 0 || (id > 0 && static_cast<uint16>(id) == 0) || id >= count)
            return;
        m_outfit = outfit;
    } else if(category == ThingCategoryItem || category == ThingCategoryEffect) {
        const int auxId = outfit.getAuxId();
        const int count = static_cast<int>(g_things.getThingTypes(category).size());
        if(auxId < 0 || static_cast<uint16>(auxId) == 0 || auxId >= count)
            return;
        // Only the category and the aux id are taken over; the other parts of the present outfit
        // remain.
        m_outfit.setCategory(category);
        m_outfit.setAuxId(auxId);
    } else {
        return;
    }
    // The phase was counted for the previous look, so the new one starts standing.
    m_walkAnimationPhase = 0;
    callLuaField("onOutfitChange", m_outfit, oldOutfit);
}

void Creature::setSpeed(uint16 speed)
{
    const uint16 oldSpeed = static_cast<uint16>(m_speed);
    m_speed = speed;
    // The new speed is already stored here, so the update of a running step works with it.
    if(m_walking)
        nextWalkUpdate();
    callLuaField("onSpeedChange", speed, oldSpeed);
}

void Creature::setBaseSpeed(double baseSpeed)
{
    // Unlike setSpeed, an unchanged value raises no event.
    if(m_baseSpeed == baseSpeed)
        return;
    const double oldBaseSpeed = m_baseSpeed;
    m_baseSpeed = baseSpeed;
    callLuaField("onBaseSpeedChange", baseSpeed, oldBaseSpeed);
}

void Creature::setSpeedFormula(double a, double b, double c)
{
    m_speedFormula[0] = a;
    m_speedFormula[1] = b;
    m_speedFormula[2] = c;
}

void Creature::setSkull(uint8 skull)
{
    m_skull = skull;
    callLuaField("onSkullChange", skull);
}

void Creature::setShield(uint8 shield)
{
    m_shield = shield;
    callLuaField("onShieldChange", shield);
}

void Creature::setEmblem(uint8 emblem)
{
    m_emblem = emblem;
    callLuaField("onEmblemChange", emblem);
}

void Creature::setType(uint8 type)
{
    m_type = type;
    callLuaField("onTypeChange", type);
}

void Creature::setIcon(uint8 icon)
{
    m_icon = icon;
    callLuaField("onIconChange", icon);
}

void Creature::setSkullTexture(const std::string& fileName)
{
    m_skullTexture = g_textures.getTexture(fileName);
}

void Creature::setEmblemTexture(const std::string& fileName)
{
    m_emblemTexture = g_textures.getTexture(fileName);
}

void Creature::setTypeTexture(const std::string& fileName)
{
    m_typeTexture = g_textures.getTexture(fileName);
}

void Creature::setIconTexture(const std::string& fileName)
{
    m_iconTexture = g_textures.getTexture(fileName);
}

void Creature::setShieldTexture(const std::string& fileName, bool blink)
{
    m_shieldTexture = g_textures.getTexture(fileName);
    m_showShieldTexture = true;
    // If blinking was already on, its chain of events is under way, and a second one would flip
    // the picture twice as often.
    if(blink && !m_shieldBlink) {
        CreaturePtr creature = self();
        g_dispatcher.scheduleEvent([creature] { creature->updateShield(); }, 500);
    }
    m_shieldBlink = blink;
}

// Flips the picture and books the next run 500 ms later while there is a shield and blinking is
// on. Once blinking is switched off, the last run leaves the picture visible, whichever way the
// flip went.
void Creature::updateShield()
{
    m_showShieldTexture = !m_showShieldTexture;
    if(m_shield != 0 && m_shieldBlink) {
        CreaturePtr creature = self();
        g_dispatcher.scheduleEvent([creature] { creature->updateShield(); }, 500);
    } else if(!m_shieldBlink) {
        m_showShieldTexture = true;
    }
}
