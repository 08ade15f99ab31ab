#pragma once

#include <cmath>

#include <framework/stdext/shared_object.h>

class Particle;
class ParticleType;
class ParticleAffector;
class GravityAffector;
class AttractionAffector;
class ParticleEmitter;
class ParticleSystem;
class ParticleEffectType;
class ParticleEffect;
class ParticleManager;

using ParticlePtr = stdext::shared_object_ptr<Particle>;
using ParticleTypePtr = stdext::shared_object_ptr<ParticleType>;
using ParticleAffectorPtr = stdext::shared_object_ptr<ParticleAffector>;
using ParticleEmitterPtr = stdext::shared_object_ptr<ParticleEmitter>;
using ParticleSystemPtr = stdext::shared_object_ptr<ParticleSystem>;
using ParticleEffectTypePtr = stdext::shared_object_ptr<ParticleEffectType>;
using ParticleEffectPtr = stdext::shared_object_ptr<ParticleEffect>;

namespace particles {

// Every particle system advances in steps of this length, however often it is asked.
constexpr float kStepSeconds = 0.0166f;
// Angles in particles files are in degrees.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Pixel coordinates and sizes of particles stay within this bound, so that the rectangle
// arithmetic on them cannot overflow whatever a particles file asks for.
constexpr int kCoordinateLimit = 1 << 28;

// Truncates toward zero into the coordinate range; NaN gives 0.
inline int truncate(double value)
{
    if(std::isnan(value))
        return 0;
    if(value <= -kCoordinateLimit)
        return -kCoordinateLimit;
    if(value >= kCoordinateLimit)
        return kCoordinateLimit;
    return static_cast<int>(value);
}

} // namespace particles
