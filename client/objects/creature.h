/*
 * Declares the creature as one object whose state is shared by several parts: setters fed from
 * outside, the walking steps, timed effects and the drawing. The setters and timers write the
 * fields, and the drawing side can read them through the plain getters. Walking is a set of
 * virtual methods, so a subclass can replace single stages of it. Marks such as the skull have a
 * number and a picture that are set separately: changing the number only raises a script event,
 * and the picture follows when its texture setter is called.
 */
#pragma once

#include <string>

#include <client/map/direction.h>
#include <client/map/light.h>
#include <client/objects/outfit.h>
#include <client/objects/thing.h>
#include <client/map/tile.h>
#include <framework/core/scheduledevent.h>
#include <framework/core/timer.h>
#include <framework/graphics/cachedtext.h>
#include <framework/graphics/declarations.h>
#include <framework/stdext/color.h>

class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;

/// A living being on the map: its identity, marks, look and the effects laid over it, and its
/// steps from tile to tile (creaturewalk.cpp). Timed effects run as dispatcher events that
/// hold the creature until they run or are cancelled.
class Creature : public Thing
{
public:
    static constexpr int kTileSize = 32;

    // Takes the next instance serial and prepares the font and alignment of the name text.
    Creature();
    ~Creature() override;

    // The id is assigned from outside and is 0 until then; getInstanceSerial() is what is fixed
    // from construction on.
    void setId(uint32 id) override { m_id = id; }
    uint32 getId() override { return m_id; }
    bool isCreature() override { return true; }
    // Looks the type up by the outfit's id in the creature category, also when the outfit is shown
    // as an item or effect.
    const ThingTypePtr& getThingType() override;
    ThingType* rawGetThingType() override;
    Point getDisplacement() override;
    // Follows the mount's type when there is one; an outfit shown as an effect gives 8, one shown
    // as an item 0.
    int getDisplacementX() override;
    int getDisplacementY() override;
    // The arguments are not used: the size covers every worn addon of the south-facing look.
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0,
                     int animationPhase = 0) override;
    void onPositionChange(const Position& newPos, const Position& oldPos) override;
    void onAppear() override;
    void onDisappear() override;

    // Drawing (creaturedraw.cpp, creatureinformation.cpp).
    void draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView = nullptr) override;
    void internalDrawOutfit(Point dest, float scaleFactor, bool animateWalk, bool animateIdle, Qzc::Direction direction,
                            LightView* lightView = nullptr);
    // The outfit alone, facing south, inside the rectangle of a creature widget.
    void drawOutfit(const Rect& destRect, bool resize);
    // The name, the bars and the marks above the creature on the map view.
    void drawInformation(const Point& point, bool useGray, const Rect& parentRect, int drawFlags, int highlight = 0);

    // Walking (creaturewalk.cpp).
    virtual void walk(const Position& oldPos, const Position& newPos);
    virtual void stopWalk();
    // Called by setHealthPercent whenever it is given 0, after the script event for the health
    // change, so a repeated 0 calls it again.
    virtual void onDeath();
    // The default refuses; a subclass that can go on walking over a floor change overrides it.
    virtual bool continueWalkAcrossFloor() { return false; }
    virtual void updateWalkAnimation(int totalPixelsWalked);
    virtual void updateWalkOffset(int totalPixelsWalked);
    // Also called by setSpeed during a step, so an override must cope with being entered between
    // its own timed runs.
    virtual void nextWalkUpdate();
    virtual void updateWalk();
    virtual void terminateWalk();

    int getStepDuration(bool ignoreDiagonal = false, Qzc::Direction dir = Qzc::InvalidDirection);
    float getStepProgress();
    float getStepTicksLeft();
    // Milliseconds on the walk timer, counted from its last restart.
    stdext::ticks_t getWalkTicksElapsed() const { return m_walkTimer.elapsedMillis(); }
    void updateWalkingTile();

    void setName(const std::string& name);
    // Also picks the information colour from the health bands.
    void setHealthPercent(uint8 healthPercent);
    // Takes effect at once even during a step, where turn() would only note the direction.
    void setDirection(Qzc::Direction direction) { m_direction = direction; }
    void turn(Qzc::Direction direction);
    // May refuse the outfit silently; read getOutfit() afterwards to know what is in force.
    void setOutfit(const Outfit& outfit);
    void setOutfitColor(const Color& color, int duration);
    void setLight(const Light& light) { m_light = light; }
    // Raises its event on every call, even for the same speed.
    void setSpeed(uint16 speed);
    void setBaseSpeed(double baseSpeed);
    void setSpeedFormula(double a, double b, double c);
    // Stores the number and tells scripts, but loads no picture: a handler of the event can do
    // that through setSkullTexture. The shield, emblem, type and icon work the same way.
    void setSkull(uint8 skull);
    void setShield(uint8 shield);
    void setEmblem(uint8 emblem);
    void setType(uint8 type);
    void setIcon(uint8 icon);
    void setPassable(bool passable) { m_passable = passable; }

    void setSkullTexture(const std::string& fileName);
    // Shows the picture at once. With blink set, it is then flipped every 500 ms for as long as
    // the shield number is not 0.
    void setShieldTexture(const std::string& fileName, bool blink);
    void setEmblemTexture(const std::string& fileName);
    void setTypeTexture(const std::string& fileName);
    void setIconTexture(const std::string& fileName);

    void addTimedSquare(uint8 color);
    void hideTimedSquare() { m_showTimedSquare = false; }
    void showStaticSquare(const Color& color);
    void hideStaticSquare() { m_showStaticSquare = false; }

    // The whole-number form below casts both arguments so that this overload is chosen; without
    // the casts it would call itself forever.
    void jump(float height, float duration);
    // The scripts' form, in whole pixels and milliseconds.
    void jump(int height, int duration) { jump(static_cast<float>(height), static_cast<float>(duration)); }
    void setFreeMotion(const PointF& offset, bool animate, int direction);
    void clearFreeMotion();
    // While in free motion the mover sets the walking phase itself.
    void setWalkAnimationPhase(int phase) { m_walkAnimationPhase = phase; }
    Point getDrawOffset();

    // Differs for each object built in this run, so it can tell a new creature from an earlier one
    // with the same id.
    uint64 getInstanceSerial() const { return m_instanceSerial; }
    const std::string& getName() const { return m_name; }
    uint8 getHealthPercent() const { return m_healthPercent; }
    Qzc::Direction getDirection() const { return m_direction; }
    const Outfit& getOutfit() const { return m_outfit; }
    const Light& getLight() const { return m_light; }
    // The field is an int, but setSpeed only accepts 16 bits, so the cast loses nothing of a speed
    // set there.
    uint16 getSpeed() const { return static_cast<uint16>(m_speed); }
    double getBaseSpeed() const { return m_baseSpeed; }
    uint8 getSkull() const { return m_skull; }
    uint8 getShield() const { return m_shield; }
    uint8 getEmblem() const { return m_emblem; }
    uint8 getType() const { return m_type; }
    uint8 getIcon() const { return m_icon; }
    const TexturePtr& getSkullTexture() const { return m_skullTexture; }
    const TexturePtr& getShieldTexture() const { return m_shieldTexture; }
    const TexturePtr& getEmblemTexture() const { return m_emblemTexture; }
    const TexturePtr& getTypeTexture() const { return m_typeTexture; }
    const TexturePtr& getIconTexture() const { return m_iconTexture; }
    // During blinking this changes with each flip, so it says whether to draw the picture now, not
    // whether there is a shield.
    bool isShowingShieldTexture() const { return m_showShieldTexture; }
    bool isShieldBlinking() const { return m_shieldBlink; }
    bool isShowingTimedSquare() const { return m_showTimedSquare; }
    const Color& getTimedSquareColor() const { return m_timedSquareColor; }
    bool isShowingStaticSquare() const { return m_showStaticSquare; }
    const Color& getStaticSquareColor() const { return m_staticSquareColor; }
    const Color& getInformationColor() const { return m_informationColor; }
    const Color& getOutfitColor() const { return m_outfitColor; }
    const CachedText& getNameCache() const { return m_nameCache; }
    const PointF& getJumpOffset() const { return m_jumpOffset; }
    bool isFreeMotion() const { return m_freeMotion; }
    bool isFreeMotionAnimating() const { return m_freeMotionAnimates; }
    const PointF& getFreeMotionOffset() const { return m_freeMotionOffset; }

    bool isWalking() const { return m_walking; }
    bool isRemoved() const { return m_removed; }
    bool isPassable() const { return m_passable; }
    // The percent is unsigned, so this means exactly 0, and it turns false again if the health is
    // raised.
    bool isDead() const { return m_healthPercent <= 0; }
    bool isInvisible() const;
    // Players count as visible even with the invisible look; other creatures do not.
    bool canBeSeen() { return !isInvisible() || isPlayer(); }

    int getWalkedPixels() const { return m_walkedPixels; }
    int getWalkAnimationPhase() const { return m_walkAnimationPhase; }
    int getFootStep() const { return m_footStep; }
    const Point& getWalkOffset() const { return m_walkOffset; }
    Qzc::Direction getWalkTurnDirection() const { return m_walkTurnDirection; }
    Qzc::Direction getLastStepDirection() const { return m_lastStepDirection; }
    const Position& getLastStepFromPosition() const { return m_lastStepFromPosition; }
    const Position& getLastStepToPosition() const { return m_lastStepToPosition; }
    const Position& getOldPosition() const { return m_oldPosition; }
    const TilePtr& getWalkingTile() const { return m_walkingTile; }
    void setAppearAsWalk(bool appearAsWalk) { m_appearAsWalk = appearAsWalk; }
    bool getAppearAsWalk() const { return m_appearAsWalk; }

protected:
    // A counted pointer to this object for capture in scheduled events, so the creature is still
    // there when the event runs.
    CreaturePtr self() { return static_self_cast<Creature>(); }

    // One beat of the blinking shield; it books the next beat itself.
    void updateShield();
    void updateOutfitColor(const Color& start, const Color& target, const Color& step, int duration);
    void updateJump();
    // Ends free motion as death and disappearance do.
    void endFreeMotion();
    void onDisappearHandled();
    // The tile a step in that direction leads onto (creaturewalk.cpp).
    TilePtr getStepTile(Qzc::Direction dir);

    uint32 m_id = 0;
    // Has no default here: the constructor fills it from a running counter.
    uint64 m_instanceSerial;
    std::string m_name;
    uint8 m_healthPercent = 100;
    Qzc::Direction m_direction = Qzc::South;
    Outfit m_outfit;
    Light m_light{0, 215};
    int m_speed = 200;
    // Since setBaseSpeed ignores an equal value, the first call with anything but -1 is reported
    // as a change, with -1 as the old speed.
    double m_baseSpeed = -1;
    uint8 m_skull = 0;
    // 0 stands for no shield and ends the blinking at its next beat.
    uint8 m_shield = 0;
    uint8 m_emblem = 0;
    uint8 m_type = 255;
    uint8 m_icon = 0;
    TexturePtr m_skullTexture;
    TexturePtr m_shieldTexture;
    TexturePtr m_emblemTexture;
    TexturePtr m_typeTexture;
    TexturePtr m_iconTexture;
    // Starts true, and setShieldTexture sets it again, so a new picture is never caught in the
    // hidden half of a blink.
    bool m_showShieldTexture = true;
    bool m_shieldBlink = false;
    bool m_showTimedSquare = false;
    Color m_timedSquareColor = Color::white;
    bool m_timedSquareHidePending = false;
    bool m_showStaticSquare = false;
    Color m_staticSquareColor = Color::white;
    // A creature just built reports itself as removed.
    bool m_removed = true;
    bool m_passable = false;
    // Holds the same text as m_name, laid out for drawing; setName keeps the two equal.
    CachedText m_nameCache;
    // Stays white until the first setHealthPercent, although the percent starts at 100.
    Color m_informationColor = Color::white;
    Color m_outfitColor = Color::white;
    ScheduledEventPtr m_outfitColorUpdateEvent;
    Timer m_outfitColorTimer;
    // The values a, b and c of setSpeedFormula, in that order.
    double m_speedFormula[3] = {-1, -1, -1};
    float m_jumpHeight = 0;
    float m_jumpDuration = 0;
    PointF m_jumpOffset;
    Timer m_jumpTimer;
    bool m_freeMotion = false;
    bool m_freeMotionAnimates = false;
    PointF m_freeMotionOffset;
    EventPtr m_disappearEvent;

    // Walking.
    bool m_walking = false;
    Timer m_walkTimer;
    int m_walkedPixels = 0;
    // Set back to 0 by an accepted outfit change.
    int m_walkAnimationPhase = 0;
    int m_footStep = 0;
    Timer m_footTimer;
    // Set by each drawn frame; the walk animation changes foot only after one.
    bool m_footStepDrawn = false;
    Point m_walkOffset;
    // Written by turn() during a step; InvalidDirection at the start, as no turn has been asked
    // for.
    Qzc::Direction m_walkTurnDirection = Qzc::InvalidDirection;
    Qzc::Direction m_lastStepDirection = Qzc::InvalidDirection;
    Position m_lastStepFromPosition;
    Position m_lastStepToPosition;
    Position m_oldPosition;
    bool m_appearAsWalk = false;
    TilePtr m_walkingTile;
    ScheduledEventPtr m_walkUpdateEvent;
    ScheduledEventPtr m_walkFinishAnimEvent;
};
