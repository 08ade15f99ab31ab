#pragma once

#include <string>

#include <client/map/direction.h>
#include <client/map/position.h>
#include <client/objects/thing.h>
#include <framework/stdext/color.h>
#include <framework/stdext/point.h>

// Stand-ins for the kinds of thing the map holds, until their own classes exist: of each kind
// only what tiles and the map ask of it. Tests derive their doubles from these; the objects'
// own classes replace them.

class Item;
class Creature;
class Effect;
class AnimatedText;
class StaticText;
using ItemPtr = stdext::shared_object_ptr<Item>;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
using EffectPtr = stdext::shared_object_ptr<Effect>;
using AnimatedTextPtr = stdext::shared_object_ptr<AnimatedText>;
using StaticTextPtr = stdext::shared_object_ptr<StaticText>;

class Item : public Thing
{
public:
    bool isItem() override { return true; }
    uint32 getId() override { return m_id; }
    void setId(uint32 id) override { m_id = id; }
    void setColor(const Color& color) { m_color = color; }
    const Color& getColor() const { return m_color; }

private:
    uint32 m_id = 0;
    Color m_color{0, 0, 0, 0};
};

class Creature : public Thing
{
public:
    bool isCreature() override { return true; }
    virtual bool isWalking() { return false; }
    virtual stdext::ticks_t getWalkTicksElapsed() { return 0; }
    virtual int getStepDuration(bool ignoreDiagonal = false, Qzc::Direction dir = Qzc::InvalidDirection) { return 0; }
    virtual Position getLastStepToPosition() { return Position(); }
    virtual bool isPassable() { return false; }
    virtual bool canBeSeen() { return true; }
    virtual bool isRemoved() { return false; }
};

class Effect : public Thing
{
public:
    bool isEffect() override { return true; }
    virtual void drawEffect(const Point& dest, float scaleFactor, bool animate, int offsetX, int offsetY,
                            LightView* lightView = nullptr)
    {}
};

class AnimatedText : public Thing
{
public:
    bool isAnimatedText() override { return true; }
    const Point& getOffset() const { return m_offset; }
    void setOffset(const Point& offset) { m_offset = offset; }
    // Milliseconds since the text was shown.
    virtual float getElapsedMillis() { return 0; }

private:
    Point m_offset;
};

class StaticText : public Thing
{
public:
    bool isStaticText() override { return true; }
    virtual bool addMessage(const std::string& name, int mode, const std::string& text) { return false; }
    virtual std::string getName() { return {}; }
    virtual int getMessageMode() { return 0; }
    virtual std::string getFirstMessage() { return {}; }
};
