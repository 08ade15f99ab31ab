/*
 * Draws ability visuals that are not part of the map's tiles: projectiles moving along sampled
 * paths, ground effects with the growing ring, and melee impacts. Each kind lives in its own store
 * in the ability state, and the loop that draws a store also erases the entries whose time is
 * over. Positions are world pixels, 32 to a tile, and sprites go through drawPresentationSprite(),
 * which maps them to the screen. Entries on another floor or under cover are skipped but go on
 * ageing.
 */
#include <client/map/mapview.h>

#include <algorithm>
#include <cmath>

#include <client/game/abilitystate.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/painter.h>

namespace {

// Presentations are drawn this far behind the clock, so that samples arrive before they show.
constexpr double kPresentationDelay = 125;
constexpr double kPhaseMillis = 75;
// How long an unfinished projectile with startFlag may rest at its last known point before it is
// dropped.
constexpr double kStartedChainGrace = 250;
// A missile type above the missile appearances that names item appearance 2123.
constexpr uint16 kItemMissileType = 34891;
constexpr uint16 kItemMissileAppearance = 2123;
constexpr double kItemMissilePhaseMillis = 500;

constexpr uint16 kRingAbility = 13;
constexpr uint16 kFirstRingCell = 32768;
// The ids from first to last are 49 cells, a square of 7 by 7 tiles numbered row by row.
constexpr uint16 kLastRingCell = 32816;
constexpr int kRingColumns = 7;
// Half the width of the 7 tiles of 32, so subtracting it measures from the middle of the square.
constexpr int kRingHalfArea = 112;
// The ring grows until this time, then keeps its size and fades until kRingEnd.
constexpr int kRingFadeStart = 750;
constexpr int kRingEnd = 850;
// 32 * sqrt(10): the ring's radius when it has grown fully.
constexpr double kRingMaxRadius = 101.19288512538814;

ThingType* appearance(uint16 id, ThingCategory category)
{
    ThingType* type = g_things.getThingType(id, category).get();
    return type && !type->isNull() ? type : nullptr;
}

bool isEmpty(ThingType* type)
{
    // Covers a missing type as well, so code past this test may divide by the number of phases.
    return !type || type->getAnimationPhases() <= 0;
}

int phasesOf(uint16 effectId)
{
    ThingType* type = appearance(effectId, ThingCategoryEffect);
    // An unknown effect counts as 0 phases, which ends a finished projectile right at its last
    // point.
    return type ? type->getAnimationPhases() : 0;
}

// Where a projectile stands at t (ms from its start), and the index of the first path point at
// or after t (the path's size once t is past its end).
PointF pathPosition(const std::vector<ChainPoint>& path, double t, size_t& next)
{
    // The path must not be empty and its times must rise. With points at 0, 100 and 200 and t =
    // 150, next becomes 2 and the result lies halfway between the second and the third.
    next = 0;
    while(next < path.size() && path[next].time < t)
        ++next;
    if(next == path.size())
        return PointF(static_cast<float>(path.back().x), static_cast<float>(path.back().y));
    if(next == 0)
        return PointF(static_cast<float>(path[0].x), static_cast<float>(path[0].y));
    const ChainPoint& before = path[next - 1];
    const ChainPoint& after = path[next];
    const double span = after.time - before.time;
    const double f = span == 0 ? 0 : std::clamp((t - before.time) / span, 0.0, 1.0);
    return PointF(static_cast<float>(before.x + (after.x - before.x) * f),
                  static_cast<float>(before.y + (after.y - before.y) * f));
}

// The missile's pattern for a flight direction: 3 x 3 patterns, the middle ones for the
// nearly straight directions.
Point directionPatterns(double dx, double dy)
{
    // 0.414 is about the tangent of 22.5 degrees, which splits the circle into eight equal
    // directions. For dx 100 and dy 30, y is 1 because 41.4 exceeds 30, and x is 2. No movement at
    // all gives 0, 0.
    const int x = std::abs(dy) * 0.414 > std::abs(dx) ? 1 : (dx > 0 ? 2 : 0);
    const int y = std::abs(dx) * 0.414 > std::abs(dy) ? 1 : (dy > 0 ? 2 : 0);
    return Point(x, y);
}

} // namespace

void MapView::drawPresentations(const Frame& frame)
{
    // The projectile store lives only with a session.
    if(!g_game.isOnline())
        abilityState().chainEvents.clear();
    // Drawn in this order, impacts lie above ground effects and these above projectiles.
    drawChainProjectiles(frame);
    drawGroundEffects(frame);
    drawMeleeImpacts(frame);
}

bool MapView::isHiddenPresentation(const Frame& frame, double worldX, double worldY, int floor)
{
    if(floor != frame.camera.z)
        return true;
    // Rounds down to the tile that holds the point: 3216 / 32 = 100.5 gives tile 100.
    const Position tile(static_cast<int>(std::floor(worldX / 32)), static_cast<int>(std::floor(worldY / 32)), floor);
    return g_map.isCovered(tile, m_cachedFirstVisibleFloor);
}

// The world point is the middle of a single tile sprite, hence the start at -16, -16. The type may
// be null, in which case nothing is drawn.
void MapView::drawPresentationSprite(const Frame& frame, ThingType* type, double worldX, double worldY, int xPattern,
                                     int yPattern, int phase)
{
    if(isEmpty(type))
        return;
    const PointF point = worldToScreen(frame, worldX, worldY);
    g_painter->saveAndResetState();
    g_painter->setClipRect(frame.dest);
    g_painter->scale(frame.scale * frame.kx, frame.scale * frame.ky);
    g_painter->translate(point.x, point.y);
    type->draw(Point(-16, -16), 1.0f, 0, xPattern, yPattern, 0, phase);
    g_painter->restoreSavedState();
}

void MapView::drawChainProjectiles(const Frame& frame)
{
    auto& events = abilityState().chainEvents;
    for(auto it = events.begin(); it != events.end();) {
        ChainEvent& event = it->second;
        // Time along the path, held back by the delay: an event started at 1000 is at -25 when the
        // clock reads 1100, and stays unseen until 1125.
        const double t = frame.now - event.localStart - kPresentationDelay;
        // The test for an empty path comes first because the code after it reads the path's ends.
        // A cancelled projectile still flies to its last point before it goes.
        if(event.path.empty() || t > event.lifetime || (event.cancelled && t >= event.path.back().time)) {
            it = events.erase(it);
            continue;
        }
        const double first = event.path.front().time;
        const double last = event.path.back().time;
        bool skip = t < 0;
        if(event.finished) {
            // A finished projectile stays for the whole impact effect: with its last point at 600
            // and 8 phases, it goes at 600 + 8 * 75 = 1200.
            if(t >= last + phasesOf(event.effectId) * kPhaseMillis) {
                it = events.erase(it);
                continue;
            }
            skip = skip || (event.startFlag && t < first);
        } else if(event.startFlag) {
            if(t > last + kStartedChainGrace) {
                it = events.erase(it);
                continue;
            }
            skip = skip || t < first;
        }
        // Moved on before drawing, so the skips below can simply continue. Nothing is erased after
        // this, so the event reference stays valid.
        ++it;
        if(skip)
            continue;

        size_t next = 0;
        const bool impacting = event.finished && t >= last;
        const PointF pos =
            impacting ? PointF(static_cast<float>(event.path.back().x), static_cast<float>(event.path.back().y))
                      : pathPosition(event.path, t, next);
        if(isHiddenPresentation(frame, pos.x, pos.y, event.floor))
            continue;

        if(impacting) {
            ThingType* type = appearance(event.effectId, ThingCategoryEffect);
            if(isEmpty(type))
                continue;
            const int phase = std::min(type->getAnimationPhases() - 1, static_cast<int>((t - last) / kPhaseMillis));
            drawPresentationSprite(frame, type, pos.x, pos.y, 0, 0, phase);
        } else if(event.missileType == kItemMissileType) {
            ThingType* type = appearance(kItemMissileAppearance, ThingCategoryItem);
            if(isEmpty(type))
                continue;
            // The item animation repeats for as long as the projectile flies.
            const int phase = static_cast<int>(t / kItemMissilePhaseMillis) % std::max(1, type->getAnimationPhases());
            drawPresentationSprite(frame, type, pos.x, pos.y, 0, 0, phase);
        } else {
            // By default the direction runs from the start of the path to the present place; with
            // startFlag it follows the current segment, so the sprite turns with the path.
            double dx = pos.x - event.path.front().x;
            double dy = pos.y - event.path.front().y;
            if(event.startFlag) {
                // The segment that holds t; the last one past the path's end.
                const size_t n = event.path.size();
                // Keeps both ends inside the path. With 4 points and next = 4 the segment is 2 to
                // 3, and next = 0 gives 0 to 1. A single point gives no direction.
                const size_t end = n < 2 ? 0 : std::clamp<size_t>(next, 1, n - 1);
                const size_t begin = end == 0 ? 0 : end - 1;
                dx = event.path[end].x - event.path[begin].x;
                dy = event.path[end].y - event.path[begin].y;
            }
            const Point patterns = directionPatterns(dx, dy);
            drawPresentationSprite(frame, appearance(event.missileType, ThingCategoryMissile), pos.x, pos.y, patterns.x,
                                   patterns.y, 0);
        }
    }
}

void MapView::drawGroundEffects(const Frame& frame)
{
    auto& effects = abilityState().groundEffects;
    for(auto it = effects.begin(); it != effects.end();) {
        const GroundEffect& effect = it->second;
        const AbilityPresentation& presentation = effect.presentation;
        if(presentation.abilityId == kRingAbility && presentation.effectId >= kFirstRingCell &&
           presentation.effectId <= kLastRingCell) {
            // Ring cells are timed by the server clock from auxB, so the cells of one ring grow in
            // step. Other ground effects below age by the client clock from the moment they were
            // created.
            const int elapsed = serverDiff(frame.serverNow, presentation.auxB);
            if(elapsed >= kRingEnd) {
                it = effects.erase(it);
                continue;
            }
            if(!isHiddenPresentation(frame, effect.x, effect.y, effect.floor))
                drawRingCell(frame, effect.x, effect.y, presentation.effectId - kFirstRingCell, elapsed);
            ++it;
            continue;
        }
        ThingType* type = appearance(presentation.effectId, ThingCategoryEffect);
        const double age = frame.now - effect.createdAt;
        // An effect whose appearance is unknown or has no phases is erased at once. For the rest,
        // this test also keeps the phase drawn below the number of phases.
        if(isEmpty(type) || age >= type->getAnimationPhases() * kPhaseMillis) {
            it = effects.erase(it);
            continue;
        }
        if(!isHiddenPresentation(frame, effect.x, effect.y, effect.floor))
            drawPresentationSprite(frame, type, effect.x, effect.y, 0, 0, static_cast<int>(age / kPhaseMillis));
        ++it;
    }
}

// Draws the dots of the ring that fall on one tile. Each cell works out the whole ring's radius
// and shows only its own part, so the neighbouring cells join into a circle.
void MapView::drawRingCell(const Frame& frame, double x, double y, int cell, int elapsed)
{
    const Position tile(static_cast<int>(std::floor(x / 32)), static_cast<int>(std::floor(y / 32)), frame.camera.z);

    // Full strength until 750 ms, then down in a straight line: at 800 ms it is 50 / 100 * 230 =
    // 115.
    const int alpha = elapsed < kRingFadeStart ? 230 : static_cast<int>((kRingEnd - elapsed) / 100.0 * 230);
    // Grows evenly with time: at 375 ms it is 50. The lower limit of 4 also covers a start that
    // still lies ahead, where elapsed is negative.
    const int radius =
        std::max(4, static_cast<int>(std::min(kRingFadeStart, elapsed) * kRingMaxRadius / kRingFadeStart));
    const float sx = frame.scale * frame.kx;
    const float sy = frame.scale * frame.ky;
    // At least one screen pixel, so the dots do not vanish when the map is drawn small.
    const int dotW = std::max(1, static_cast<int>(std::ceil(2 * sx)));
    const int dotH = std::max(1, static_cast<int>(std::ceil(2 * sy)));
    const PointF origin = worldToScreen(frame, tile.x * 32.0, tile.y * 32.0);
    // Cell 17 is row 2, column 3.
    const int row = cell / kRingColumns;
    const int column = cell % kRingColumns;
    // Squared limits of a band 3 map pixels to either side of the radius, compared with squared
    // distances to spare a root for each dot.
    const int inner = (radius - 3) * (radius - 3);
    const int outer = (radius + 3) * (radius + 3);

    g_painter->saveAndResetState();
    g_painter->setClipRect(frame.dest);
    g_painter->setColor(Color(197, 165, 255, alpha));
    for(int a = 0; a <= 30; a += 2) {
        for(int b = 0; b <= 30; b += 2) {
            // Offset from the ring's middle: in cell 24, row 3 and column 3, a = 16 gives 96 + 16
            // - 112 = 0.
            const int rx = column * 32 + a - kRingHalfArea;
            const int ry = row * 32 + b - kRingHalfArea;
            const int distance = rx * rx + ry * ry;
            if(distance < inner || distance > outer)
                continue;
            g_painter->drawFilledRect(Rect(static_cast<int>(std::round(a * sx + origin.x)),
                                           static_cast<int>(std::round(b * sy + origin.y)), dotW, dotH));
        }
    }
    g_painter->restoreSavedState();
}

void MapView::drawMeleeImpacts(const Frame& frame)
{
    auto& impacts = abilityState().meleeImpacts;
    for(auto it = impacts.begin(); it != impacts.end();) {
        MeleeImpact& impact = it->second;
        ThingType* type = appearance(impact.effectId, ThingCategoryEffect);
        const double age = frame.now - impact.createdAt;
        if(isEmpty(type) || age >= type->getAnimationPhases() * kPhaseMillis) {
            it = impacts.erase(it);
            continue;
        }
        // The place is settled once, when the impact is first reached, and then kept, so the
        // effect does not follow an attacker who walks on.
        if(!impact.drawn) {
            // Struck from where the attacker is seen, when it is the one that struck.
            impact.drawn = true;
            impact.drawX = impact.x;
            impact.drawY = impact.y;
            const CreaturePtr attacker = g_map.getCreatureById(impact.attackerId);
            // The attacker counts only if it is the same object, alive and on the impact's floor;
            // otherwise the impact's own coordinates remain.
            if(attacker && attacker->getInstanceSerial() == impact.attackerSerial && !attacker->isRemoved() &&
               attacker->getHealthPercent() > 0 && attacker->getPosition().z == impact.floor) {
                const Position& pos = attacker->getPosition();
                // The middle of the attacker's tile plus the walk offset: x 100 with an offset of
                // -8 gives 3200 + 16 - 8 = 3208.
                impact.drawX = pos.x * 32.0 + 16 + attacker->getWalkOffset().x;
                impact.drawY = pos.y * 32.0 + 16 + attacker->getWalkOffset().y;
            }
        }
        if(!isHiddenPresentation(frame, impact.drawX, impact.drawY, impact.floor))
            drawPresentationSprite(frame, type, impact.drawX, impact.drawY, 0, 0, static_cast<int>(age / kPhaseMillis));
        ++it;
    }
}
