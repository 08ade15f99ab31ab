// A creature on the map (its squares, outfit and light) and its outfit alone in a widget.
#include <client/objects/creature.h>

#include <algorithm>
#include <cmath>

#include <client/game/game.h>
#include <client/map/lightview.h>
#include <client/map/map.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/clock.h>
#include <framework/graphics/framebuffer.h>
#include <framework/graphics/framebuffermanager.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>

namespace {

// Each coordinate times the factor, truncated.
Point scaled(const Point& point, float factor)
{
    return Point(static_cast<int>(point.x * factor), static_cast<int>(point.y * factor));
}

// The template masks of a two-layer outfit in drawing order with the colour each is tinted by:
// yellow the head, red the body, green the legs, blue the feet.
constexpr int kHeadMask = 4, kBodyMask = 1, kLegsMask = 2, kFeetMask = 3;

// The diagonals face the side they lean to.
int outfitXPattern(Qzc::Direction direction)
{
    // Straight directions pass through unchanged, so their enum numbers serve directly as the x
    // pattern; with the diagonals folded in, a step to the north-east shows the picture facing
    // east.
    switch(direction) {
    case Qzc::NorthEast:
    case Qzc::SouthEast: return Qzc::East;
    case Qzc::SouthWest:
    case Qzc::NorthWest: return Qzc::West;
    default: return direction;
    }
}

// All phases share about one second. With 8 phases each lasts 125 ms, so at 1300 ms the remainder
// is 300 and the phase is 2.
int alwaysAnimatedPhase(int phases)
{
    // No phases, or more than one a millisecond: nothing to cycle through.
    const int frameMillis = phases > 0 ? 1000 / phases : 0;
    if(frameMillis == 0)
        return 0;
    // The remainder is taken by frameMillis * phases and not by 1000: 3 phases of 333 ms make 999,
    // and a remainder of 999 from 1000 would give phase 3, one past the end.
    return static_cast<int>((g_clock.millis() % (frameMillis * phases)) / frameMillis);
}

// An effect outfit leaves out its first and last phase. With 6 phases the cycle is 2000 ms long
// and runs through phases 1 to 4, half a second each; standing still it rests on 4.
int effectOutfitPhase(int phases, bool animateIdle)
{
    if(phases < 4)
        return 1;
    if(!animateIdle)
        return phases - 2;
    return std::min<int>(phases - 2, static_cast<int>(g_clock.millis() % (phases * 500 - 1000)) / 500 + 1);
}

// Each phase lasts half a second: with 4 phases, 3250 ms leaves 1250 and gives phase 2. The check
// for fewer than 2 also keeps the modulus from being zero.
int itemOutfitPhase(int phases, bool animateIdle)
{
    if(phases < 2)
        return 0;
    if(!animateIdle)
        return phases - 1;
    return static_cast<int>(g_clock.millis() % (phases * 500)) / 500;
}

// Multiplies the four colours into a picture that is already on the target, so the caller must
// first draw layer 0 with the same position, patterns and phase.
void drawTemplateMasks(ThingType* type, const Point& dest, float scaleFactor, int xPattern, int yPattern, int zPattern,
                       int phase, const Outfit& outfit)
{
    const Color savedColor = g_painter->getColor();
    const Painter::CompositionMode savedMode = g_painter->getCompositionMode();
    g_painter->setCompositionMode(Painter::CompositionMultiply);
    const std::pair<int, const Color*> masks[] = {{kHeadMask, &outfit.getHeadColor()},
                                                  {kBodyMask, &outfit.getBodyColor()},
                                                  {kLegsMask, &outfit.getLegsColor()},
                                                  {kFeetMask, &outfit.getFeetColor()}};
    for(const auto& [mask, color] : masks) {
        g_painter->setColor(*color);
        type->draw(dest, scaleFactor, mask, xPattern, yPattern, zPattern, phase);
    }
    // The caller goes on to the next addon, whose layer 0 needs the outfit colour and the former
    // mode; left as they are, it would be multiplied in with the feet colour.
    g_painter->setColor(savedColor);
    g_painter->setCompositionMode(savedMode);
}

} // namespace

// Without animate the creature is drawn at rest: no free motion, walk offset or squares. The
// squares come before the outfit so that the outfit lies over them.
void Creature::draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    if(!canBeSeen())
        return;

    const bool moved = animate && m_freeMotion;
    // The matrix moves the squares and the outfit together. Taking off 0.5 before rounding brings
    // a fractional offset down to the whole pixel: 3.9 gives 3 and -3.2 gives -4.
    if(moved) {
        g_painter->pushTransformMatrix();
        g_painter->translate(std::round(m_freeMotionOffset.x * scaleFactor - 0.5f),
                             std::round(m_freeMotionOffset.y * scaleFactor - 0.5f));
    }

    const Point walkOffset = animate ? m_walkOffset : Point(0, 0);
    if(animate && m_showTimedSquare) {
        g_painter->setColor(m_timedSquareColor);
        // The side of 28 with the inset of 2 on each side centres this square in the static one of
        // 32, so both can show at once. The line stays at least one pixel wide at small scales.
        const int side = static_cast<int>(28 * scaleFactor);
        g_painter->drawBoundingRect(
            Rect(dest + scaled(walkOffset - getDisplacement() + Point(2, 2), scaleFactor), Size(side, side)),
            std::max(1, static_cast<int>(2 * scaleFactor)));
        g_painter->setColor(Color::white);
    }
    if(animate && m_showStaticSquare) {
        g_painter->setColor(m_staticSquareColor);
        const int side = static_cast<int>(32 * scaleFactor);
        g_painter->drawBoundingRect(Rect(dest + scaled(walkOffset - getDisplacement(), scaleFactor), Size(side, side)),
                                    std::max(1, static_cast<int>(2 * scaleFactor)));
        g_painter->setColor(Color::white);
    }

    internalDrawOutfit(dest + scaled(walkOffset, scaleFactor), scaleFactor, animate, animate, m_direction);
    // updateWalkAnimation waits for this flag before it takes the next foot phase, so no phase is
    // passed over undrawn when frames come slower than the foot delay.
    m_footStepDrawn = true;

    if(lightView) {
        ThingType* type = rawGetThingType();
        Light light = type->hasLight() ? type->getLight() : Light{0, 215};
        if(m_light.intensity != light.intensity || m_light.color != light.color)
            light = m_light;
        // The player always sees a little around itself in the dark and underground.
        if(isLocalPlayer() && (g_map.getLight().intensity <= 63 || m_position.z > 7)) {
            // A light of intensity 0 and colour 0 on floor 8 becomes intensity 3 with colour 215;
            // a stronger light keeps its intensity, and a colour from 1 to 215 is kept.
            light.intensity = std::max<uint8>(light.intensity, 3);
            if(light.color == 0 || light.color > 215)
                light.color = 215;
        }
        if(light.intensity > 0)
            lightView->addLightSource(dest + scaled(walkOffset + Point(16, 16), scaleFactor), scaleFactor, light);
    }

    // Uses the value stored before drawing, so the pop matches the push. A return added between
    // the two would leave the matrix shifted for whatever is drawn next.
    if(moved)
        g_painter->popTransformMatrix();
}

// Draws from back to front: the mount, the outfit, then its addons, each with its colour masks.
// The painter's colour is white again on both ways out.
void Creature::internalDrawOutfit(Point dest, float scaleFactor, bool animateWalk, bool animateIdle,
                                  Qzc::Direction direction, LightView* lightView)
{
    g_painter->setColor(m_outfitColor);

    if(m_outfit.getCategory() != ThingCategoryCreature) {
        const bool effect = m_outfit.getCategory() == ThingCategoryEffect;
        ThingType* type = g_things.getThingType(m_outfit.getAuxId(), m_outfit.getCategory()).get();
        const int phases = type->getAnimationPhases();
        const int phase = effect ? effectOutfitPhase(phases, animateIdle) : itemOutfitPhase(phases, animateIdle);
        // An outfit that shows an item or effect ends here, so mount, jump offset, direction and
        // addons have no influence on it.
        type->draw(dest - scaled(getDisplacement(), scaleFactor), scaleFactor, 0, 0, 0, 0, phase, lightView);
        g_painter->setColor(Color::white);
        return;
    }

    ThingType* type = rawGetThingType();
    int phase = animateWalk ? m_walkAnimationPhase : 0;
    if(type->isAnimateAlways() && animateIdle)
        phase = alwaysAnimatedPhase(type->getAnimationPhases());
    // That outfit keeps its walk in phases 8 to 15 and its idle motion in 0 to 7.
    if(g_game.getClientVersion() == 760 && m_outfit.getId() == 254 && type->getAnimationPhases() == 16) {
        // The foot phases 1 to 8 from updateWalkAnimation map to 8 to 15: 1 gives 8 and 8 gives
        // 15. The idle motion changes every 100 ms and repeats after 800.
        if(m_walking && m_walkAnimationPhase > 0)
            phase = ((m_walkAnimationPhase - 1) & 7) | 8;
        else
            phase = animateIdle ? static_cast<int>(g_clock.millis() / 100) & 7 : 0;
    }

    const int xPattern = outfitXPattern(direction);
    int zPattern = 0;
    if(m_outfit.getMount() != 0) {
        ThingType* mount = g_things.getThingType(m_outfit.getMount(), ThingCategoryCreature).get();
        // The mount is drawn at dest less its own displacement; getDisplacement() is then added
        // for the rider, so the two are drawn from different points. They share the phase and the
        // direction.
        dest -= scaled(mount->getDisplacement(), scaleFactor);
        mount->draw(dest, scaleFactor, 0, xPattern, 0, 0, phase, lightView);
        dest += scaled(getDisplacement(), scaleFactor);
        zPattern = type->getNumPatternZ() >= 2 ? 1 : 0;
    }
    // Subtracting moves the outfit up and to the left. The mount is already drawn by now, so the
    // jump does not move it.
    dest -= Point(static_cast<int>(std::round(m_jumpOffset.x * scaleFactor)),
                  static_cast<int>(std::round(m_jumpOffset.y * scaleFactor)));

    // Pattern 0 is the outfit itself and pattern n stands for addon bit n - 1: with addons equal
    // to 2, pattern 1 is skipped and pattern 2 drawn. The light goes only with pattern 0, so
    // addons do not add it again.
    for(int yPattern = 0; yPattern < type->getNumPatternY(); ++yPattern) {
        if(yPattern > 0 && !(m_outfit.getAddons() & (1 << (yPattern - 1))))
            continue;
        type->draw(dest, scaleFactor, 0, xPattern, yPattern, zPattern, phase, yPattern == 0 ? lightView : nullptr);
        if(type->getLayers() > 1)
            drawTemplateMasks(type, dest, scaleFactor, xPattern, yPattern, zPattern, phase, m_outfit);
    }

    g_painter->setColor(Color::white);
}

void Creature::drawOutfit(const Rect& destRect, bool resize)
{
    // The side of the square that gets stretched over destRect, so a larger size makes a smaller
    // picture. Without resize, 64 becomes 48 and 96 becomes 72, with 48 as the least; with resize
    // a size of 0 leaves before the division below.
    int size = m_outfit.getCategory() == ThingCategoryCreature
                   ? getExactSize()
                   : g_things.getThingType(m_outfit.getAuxId(), m_outfit.getCategory())->getExactSize(0, 0, 0, 0, 0);
    if(!resize)
        size = std::max(48, static_cast<int>(size * 0.75));
    else if(size == 0)
        return;

    const FrameBufferPtr& buffer = g_framebuffers.getTemporaryFrameBuffer();
    if(g_graphics.canUseFBO() && buffer) {
        buffer->resize(Size(size, size));
        // The buffer is shared, so it is cleared to transparent before use, and it must be
        // released before its content can be drawn to the widget.
        buffer->bind();
        g_painter->setAlphaWriting(true);
        g_painter->clear(Color::alpha);
        // Puts the creature's tile in the bottom right corner of the square. For an item or effect
        // outfit the displacement added here cancels the one internalDrawOutfit takes off.
        internalDrawOutfit(getDisplacement() + Point(size - kTileSize, size - kTileSize), 1, false, true, Qzc::South);
        buffer->release();
        buffer->draw(destRect);
        return;
    }

    // Without a buffer the outfit is scaled straight into the widget in the same framing: a width
    // of 96 and a size of 64 give a factor of 1.5. Only the width counts.
    const float scaleFactor = destRect.width() / static_cast<float>(size);
    const Point dest = destRect.bottomRight() - scaled(Point(kTileSize, kTileSize) - getDisplacement(), scaleFactor);
    internalDrawOutfit(dest, scaleFactor, false, true, Qzc::South);
}
