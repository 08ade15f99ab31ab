/*
 * Base class of map objects, holding a position and answering false to each kind query until a
 * subclass overrides it. Displacement and size come from the thing type. The setter is not
 * virtual: it stores the new position and then calls onPositionChange, which is where a subclass
 * reacts to a move.
 */
#pragma once

#include <client/map/position.h>
#include <client/objects/thingtype.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/point.h>

class LightView;
class Thing;
class Tile;
using ThingPtr = stdext::shared_object_ptr<Thing>;
using TilePtr = stdext::shared_object_ptr<Tile>;

// Stands in for the map objects' base class until it lands: the position with its change
// notice and the virtual operations that creatures replace.
class Thing : public LuaObject
{
public:
    virtual void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr) {}
    virtual void setId(uint32 id) {}
    virtual uint32 getId() { return 0; }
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
    // Returns a reference, so an override must return a pointer that outlives the call, not a
    // temporary.
    virtual const ThingTypePtr& getThingType();
    // The measures below go through this method and not getThingType, so a subclass with its own
    // type must override both to stay consistent.
    virtual ThingType* rawGetThingType();
    virtual Point getDisplacement() { return rawGetThingType()->getDisplacement(); }
    virtual int getDisplacementX() { return rawGetThingType()->getDisplacementX(); }
    virtual int getDisplacementY() { return rawGetThingType()->getDisplacementY(); }
    // Default arguments follow the static type of the call, so an override should repeat the same
    // zeros.
    virtual int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0,
                             int animationPhase = 0)
    {
        return rawGetThingType()->getExactSize(layer, xPattern, yPattern, zPattern, animationPhase);
    }
    virtual void onPositionChange(const Position& newPos, const Position& oldPos) {}
    virtual void onAppear() {}
    virtual void onDisappear() {}

    void setPosition(const Position& position);
    const Position& getPosition() const { return m_position; }
    TilePtr getTile();

protected:
    // Writing this directly in a subclass skips the change notice.
    Position m_position;
};
