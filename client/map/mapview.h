#pragma once

#include <string>
#include <vector>

#include <client/map/lightview.h>
#include <client/map/position.h>
#include <framework/core/timer.h>
#include <framework/graphics/declarations.h>
#include <framework/graphics/paintershaderprogram.h>
#include <framework/lua/luaobject.h>
#include <framework/stdext/point.h>
#include <framework/stdext/rect.h>
#include <framework/stdext/size.h>

class Creature;
class ThingType;
class Tile;
using CreaturePtr = stdext::shared_object_ptr<Creature>;
using TilePtr = stdext::shared_object_ptr<Tile>;

/// A camera on the map: how many tiles are visible and how large a tile is drawn, which floors
/// show, where the camera stands (a fixed position or a followed creature) and which tiles are
/// drawn. The world is drawn into the view's own frame buffer, floor by floor, and that buffer
/// is scaled into the destination; presentations, creature information, lights and texts come
/// on top. Positions of the world in floats are in 1/32 tile, whatever the tile size.
/// Not bound to Lua: scripts reach it through its owner.
class MapView : public LuaObject
{
public:
    enum ViewMode : int { NearView = 0, MidView = 1, FarView = 2, HugeView = 3 };

    // Filled while a frame draws creature information; getCreatureAt reads the last frame's.
    struct CreatureHitBox
    {
        Rect rect;
        uint32 creatureId = 0;
        uint64 serial = 0;
    };

    // A huge view caches at most about this many tiles per frame and goes on in the next.
    static constexpr int kMaxHugeViewTiles = 7168;

    MapView();
    ~MapView() override;

    void draw(const Rect& destRect);

    // Geometry.
    void updateGeometry(const Size& visibleDimension, const Size& optimizedSize);
    void setVisibleDimension(const Size& visibleDimension);
    void setOptimizedSize(const Size& optimizedSize) { updateGeometry(m_visibleDimension, optimizedSize); }
    void setFixedTileScale(int scale);
    void setAutoViewMode(bool enable);
    void setViewMode(ViewMode viewMode);

    // What is drawn.
    void setMultifloor(bool enable);
    void setAnimated(bool animated);
    void setDrawFlags(int flags);
    void setDrawTexts(bool enable) { m_drawTexts = enable; }
    void setDrawNames(bool enable) { m_drawNames = enable; }
    void setDrawHealthBars(bool enable) { m_drawHealthBars = enable; }
    void setDrawManaBar(bool enable) { m_drawManaBar = enable; }
    void setDrawLights(bool enable);
    void setAddLightMethod(bool add);
    void setMinimumAmbientLight(float intensity) { m_minimumAmbientLight = intensity; }
    void lockVisibleFloor(int floor);
    void unlockVisibleFloor();
    void setMapShader(const PainterShaderProgramPtr& shader, float fadeIn, float fadeOut);
    // Linear filtering of the frame buffer's texture (the arena turns it off).
    void setSmooth(bool smooth);

    // The camera.
    void followCreature(const CreaturePtr& creature);
    void setCameraPosition(const Position& pos);
    Position getCameraPosition();
    // Pans the custom camera by pixels of a 32-pixel tile.
    void movePixels(int dx, int dy);

    // Told by g_map of every tile change and of a new map centre.
    virtual void onTileUpdate(const Position& pos);
    virtual void onMapCenterChange(const Position& pos);

    // Between the destination, the frame buffer and the world.
    Rect calcFramebufferSource(const Size& destSize);
    PointF calcCameraSubpixelOffset(const Size& destSize, const Rect& source);
    Position getPosition(const Point& point, const Size& destSize);
    PointF screenToMapPoint(const Point& point, const Size& destSize);
    PointF mapToScreenPoint(const PointF& world, const Rect& destRect);
    PointF pointToWorld(const Point& point, const Size& destSize);
    CreaturePtr getCreatureAt(const Point& point, bool allowPlayers);

    // Floors and the tile cache.
    int topVisibleFloor();
    int bottomVisibleFloor();
    void updateVisibleThingsCache(int start);
    // The huge view's scan order over a draw area: every cell once, the centre first.
    static const std::vector<Point>& spiral(const Size& drawDimension);

    // One nearest-filter sampler for the whole process, on texture unit 0; absent without
    // sampler objects.
    static void bindNearestSampler(bool on);
    static bool isNearestSamplerBound();

    // What a frame draws over the floors while the view follows a creature in free motion (the
    // arena's layer): the camera's tile, the tile-size offsets of its cell and the zoom.
    using OverheadLayer = void (*)(int cameraX, int cameraY, int offsetX, int offsetY, float scale);
    static void setOverheadLayer(OverheadLayer layer) { s_overheadLayer = layer; }

    const Size& getVisibleDimension() const { return m_visibleDimension; }
    const Size& getDrawDimension() const { return m_drawDimension; }
    const Size& getOptimizedSize() const { return m_optimizedSize; }
    const Size& getFramebufferSize() const { return m_framebufferSize; }
    int getTileSize() const { return m_tileSize; }
    int getFixedTileScale() const { return m_fixedTileScale; }
    const Point& getVirtualCenterOffset() const { return m_virtualCenterOffset; }
    const Point& getVisibleCenterOffset() const { return m_visibleCenterOffset; }
    const Point& getMoveOffset() const { return m_moveOffset; }
    ViewMode getViewMode() const { return m_viewMode; }
    bool isAutoViewMode() const { return m_autoViewMode; }
    bool isMultifloor() const { return m_multifloor; }
    bool isAnimating() const { return m_animated; }
    int getDrawFlags() const { return m_drawFlags; }
    bool isDrawingTexts() const { return m_drawTexts; }
    bool isDrawingNames() const { return m_drawNames; }
    bool isDrawingHealthBars() const { return m_drawHealthBars; }
    bool isDrawingManaBar() const { return m_drawManaBar; }
    bool isDrawingLights() const { return m_lightView != nullptr; }
    float getMinimumAmbientLight() const { return m_minimumAmbientLight; }
    int getLockedFirstVisibleFloor() const { return m_lockedFirstVisibleFloor; }
    int getCachedFirstVisibleFloor() const { return m_cachedFirstVisibleFloor; }
    int getCachedLastVisibleFloor() const { return m_cachedLastVisibleFloor; }
    bool isFollowingCreature() const { return m_followingCreature && m_follow; }
    const CreaturePtr& getFollowingCreature() const { return m_followingCreature; }
    const Position& getCustomCameraPosition() const { return m_customCameraPosition; }
    const PainterShaderProgramPtr& getMapShader() const { return m_shader; }
    const PainterShaderProgramPtr& getNextMapShader() const { return m_nextShader; }
    const LightViewPtr& getLightView() const { return m_lightView; }
    const FrameBufferPtr& getFramebuffer() const { return m_framebuffer; }
    const std::vector<TilePtr>& getCachedVisibleTiles() const { return m_cachedVisibleTiles; }
    const std::vector<CreaturePtr>& getVisibleCreatures() const { return m_visibleCreatures; }
    const std::vector<CreatureHitBox>& getCreatureHitBoxes() const { return m_creatureHitBoxes; }
    int getScanProgress() const { return m_scanProgress; }
    bool mustUpdateVisibleCache() const { return m_mustUpdateVisibleTilesCache; }

private:
    inline static OverheadLayer s_overheadLayer = nullptr;
    // What one frame works with (mapviewdraw.cpp).
    struct Frame
    {
        Position camera;
        Rect dest;
        Rect source;
        int tileSize = 32;
        float scale = 1.0f;
        float kx = 1.0f;
        float ky = 1.0f;
        bool smoothFollow = false;
        PointF subpixel;
        double now = 0;
        uint32 serverNow = 0;
    };

    void requestVisibleCacheUpdate() { m_mustUpdateVisibleTilesCache = true; }
    // The camera glides with a creature in free motion (the arena's view during a match).
    bool isSmoothFollowing();
    // The view's floors of position p shifted onto the camera's: the frame-buffer point of
    // p's tile.
    Point tileOrigin(const Position& pos, const Position& camera) const;
    void collectFloorTiles(int floor, int start, int& counter, bool& completed);

    // Drawing one frame (mapviewdraw.cpp).
    void drawFramebuffer(const Frame& frame, int flags);
    void resetLightView();
    float updateShaderFade();
    void drawFramebufferToScreen(const Frame& frame, float opacity);
    void setupShaderUniforms(const Frame& frame);
    PointF worldToScreen(const Frame& frame, double worldX, double worldY) const;
    PointF fbToScreen(const Frame& frame, double fbX, double fbY) const;
    bool isHiddenPresentation(const Frame& frame, double worldX, double worldY, int floor);

    // Presentations of abilities and projectiles (mapviewpresentations.cpp).
    void drawPresentations(const Frame& frame);
    void drawChainProjectiles(const Frame& frame);
    void drawGroundEffects(const Frame& frame);
    // One 32 x 32 block of the growing ring, elapsed ms after its start.
    void drawRingCell(const Frame& frame, double x, double y, int cell, int elapsed);
    void drawMeleeImpacts(const Frame& frame);
    void drawPresentationSprite(const Frame& frame, ThingType* type, double worldX, double worldY, int xPattern,
                                int yPattern, int phase);

    // Creature information, hit boxes and marks; texts (mapviewinformation.cpp).
    void drawCreatureInformation(const Frame& frame);
    // 0 none, 1 and 3 the two status marks of the creature's identity, 2 it casts.
    int creatureHighlight(const Frame& frame, Creature* creature);
    Point textPoint(const Frame& frame, const Position& pos) const;
    void drawAbilityMarks(const Frame& frame, Creature* creature, const Point& point);
    void drawTextMark(const Frame& frame, const Point& point, int index, const std::string& text, bool cyan);
    void drawTexts(const Frame& frame);

    Size m_visibleDimension;
    Size m_drawDimension;
    Size m_optimizedSize;
    Size m_framebufferSize;
    int m_tileSize = 0;
    int m_fixedTileScale = 0;
    Point m_virtualCenterOffset;
    Point m_visibleCenterOffset;
    Point m_moveOffset;
    Position m_customCameraPosition;
    bool m_follow = true;
    CreaturePtr m_followingCreature;
    int m_lockedFirstVisibleFloor = -1;
    int m_cachedFirstVisibleFloor = 7;
    int m_cachedLastVisibleFloor = 7;
    ViewMode m_viewMode = NearView;
    bool m_autoViewMode = true;
    bool m_multifloor = true;
    bool m_animated = true;
    int m_drawFlags = 0;
    bool m_drawTexts = true;
    bool m_drawNames = true;
    bool m_drawHealthBars = true;
    bool m_drawManaBar = true;
    float m_minimumAmbientLight = 0.0f;
    bool m_mustUpdateVisibleTilesCache = true;
    bool m_mustDrawVisibleTilesCache = true;
    bool m_mustCleanFramebuffer = true;
    int m_scanProgress = 0;
    std::vector<TilePtr> m_cachedVisibleTiles;
    // Where each floor's run of cached tiles ends, bottom floor first.
    std::vector<std::pair<int, size_t>> m_floorRuns;
    std::vector<CreaturePtr> m_visibleCreatures;
    std::vector<CreatureHitBox> m_creatureHitBoxes;
    FrameBufferPtr m_framebuffer;
    bool m_smooth = true;
    PainterShaderProgramPtr m_shader;
    PainterShaderProgramPtr m_nextShader;
    Timer m_fadeTimer;
    float m_fadeInTime = 0.0f;
    float m_fadeOutTime = 0.0f;
    bool m_shaderSwitchDone = true;
    LightViewPtr m_lightView;
};

using MapViewPtr = stdext::shared_object_ptr<MapView>;
