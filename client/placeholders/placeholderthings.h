#pragma once

#include <string>

#include <client/objects/thing.h>
#include <framework/stdext/point.h>

// Stand-ins for the effects and texts the map holds, until their own classes exist: of each
// only what tiles and the map ask of it. Tests derive their doubles from these; the objects'
// own classes replace them.

class Effect;
class AnimatedText;
class StaticText;
using EffectPtr = stdext::shared_object_ptr<Effect>;
using AnimatedTextPtr = stdext::shared_object_ptr<AnimatedText>;
using StaticTextPtr = stdext::shared_object_ptr<StaticText>;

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
