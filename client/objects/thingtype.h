#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>

#include <client/map/light.h>
#include <client/objects/pooledobject.h>
#include <client/objects/thingcategory.h>
#include <client/objects/thingtypelayout.h>
#include <framework/core/filestream.h>
#include <framework/graphics/declarations.h>
#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmldeclarations.h>
#include <framework/stdext/rect.h>

class Animator;
class FileStreamCursor;
class LightView;
class ThingType;
using AnimatorPtr = stdext::shared_object_ptr<Animator>;
using ThingTypePtr = stdext::shared_object_ptr<ThingType>;
using ThingTypeList = std::vector<ThingTypePtr>;

// The attribute codes as held in memory; files of older versions name them differently
// (ThingTypeLayout maps them).
enum ThingAttr : uint8 {
    ThingAttrGround = 0,
    ThingAttrGroundBorder = 1,
    ThingAttrOnBottom = 2,
    ThingAttrOnTop = 3,
    ThingAttrContainer = 4,
    ThingAttrStackable = 5,
    ThingAttrForceUse = 6,
    ThingAttrMultiUse = 7,
    ThingAttrWritable = 8,
    ThingAttrWritableOnce = 9,
    ThingAttrFluidContainer = 10,
    ThingAttrSplash = 11,
    ThingAttrNotWalkable = 12,
    ThingAttrNotMoveable = 13,
    ThingAttrBlockProjectile = 14,
    ThingAttrNotPathable = 15,
    ThingAttrPickupable = 16,
    ThingAttrHangable = 17,
    ThingAttrHookSouth = 18,
    ThingAttrHookEast = 19,
    ThingAttrRotateable = 20,
    ThingAttrLight = 21,
    ThingAttrDontHide = 22,
    ThingAttrTranslucent = 23,
    ThingAttrDisplacement = 24,
    ThingAttrElevation = 25,
    ThingAttrLyingCorpse = 26,
    ThingAttrAnimateAlways = 27,
    ThingAttrMinimapColor = 28,
    ThingAttrLensHelp = 29,
    ThingAttrFullGround = 30,
    ThingAttrLook = 31,
    ThingAttrCloth = 32,
    ThingAttrMarket = 33,
    ThingAttrUsable = 34,
    ThingAttrWrapable = 35,
    ThingAttrUnwrapable = 36,
    ThingAttrTopEffect = 37,
    ThingAttrNotPreWalkable = 101,
    ThingAttr252 = 252,
    ThingAttr253 = 253,
    ThingAttrChargeable = 254,
    ThingLastAttr = 255
};

struct MarketData
{
    std::string name;
    int category = 0;
    uint16 requiredLevel = 0;
    uint16 restrictVocation = 0;
    uint16 showAs = 0;
    uint16 tradeAs = 0;
};

/// One appearance: attributes, frame geometry and sprite ids as the dat file gives them, and
/// the textures built from the sprites one animation phase at a time on first use. Appearances
/// come from a pool: a dat load makes and frees them by the tens of thousands.
class ThingType : public LuaObject, public PooledObject<ThingType>
{
public:
    ThingType();
    ~ThingType() override;

    // Back to the state of a new appearance, so that a reload can read a record into an
    // appearance nothing else holds instead of releasing it and making another.
    void reset();
    // The dat record of one appearance (thingtypedat.cpp).
    void unserialize(uint16 clientId, ThingCategory category, const FileStreamPtr& fin, const ThingTypeLayout& layout);
    // The same through a cursor over the stream, as a reader of many records holds one.
    void unserialize(uint16 clientId, ThingCategory category, FileStreamCursor& fin, const ThingTypeLayout& layout);
    void serialize(const FileStreamPtr& fout, const ThingTypeLayout& layout) const;
    // The adjustments of the appearance data in markup form (opacity, image, flags).
    void unserializeQzml(const QZMLNodePtr& node);

    void draw(const Point& dest, float scaleFactor, int layer, int xPattern, int yPattern, int zPattern,
              int animationPhase, LightView* lightView = nullptr);
    // Builds the phase's texture when it does not exist yet; null for phases without a picture.
    const TexturePtr& getTexture(int animationPhase);
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0, int animationPhase = 0);
    void exportImage(const std::string& fileName);

    uint16 getId() const { return m_id; }
    ThingCategory getCategory() const { return m_category; }
    bool isNull() const { return m_null; }
    // Inline: tiles and the minimap ask several of these per thing on every change.
    bool hasAttribute(ThingAttr attr) const { return m_attributes.test(attr); }
    void setPathable(bool pathable);

    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width(); }
    int getHeight() const { return m_size.height(); }
    int getRealSize() const { return m_realSize; }
    int getLayers() const { return m_layers; }
    int getNumPatternX() const { return m_numPatternX; }
    int getNumPatternY() const { return m_numPatternY; }
    int getNumPatternZ() const { return m_numPatternZ; }
    int getAnimationPhases() const { return m_animationPhases; }
    const AnimatorPtr& getAnimator() const { return m_animator; }
    const Point& getDisplacement() const { return m_displacement; }
    int getDisplacementX() const { return m_displacement.x; }
    int getDisplacementY() const { return m_displacement.y; }
    int getElevation() const { return m_elevation; }
    float getOpacity() const { return m_opacity; }
    const std::string& getCustomImage() const;
    std::vector<int> getSprites() const { return {m_spritesIndex.begin(), m_spritesIndex.end()}; }

    int getGroundSpeed() const { return getU16(ThingAttrGround); }
    int getMaxTextLength() const;
    int getMinimapColor() const { return getU16(ThingAttrMinimapColor); }
    int getLensHelp() const { return getU16(ThingAttrLensHelp); }
    int getClothSlot() const { return getU16(ThingAttrCloth); }
    Light getLight() const;
    MarketData getMarketData() const;

    bool isGround() const { return hasAttribute(ThingAttrGround); }
    bool isGroundBorder() const { return hasAttribute(ThingAttrGroundBorder); }
    bool isOnBottom() const { return hasAttribute(ThingAttrOnBottom); }
    bool isOnTop() const { return hasAttribute(ThingAttrOnTop); }
    bool isContainer() const { return hasAttribute(ThingAttrContainer); }
    bool isStackable() const { return hasAttribute(ThingAttrStackable); }
    bool isForceUse() const { return hasAttribute(ThingAttrForceUse); }
    bool isMultiUse() const { return hasAttribute(ThingAttrMultiUse); }
    bool isWritable() const { return hasAttribute(ThingAttrWritable); }
    bool isChargeable() const { return hasAttribute(ThingAttrChargeable); }
    bool isWritableOnce() const { return hasAttribute(ThingAttrWritableOnce); }
    bool isFluidContainer() const { return hasAttribute(ThingAttrFluidContainer); }
    bool isSplash() const { return hasAttribute(ThingAttrSplash); }
    bool isNotWalkable() const { return hasAttribute(ThingAttrNotWalkable); }
    bool isNotMoveable() const { return hasAttribute(ThingAttrNotMoveable); }
    bool blockProjectile() const { return hasAttribute(ThingAttrBlockProjectile); }
    bool isNotPathable() const { return hasAttribute(ThingAttrNotPathable); }
    bool isPickupable() const { return hasAttribute(ThingAttrPickupable); }
    bool isHangable() const { return hasAttribute(ThingAttrHangable); }
    bool isHookSouth() const { return hasAttribute(ThingAttrHookSouth); }
    bool isHookEast() const { return hasAttribute(ThingAttrHookEast); }
    bool isRotateable() const { return hasAttribute(ThingAttrRotateable); }
    bool hasLight() const { return hasAttribute(ThingAttrLight); }
    bool isDontHide() const { return hasAttribute(ThingAttrDontHide); }
    bool isTranslucent() const { return hasAttribute(ThingAttrTranslucent); }
    bool hasDisplacement() const { return hasAttribute(ThingAttrDisplacement); }
    bool hasElevation() const { return hasAttribute(ThingAttrElevation); }
    bool isLyingCorpse() const { return hasAttribute(ThingAttrLyingCorpse); }
    bool isAnimateAlways() const { return hasAttribute(ThingAttrAnimateAlways); }
    bool hasMiniMapColor() const { return hasAttribute(ThingAttrMinimapColor); }
    bool hasLensHelp() const { return hasAttribute(ThingAttrLensHelp); }
    bool isFullGround() const { return hasAttribute(ThingAttrFullGround); }
    bool isIgnoreLook() const { return hasAttribute(ThingAttrLook); }
    bool isCloth() const { return hasAttribute(ThingAttrCloth); }
    bool isMarketable() const { return hasAttribute(ThingAttrMarket); }
    bool isUsable() const { return hasAttribute(ThingAttrUsable); }
    bool isWrapable() const { return hasAttribute(ThingAttrWrapable); }
    bool isUnwrapable() const { return hasAttribute(ThingAttrUnwrapable); }
    bool isTopEffect() const { return hasAttribute(ThingAttrTopEffect); }

    // The place of a sprite in the id list: the column fastest, the phase slowest; column and
    // row count tiles from the frame's bottom-right corner.
    int getSpriteIndex(int w, int h, int l, int x, int y, int z, int a) const;
    // The place of a frame inside a phase texture.
    int getTextureIndex(int l, int x, int y, int z) const;
    // The sprite at an index; 0 past the end of the list (frame groups of different sizes).
    int getSpriteId(int index) const;

    // The texture size in tiles that holds the frames: the smallest power-of-two area found,
    // at most 32 x 32 tiles.
    static Size getBestTextureDimension(int w, int h, int count);

    // Lists of the frames of every phase, filled when the phase's texture is built; empty for a
    // phase without a texture yet.
    const std::vector<Rect>& getTexturesFramesRects(int phase) const;
    const std::vector<Rect>& getTexturesFramesOriginRects(int phase) const;
    const std::vector<Point>& getTexturesFramesOffsets(int phase) const;

private:
    void setFlag(ThingAttr attr) { m_attributes.set(attr); }
    void removeAttribute(ThingAttr attr) { m_attributes.reset(attr); }
    // The slot of an attribute that carries a 16-bit value; -1 for any other.
    static constexpr int u16Slot(ThingAttr attr)
    {
        switch(attr) {
        case ThingAttrGround: return 0;
        case ThingAttrWritable: return 1;
        case ThingAttrWritableOnce: return 2;
        case ThingAttrMinimapColor: return 3;
        case ThingAttrLensHelp: return 4;
        case ThingAttrCloth: return 5;
        case ThingAttrUsable: return 6;
        default: return -1;
        }
    }
    void setU16(ThingAttr attr, uint16 value)
    {
        m_u16Values[u16Slot(attr)] = value;
        setFlag(attr);
    }
    // Inline: with the attribute known where it is asked, this is one bit test and one load.
    uint16 getU16(ThingAttr attr) const
    {
        const int slot = u16Slot(attr);
        return slot >= 0 && hasAttribute(attr) ? m_u16Values[slot] : 0;
    }
    // Whether the geometry describes frames at all; zero sizes or counts build nothing.
    bool hasFrames() const;
    bool isValidPhase(int animationPhase) const;

    // thingtypedat.cpp
    void readAttributes(FileStreamCursor& fin, const ThingTypeLayout& layout);
    // The attributes that carry a payload other than one 16-bit value.
    void readAttributePayload(uint8 held, FileStreamCursor& fin, const ThingTypeLayout& layout);
    void readFrameGroup(FileStreamCursor& fin, const ThingTypeLayout& layout);
    // Returns the group's phases; perPhase gets the number of its sprites in each phase.
    int readFrameGeometry(FileStreamCursor& fin, const ThingTypeLayout& layout, uint64& perPhase);
    void readSpriteIds(FileStreamCursor& fin, const ThingTypeLayout& layout, uint64 count);
    void writeAttribute(uint8 held, const FileStreamPtr& fout, const ThingTypeLayout& layout) const;
    void writeFrameGroup(const FileStreamPtr& fout, const ThingTypeLayout& layout) const;
    void writeAnimatorBlock(const FileStreamPtr& fout, int phases) const;

    // thingtypetexture.cpp
    void createTextureLists();
    void buildTexture(int animationPhase);
    void composeFrames(const ImagePtr& image, int animationPhase, bool useCustomImage, int textureLayers,
                       int drawLayers, const Size& textureSize);

    // The texture of one animation phase and where each of its frames lies.
    struct PhaseTexture
    {
        TexturePtr texture;
        std::vector<Rect> framesRects;
        std::vector<Rect> framesOriginRects;
        std::vector<Point> framesOffsets;
    };

    // Every member below is set back to its initial value by reset().
    // The members that own memory come first and together: a reload releases tens of thousands
    // of appearances, and their destructors then visit the first cache lines of each only.
    AnimatorPtr m_animator;
    // Most item appearances have a handful of sprites: those are held in the object itself, so
    // that a dat load does not make one small heap block per appearance.
    boost::container::small_vector<int, 8> m_spritesIndex;
    // One list rather than one per kind keeps the appearance small: a dat load makes tens of
    // thousands of them, most of which never get a texture.
    std::vector<PhaseTexture> m_phaseTextures;
    // Few appearances have a market entry or a picture of their own: those are held apart.
    std::unique_ptr<MarketData> m_market;
    std::unique_ptr<std::string> m_customImage;

    ThingCategory m_category = ThingInvalidCategory;
    uint16 m_id = 0;
    bool m_null = true;
    // Which attributes the appearance has, and the values of those that carry one: held in the
    // object, so that reading an appearance allocates only the object and its sprite list.
    std::bitset<256> m_attributes;
    std::array<uint16, 7> m_u16Values{};
    Light m_light;
    Size m_size;
    Point m_displacement;
    int m_animationPhases = 0;
    int m_exactSize = 0;
    int m_realSize = 0;
    int m_numPatternX = 0;
    int m_numPatternY = 0;
    int m_numPatternZ = 0;
    int m_layers = 0;
    int m_elevation = 0;
    float m_opacity = 1.0f;
    // Creature appearances read with frame groups: how many groups the file had.
    int m_frameGroupCount = 1;
};
