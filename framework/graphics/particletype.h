#pragma once

#include <string>
#include <vector>

#include <framework/graphics/texture.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/particledeclarations.h>
#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/color.h>
#include <framework/stdext/size.h>

// A named description of particles, read from a "Particle" node of a particles file. Emitters
// draw each new particle's start values between its limits. Angles are held in radians.
class ParticleType : public LuaObject
{
public:
    // Throws on a value that does not convert and on colours and stops of unequal counts.
    void load(const QZMLNodePtr& node);

    const std::string& getName() const { return name; }

    // Read by emitters; set by load.
    std::string name;
    Size startSize = Size(32, 32);
    Size finalSize = Size(32, 32);
    float minPositionRadius = 0.0f;
    float maxPositionRadius = 3.0f;
    // The default angle limits are used as radians as they stand.
    float minPositionAngle = 0.0f;
    float maxPositionAngle = 360.0f;
    float minVelocity = 32.0f;
    float maxVelocity = 64.0f;
    float minVelocityAngle = 0.0f;
    float maxVelocityAngle = 360.0f;
    float minAcceleration = 32.0f;
    float maxAcceleration = 64.0f;
    float minAccelerationAngle = 0.0f;
    float maxAccelerationAngle = 360.0f;
    float minDuration = 0.0f;
    float maxDuration = 10.0f;
    float ignorePhysicsAfter = -1.0f;
    std::vector<Color> colors;
    std::vector<float> colorsStops;
    TexturePtr texture;
    Painter::CompositionMode compositionMode = Painter::CompositionNormal;

private:
    void loadKey(const QZMLNodePtr& child);
    bool loadLimits(const QZMLNodePtr& child);
};
