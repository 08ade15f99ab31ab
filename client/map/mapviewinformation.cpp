/*
 * Places creature information and map texts on the screen, on top of the stretched frame buffer.
 * For each creature shown, the tile origin, draw offset and jump are turned into one screen point,
 * from which the information, the hit box and the ability marks are all placed. The hit boxes
 * recorded here are what getCreatureAt() searches until the next frame. The rounding has to match
 * the way the map picture is drawn, or names and texts would tremble against it.
 */
#include <client/map/mapview.h>

#include <cmath>

#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/thingtype.h>

namespace {

// The effect of the outfit that shows the invisible look.
bool hidden(Creature* creature)
{
    // An invisible player still passes and gets information and a hit box; other invisible
    // creatures get neither.
    return creature->isInvisible() && !creature->isPlayer();
}

} // namespace

void MapView::drawCreatureInformation(const Frame& frame)
{
    int flags = 0;
    if(m_drawNames)
        flags |= Qzc::DrawNames;
    if(m_drawHealthBars)
        flags |= Qzc::DrawHealthBars;
    if(m_drawManaBar)
        flags |= Qzc::DrawManaBar;
    const float s = frame.scale;

    // Works on a copy of the list, so a change to the visible creatures during drawing does not
    // upset the loop.
    for(const CreaturePtr& creature : std::vector<CreaturePtr>(m_visibleCreatures)) {
        if(hidden(creature.get()))
            continue;
        const Point origin = tileOrigin(creature->getPosition(), frame.camera);
        const double bx = origin.x - frame.source.left();
        const double by = origin.y - frame.source.top();
        const Point displacement = creature->getDisplacement();
        const PointF jump(creature->getJumpOffset().x * s, creature->getJumpOffset().y * s);
        const bool covered = g_map.isCovered(creature->getPosition(), m_cachedFirstVisibleFloor);
        // Only players and monsters that are in view and still on the map are highlighted, can be
        // picked and carry ability marks. Others, covered ones included, still reach
        // drawInformation().
        const bool marked = (creature->isPlayer() || creature->isMonster()) && !covered && !creature->isRemoved();
        const int highlight = marked ? creatureHighlight(frame, creature.get()) : 0;

        Point point;
        if(creature->isFreeMotion()) {
            // The free offset snapped to the zoomed pixel grid, as the outfit is drawn.
            const PointF& free = creature->getFreeMotionOffset();
            const TilePtr& tile = creature->getTile();
            const int elevation = tile ? tile->getDrawElevation() : 0;
            // Rounds to a whole zoomed pixel and converts back: at scale 1.5 an offset of 5
            // becomes 7.5, then 7, then about 4.67. The tile's elevation moves the point left and
            // up by the same amount.
            const double ox = std::ceil(free.x * s - 0.5) / s - elevation;
            const double oy = std::ceil(free.y * s - 0.5) / s - elevation;
            // The anchor is the middle of the tile's width, two map pixels above its top, less the
            // creature's displacement.
            const double qx = 16 - displacement.x + ox;
            const double qy = -2 - displacement.y + oy;
            point = Point(
                static_cast<int>(std::round((bx + qx * s - frame.subpixel.x - jump.x) * frame.kx)) + frame.dest.left(),
                static_cast<int>(std::round((by + qy * s - frame.subpixel.y - jump.y) * frame.ky)) + frame.dest.top());
        } else {
            const Point drawOffset = creature->getDrawOffset();
            // Here the offset is cut to whole frame buffer pixels before it is stretched, unlike
            // the free motion above, which rounds only on the screen.
            const int qx = static_cast<int>((16 - displacement.x + drawOffset.x) * s);
            const int qy = static_cast<int>((-2 - displacement.y + drawOffset.y) * s);
            if(frame.smoothFollow) {
                // A highlighted creature keeps its mark steady over a jump.
                const PointF lift = highlight > 0 ? PointF() : jump;
                point = Point(
                    static_cast<int>(std::round((bx + qx - frame.subpixel.x - lift.x) * frame.kx)) + frame.dest.left(),
                    static_cast<int>(std::round((by + qy - frame.subpixel.y - lift.y) * frame.ky)) + frame.dest.top());
            } else {
                // Without smooth following there is no subpixel shift to take out, and the result
                // is cut down instead of rounded.
                point = Point(static_cast<int>((bx + qx - std::round(jump.x)) * frame.kx) + frame.dest.left(),
                              static_cast<int>((by + qy - std::round(jump.y)) * frame.ky) + frame.dest.top());
            }
        }

        creature->drawInformation(point, covered, frame.dest, flags, highlight);
        if(!marked)
            continue;
        const ThingType* type = creature->rawGetThingType();
        const int w = type ? type->getWidth() : 1;
        const int h = type ? type->getHeight() : 1;
        CreatureHitBox box;
        // The point lies 16 map pixels into the creature's base tile, and wider sprites reach out
        // to the left of it. For a width of 2, scale 1 and kx 2, a point at 400 gives a left edge
        // of 400 - 96 = 304 and a right edge of 432. Taller sprites reach upwards in the same way.
        const int left = static_cast<int>(point.x - (w * 32 - 16) * s * frame.kx);
        const int top = static_cast<int>(point.y - (h - 1) * 32 * s * frame.ky);
        box.rect = Rect(left, top, static_cast<int>(w * 32 * s * frame.kx), static_cast<int>(h * 32 * s * frame.ky));
        box.creatureId = creature->getId();
        // The serial lets getCreatureAt() reject a different creature object that has since taken
        // the same id.
        box.serial = creature->getInstanceSerial();
        m_creatureHitBoxes.push_back(box);
        drawAbilityMarks(frame, creature.get(), point);
    }
}

Point MapView::textPoint(const Frame& frame, const Position& pos) const
{
    const Point origin = tileOrigin(pos, frame.camera);
    if(frame.smoothFollow)
        return Point(static_cast<int>(std::round((origin.x - frame.source.left() - frame.subpixel.x) * frame.kx)) +
                         frame.dest.left(),
                     static_cast<int>(std::round((origin.y - frame.source.top() - frame.subpixel.y) * frame.ky)) +
                         frame.dest.top());
    return Point(static_cast<int>((origin.x - frame.source.left()) * frame.kx) + frame.dest.left(),
                 static_cast<int>((origin.y - frame.source.top()) * frame.ky) + frame.dest.top());
}

void MapView::drawTexts(const Frame& frame)
{
    // Copies: a text may remove itself from the map while it is drawn.
    for(const StaticTextPtr& text : std::vector<StaticTextPtr>(g_map.getStaticTexts())) {
        const Position& pos = text->getPosition();
        // A static text with a non-zero message mode is shown whatever floor it is on; mode 0 is
        // bound to the camera's floor, as animated texts are.
        if(pos.z == frame.camera.z || text->getMessageMode() != 0)
            text->drawText(textPoint(frame, pos), frame.dest);
    }
    for(const AnimatedTextPtr& text : std::vector<AnimatedTextPtr>(g_map.getAnimatedTexts())) {
        const Position& pos = text->getPosition();
        if(pos.z == frame.camera.z)
            text->drawText(textPoint(frame, pos), frame.dest);
    }
}
