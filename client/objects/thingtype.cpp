#include <client/objects/thingtype.h>

#include <client/objects/animator.h>
#include <framework/graphics/texture.h>
#include <framework/qzml/qzml.h>

namespace {

constexpr int64 kMaxSpritesPerThing = 4096;

} // namespace

ThingType::ThingType() = default;

ThingType::~ThingType() = default;

void ThingType::reset()
{
    m_animator = nullptr;
    m_spritesIndex.clear();
    // Most appearances never had a texture: only a list that holds memory is given up.
    if(m_phaseTextures.capacity() > 0)
        m_phaseTextures = std::vector<PhaseTexture>();
    m_market.reset();
    m_customImage.reset();
    m_category = ThingInvalidCategory;
    m_id = 0;
    m_null = true;
    m_attributes.reset();
    m_u16Values.fill(0);
    m_light = Light();
    m_size = Size();
    m_displacement = Point();
    m_animationPhases = 0;
    m_exactSize = 0;
    m_realSize = 0;
    m_numPatternX = 0;
    m_numPatternY = 0;
    m_numPatternZ = 0;
    m_layers = 0;
    m_elevation = 0;
    m_opacity = 1.0f;
    m_frameGroupCount = 1;
}

void ThingType::setPathable(bool pathable)
{
    if(pathable)
        removeAttribute(ThingAttrNotPathable);
    else
        setFlag(ThingAttrNotPathable);
}

int ThingType::getMaxTextLength() const
{
    return hasAttribute(ThingAttrWritableOnce) ? getU16(ThingAttrWritableOnce) : getU16(ThingAttrWritable);
}

Light ThingType::getLight() const
{
    // Without a light of its own an appearance answers no intensity in white.
    return hasAttribute(ThingAttrLight) ? m_light : Light{0, 215};
}

MarketData ThingType::getMarketData() const
{
    return hasAttribute(ThingAttrMarket) && m_market ? *m_market : MarketData();
}

const std::string& ThingType::getCustomImage() const
{
    static const std::string none;
    return m_customImage ? *m_customImage : none;
}

int ThingType::getSpriteIndex(int w, int h, int l, int x, int y, int z, int a) const
{
    const int phase = m_animationPhases > 0 ? a % m_animationPhases : 0;
    return (
        (((((phase * m_numPatternZ + z) * m_numPatternY + y) * m_numPatternX + x) * m_layers + l) * m_size.height() +
         h) *
            m_size.width() +
        w);
}

int ThingType::getTextureIndex(int l, int x, int y, int z) const
{
    return ((l * m_numPatternZ + z) * m_numPatternY + y) * m_numPatternX + x;
}

int ThingType::getSpriteId(int index) const
{
    if(index < 0 || index >= static_cast<int>(m_spritesIndex.size()))
        return 0;
    return m_spritesIndex[index];
}

bool ThingType::hasFrames() const
{
    if(m_null || m_size.width() <= 0 || m_size.height() <= 0 || m_layers <= 0 || m_numPatternX <= 0 ||
       m_numPatternY <= 0 || m_numPatternZ <= 0 || m_animationPhases <= 0)
        return false;
    // The geometry of a later frame group without phases is not bounded by the sprite limit;
    // one phase of it would be far larger than any picture.
    const int64 perPhase =
        static_cast<int64>(m_size.width()) * m_size.height() * m_layers * m_numPatternX * m_numPatternY * m_numPatternZ;
    return perPhase <= kMaxSpritesPerThing;
}

bool ThingType::isValidPhase(int animationPhase) const
{
    return !m_null && animationPhase >= 0 && animationPhase < m_animationPhases;
}

void ThingType::unserializeQzml(const QZMLNodePtr& node)
{
    for(const QZMLNodePtr& child : node->children()) {
        const std::string& tag = child->tag();
        if(tag == "opacity")
            m_opacity = child->value<float>();
        else if(tag == "image")
            m_customImage = std::make_unique<std::string>(child->value<std::string>());
        else if(tag == "full-ground") {
            if(child->value<bool>())
                setFlag(ThingAttrFullGround);
            else
                removeAttribute(ThingAttrFullGround);
        } else if(tag == "notprewalkable") {
            // The node's value is read (and must be a boolean), but either value marks the
            // appearance: the attribute's presence is what counts.
            child->value<bool>();
            setFlag(ThingAttrNotPreWalkable);
        }
    }
}
