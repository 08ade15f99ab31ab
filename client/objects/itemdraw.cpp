// What an item shows: its pattern and animation phase, its drawing and size.
#include <client/objects/item.h>

#include <client/game/game.h>
#include <client/objects/animator.h>
#include <client/map/tile.h>
#include <framework/core/clock.h>
#include <framework/graphics/painter.h>

namespace {

// Milliseconds per phase for appearances that have no animator.
constexpr int kPhaseDuration = 500;

// A pattern count of 0 has no pattern but 0.
int patternOf(int value, int count)
{
    return count == 0 ? 0 : value % count;
}

// The stack picture for the count on a 4 x 2 grid.
void stackPatterns(int count, int& x, int& y)
{
    if(count <= 0) {
        x = 0;
        y = 0;
    } else if(count < 5) {
        x = count - 1;
        y = 0;
    } else {
        // Counts from 5 use the second row: 5 to 9 give x 0, 10 to 24 give 1, 25 to 49 give 2, and
        // 50 or more give 3.
        x = count < 10 ? 0 : count < 25 ? 1 : count < 50 ? 2 : 3;
        y = 1;
    }
}

int fluidIndex(int count)
{
    // Without the feature the count itself is the index; with it, counts outside 1 to 17 give 0.
    if(!g_game.getFeature(Qzc::NewFluidPatterns))
        return count;
    static const int indexes[] = {1, 7, 3, 3, 2, 4, 3, 5, 6, 7, 2, 5, 3, 5, 6, 3, 3};
    return count >= 1 && count <= 17 ? indexes[count - 1] : 0;
}

} // namespace

void Item::calculatePatterns(int& xPattern, int& yPattern, int& zPattern)
{
    if(!isValid())
        return;
    ThingType* type = rawGetThingType();
    const int numX = type->getNumPatternX();
    const int numY = type->getNumPatternY();
    // A stackable appearance with another grid goes on to the tests below and may end up with a
    // pattern from its position.
    if(type->isStackable() && numX == 4 && numY == 2) {
        stackPatterns(m_countOrSubType, xPattern, yPattern);
        return;
    }
    if(type->isHangable()) {
        const TilePtr tile = getTile();
        if(!tile)
            return;
        // A tile with neither hook leaves the pattern as the caller gave it, which is 0 when draw
        // calls.
        if(tile->mustHookSouth())
            xPattern = numX > 1 ? 1 : 0;
        else if(tile->mustHookEast())
            xPattern = numX > 2 ? 2 : 0;
        return;
    }
    if(type->isSplash() || type->isFluidContainer()) {
        // The index runs along rows of four: on a 4 x 2 grid, index 6 gives x 2 and y 1.
        const int index = fluidIndex(m_countOrSubType);
        xPattern = patternOf(index % 4, numX);
        yPattern = patternOf(index / 4, numY);
        return;
    }
    // Neighbouring tiles take successive patterns: with 4 across, x 101 gives 1 and x 102 gives 2.
    xPattern = patternOf(m_position.x, numX);
    yPattern = patternOf(m_position.y, numY);
    zPattern = patternOf(m_position.z, type->getNumPatternZ());
}

int Item::calculateAnimationPhase(bool animate)
{
    ThingType* type = rawGetThingType();
    const int phases = type->getAnimationPhases();
    if(phases < 2)
        return 0;
    // A still item shows its last phase, whereas a still effect shows phase 0.
    if(!animate)
        return phases - 1;
    if(const AnimatorPtr& animator = type->getAnimator())
        return animator->getPhase();
    // The common clock keeps items with equally many phases in step: with 3 phases at 3700 ms,
    // 3700 % 1500 is 700, which is phase 1.
    return static_cast<int>((g_clock.millis() % (phases * kPhaseDuration)) / kPhaseDuration);
}

void Item::draw(const Point& dest, float scaleFactor, bool animate, LightView* lightView)
{
    if(m_clientId == 0)
        return;
    const int phase = calculateAnimationPhase(animate);
    int xPattern = 0;
    int yPattern = 0;
    int zPattern = 0;
    calculatePatterns(xPattern, yPattern, zPattern);
    const Color& tint = getColor();
    // The painter is shared, so a tint is followed by white again; otherwise later drawing would
    // take it over.
    const bool tinted = tint.rgba() != 0;
    if(tinted)
        g_painter->setColor(tint);
    rawGetThingType()->draw(dest, scaleFactor, 0, xPattern, yPattern, zPattern, phase, lightView);
    if(tinted)
        g_painter->setColor(Color::white);
}

// The phase argument is ignored in favour of the current phase, and the given patterns count only
// where calculatePatterns leaves them alone.
int Item::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int)
{
    calculatePatterns(xPattern, yPattern, zPattern);
    return rawGetThingType()->getExactSize(layer, xPattern, yPattern, zPattern, calculateAnimationPhase(true));
}
