/*
 * Fills a particle description from the children of a node. load passes each child to loadKey,
 * which first offers it to loadLimits and its table of minimum and maximum pairs, then tries the
 * single-valued keys. Children apply in document order, so a later key overwrites an earlier one.
 * Defaults for colours and stops, and the texture setup, wait until every child has been read.
 */
#include <framework/graphics/particletype.h>

#include <framework/graphics/texture.h>
#include <framework/graphics/texturemanager.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/cast.h>
#include <framework/stdext/exception.h>

namespace {

// The keys that set a pair of limits: "min-<key>", "max-<key>", or "<key>" for both.
struct LimitKey
{
    const char* key;
    // Pointers to members let one table row name the two fields to write in whichever ParticleType
    // is being loaded.
    float ParticleType::*min;
    float ParticleType::*max;
    // When set, the value in the node is in degrees and is converted before it is stored.
    bool angle;
};

constexpr LimitKey kLimitKeys[] = {
    {"position-radius", &ParticleType::minPositionRadius, &ParticleType::maxPositionRadius, false},
    {"position-angle", &ParticleType::minPositionAngle, &ParticleType::maxPositionAngle, true},
    {"velocity", &ParticleType::minVelocity, &ParticleType::maxVelocity, false},
    {"velocity-angle", &ParticleType::minVelocityAngle, &ParticleType::maxVelocityAngle, true},
    {"acceleration", &ParticleType::minAcceleration, &ParticleType::maxAcceleration, false},
    {"acceleration-angle", &ParticleType::minAccelerationAngle, &ParticleType::maxAccelerationAngle, true},
    {"duration", &ParticleType::minDuration, &ParticleType::maxDuration, false},
};

} // namespace

void ParticleType::load(const QZMLNodePtr& node)
{
    for(const QZMLNodePtr& child : node->children())
        loadKey(child);

    if(colors.empty())
        colors.push_back(Color(255, 255, 255, 128));
    if(colorsStops.empty())
        colorsStops.push_back(0.0f);
    // Both lists were filled separately, so this also catches one given without the other: three
    // colours and no stops compare 3 with the single default stop and throw.
    if(colors.size() != colorsStops.size())
        throw stdext::exception("particle colors must be equal to colorstops-1");

    if(texture) {
        texture->setSmooth(true);
        texture->buildHardwareMipmaps();
    }
}

void ParticleType::loadKey(const QZMLNodePtr& child)
{
    const std::string& tag = child->tag();
    if(loadLimits(child))
        return;
    if(tag == "name") {
        name = child->value<std::string>();
    } else if(tag == "start-size") {
        startSize = child->value<Size>();
    } else if(tag == "final-size") {
        finalSize = child->value<Size>();
    } else if(tag == "size") {
        // A start-size or final-size further down still replaces its half of this.
        startSize = finalSize = child->value<Size>();
    } else if(tag == "ignore-physics-after") {
        ignorePhysicsAfter = child->value<float>();
    } else if(tag == "colors") {
        colors = stdext::split_cast<Color>(child->value<std::string>());
    } else if(tag == "colors-stops") {
        colorsStops = stdext::split_cast<float>(child->value<std::string>());
    } else if(tag == "texture") {
        texture = g_textures.getTexture(child->value<std::string>());
    } else if(tag == "composition-mode") {
        const std::string mode = child->value<std::string>();
        // Any other word leaves the mode as it was.
        if(mode == "normal")
            compositionMode = Painter::CompositionNormal;
        else if(mode == "multiply")
            compositionMode = Painter::CompositionMultiply;
        else if(mode == "addition")
            compositionMode = Painter::CompositionAdd;
    }
}

bool ParticleType::loadLimits(const QZMLNodePtr& child)
{
    const std::string& tag = child->tag();
    for(const LimitKey& limit : kLimitKeys) {
        // Whole tags are compared, so "velocity-angle" does not match the "velocity" row, and
        // "min-velocity" matches that row for its lower limit only.
        const bool both = tag == limit.key;
        const bool min = tag == std::string("min-") + limit.key;
        const bool max = tag == std::string("max-") + limit.key;
        if(!both && !min && !max)
            continue;
        // A "velocity-angle" of 90 is stored as about 1.571, while a "velocity" of 90 stays 90.
        const float value =
            static_cast<float>(child->value<float>() * (limit.angle ? particles::kRadiansPerDegree : 1.0));
        if(both || min)
            this->*limit.min = value;
        // A key without prefix sets both limits to the same value: "velocity" 40 gives 40 to 40,
        // which leaves no spread.
        if(both || max)
            this->*limit.max = value;
        return true;
    }
    return false;
}
