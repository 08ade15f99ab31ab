/*
 * Gives every kind of thing one interface with working defaults, so a kind overrides only what
 * differs. Appearance questions are not stored per thing: they pass through the virtual
 * rawGetThingType to a ThingType, so overriding that one function changes all their answers. The
 * position is the state the class itself holds; the tile, stack place and container are worked out
 * from it on each call.
 */
#pragma once

#include <client/map/position.h>
#include <client/objects/thingtype.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/point.h>

class Container;
class Thing;
class Tile;
using ContainerPtr = stdext::shared_object_ptr<Container>;
using ThingPtr = stdext::shared_object_ptr<Thing>;
using TilePtr = stdext::shared_object_ptr<Tile>;

/// Everything that stands on a tile or sits in a container or inventory slot. Tiles, the map
/// and scripts treat all kinds alike through the virtual operations; every appearance question
/// goes to the appearance. A position with x 65535 is a container slot (y the container id
/// with bit 0x40, z the slot) or an inventory slot (y the slot).
class Thing : public LuaObject
{
public:
    ~Thing() override = default;

    // The base draws nothing.
    virtual void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr);
    // The base ignores the id, and getId answers 0, until a kind overrides both.
    virtual void setId(uint32 id);
    virtual uint32 getId();

    // The base denies every kind, and each kind overrides its own tests. Stacking depends on two
    // of them: getStackPriority asks isCreature, and getStackPos asks isItem.
    virtual bool isItem() { return false; }
    virtual bool isEffect() { return false; }
    virtual bool isMissile() { return false; }
    virtual bool isCreature() { return false; }
    virtual bool isNpc() { return false; }
    virtual bool isMonster() { return false; }
    virtual bool isPlayer() { return false; }
    virtual bool isLocalPlayer() { return false; }
    virtual bool isAnimatedText() { return false; }
    virtual bool isStaticText() { return false; }

    // Two separate virtuals: a kind with an appearance must override both to keep them in
    // agreement, because the forwarding calls below use only the raw one.
    virtual const ThingTypePtr& getThingType();
    virtual ThingType* rawGetThingType();

    // Each of the three asks the appearance directly, so an override of getDisplacement does not
    // reach the X and Y forms.
    virtual Point getDisplacement() { return rawGetThingType()->getDisplacement(); }
    virtual int getDisplacementX() { return rawGetThingType()->getDisplacementX(); }
    virtual int getDisplacementY() { return rawGetThingType()->getDisplacementY(); }
    virtual int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0,
                             int animationPhase = 0);

    virtual void onPositionChange(const Position& newPos, const Position& oldPos);
    virtual void onAppear() {}
    virtual void onDisappear() {}

    // Inline: every thing a map description places comes through here.
    void setPosition(const Position& position)
    {
        // Setting the same position again does not run the hook.
        if(position == m_position)
            return;
        // Copied before the overwrite because the hook receives both positions; by then
        // getPosition already answers the new one.
        const Position oldPos = m_position;
        m_position = position;
        onPositionChange(position, oldPos);
    }
    const Position& getPosition() const { return m_position; }
    // Looked up on the map at each call, so the answer follows the position and may be null.
    TilePtr getTile();
    int getStackPriority();
    int getStackPos();
    ContainerPtr getParentContainer();
    int getAnimationPhases() { return rawGetThingType()->getAnimationPhases(); }

    bool isGround() { return rawGetThingType()->isGround(); }
    bool isGroundBorder() { return rawGetThingType()->isGroundBorder(); }
    bool isOnBottom() { return rawGetThingType()->isOnBottom(); }
    bool isOnTop() { return rawGetThingType()->isOnTop(); }
    bool isContainer() { return rawGetThingType()->isContainer(); }
    bool isForceUse() { return rawGetThingType()->isForceUse(); }
    bool isMultiUse() { return rawGetThingType()->isMultiUse(); }
    bool isRotateable() { return rawGetThingType()->isRotateable(); }
    bool isNotMoveable() { return rawGetThingType()->isNotMoveable(); }
    bool isPickupable() { return rawGetThingType()->isPickupable(); }
    bool isIgnoreLook() { return rawGetThingType()->isIgnoreLook(); }
    bool isStackable() { return rawGetThingType()->isStackable(); }
    bool isHookSouth() { return rawGetThingType()->isHookSouth(); }
    bool isTranslucent() { return rawGetThingType()->isTranslucent(); }
    bool isFullGround() { return rawGetThingType()->isFullGround(); }
    bool isMarketable() { return rawGetThingType()->isMarketable(); }
    bool isUsable() { return rawGetThingType()->isUsable(); }
    bool isWrapable() { return rawGetThingType()->isWrapable(); }
    bool isUnwrapable() { return rawGetThingType()->isUnwrapable(); }
    bool isTopEffect() { return rawGetThingType()->isTopEffect(); }
    bool isLyingCorpse() { return rawGetThingType()->isLyingCorpse(); }
    bool isFluidContainer() { return rawGetThingType()->isFluidContainer(); }
    // Returned as a copy; without a market entry it is the default record, with category 0 and an
    // empty name.
    MarketData getMarketData() { return rawGetThingType()->getMarketData(); }
    // Also 0 when the appearance has no cloth attribute, so 0 alone does not prove a slot.
    int getClothSlot() { return rawGetThingType()->getClothSlot(); }

protected:
    // Only the kinds of thing are made.
    Thing() = default;

    // Kinds can write this directly, but only setPosition runs onPositionChange.
    Position m_position;
};
