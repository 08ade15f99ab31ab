// The tile's draw passes.
#include <client/map/lightview.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <client/map/tile.h>
#include <framework/graphics/painter.h>

namespace {

// The zone bits in the order a ground tries them for its colour.
constexpr tileflags_t kZoneOrder[] = {TILESTATE_HOUSE,        TILESTATE_PROTECTIONZONE, TILESTATE_OPTIONALZONE,
                                      TILESTATE_HARDCOREZONE, TILESTATE_REFRESH,        TILESTATE_NOLOGOUT,
                                      TILESTATE_LAST};

// Without ground and item bits, a repainted tile keeps the elevation of its own last draw and
// never starts a corpse repaint itself, so the repaint goes one tile deep and ends.
constexpr int kRepaintFlags = Qzc::DrawOnTop | Qzc::DrawCreatures | Qzc::DrawEffects | Qzc::DrawAnimations;

bool isBottomLayer(const ThingPtr& thing)
{
    return thing->isGround() || thing->isGroundBorder() || thing->isOnBottom();
}

} // namespace

// The cap also keeps the sum within the field's 8 bits: 20 plus a thing of 8 gives 24, not 28.
void Tile::addElevation(ThingType* type)
{
    m_drawElevation = static_cast<uint8>(std::min(m_drawElevation + type->getElevation(), kMaxDrawElevation));
}

// The passes share m_drawElevation, the height piled up so far. A call with a bottom-layer bit
// starts it at 0; a call without one goes on from what the last draw left, so a repainted creature
// still stands on its tile's items.
void Tile::draw(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView)
{
    // Worked out anew for each pass, since the ground and items passes raise the elevation: 8 at
    // scale 2 moves the point 16 pixels left and up.
    const auto lifted = [&] {
        const int lift = static_cast<int>(m_drawElevation * scaleFactor);
        return Point(dest.x - lift, dest.y - lift);
    };

    if(drawFlags & (Qzc::DrawGround | Qzc::DrawGroundBorders | Qzc::DrawOnBottom)) {
        m_drawElevation = 0;
        drawGroundPass(dest, scaleFactor, drawFlags, lightView);
    }
    if(drawFlags & Qzc::DrawItems)
        drawItemsPass(dest, lifted(), scaleFactor, drawFlags, lightView);
    if(drawFlags & Qzc::DrawCreatures)
        drawCreaturesPass(dest, lifted(), scaleFactor, drawFlags, lightView);
    if(drawFlags & Qzc::DrawEffects)
        drawEffectsPass(lifted(), scaleFactor, drawFlags, lightView);
    if(drawFlags & Qzc::DrawOnTop)
        drawOnTopPass(dest, scaleFactor, drawFlags, lightView);
    // Depends on no draw flag and ignores the lift: the light sits at the middle of the unraised
    // tile.
    if(lightView && hasFlag(TILESTATE_TRANSLUECENT_LIGHT)) {
        const int half = static_cast<int>(16 * scaleFactor);
        lightView->addLightSource(Point(dest.x + half, dest.y + half), scaleFactor, Light{1, 215});
    }
}

void Tile::drawGroundPass(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView)
{
    const bool animate = drawFlags & Qzc::DrawAnimations;
    for(const ThingPtr& thing : m_things) {
        // Relies on the bottom layers coming first in the stack: the first other thing ends the
        // pass.
        if(!isBottomLayer(thing))
            break;

        bool zoneColoured = false;
        if(g_map.showZones() && thing->isGround()) {
            // The first zone both set on the tile and shown wins: a house in a protection zone
            // takes the house colour, or the protection zone's when houses are not shown.
            for(tileflags_t zone : kZoneOrder) {
                if(hasFlag(zone) && g_map.showZone(zone)) {
                    g_painter->setOpacity(g_map.getZoneOpacity());
                    g_painter->setColor(g_map.getZoneColor(zone));
                    zoneColoured = true;
                    break;
                }
            }
        }
        if(m_selected)
            g_painter->setColor(Color(0.0f, 1.0f, 1.0f, 1.0f));

        const bool wanted = (thing->isGround() && (drawFlags & Qzc::DrawGround)) ||
                            (thing->isGroundBorder() && (drawFlags & Qzc::DrawGroundBorders)) ||
                            (thing->isOnBottom() && (drawFlags & Qzc::DrawOnBottom));
        if(wanted) {
            const int lift = static_cast<int>(m_drawElevation * scaleFactor);
            thing->draw(Point(dest.x - lift, dest.y - lift), scaleFactor, animate, lightView);
            if(zoneColoured) {
                g_painter->setOpacity(1.0f);
                g_painter->setColor(Color::white);
            }
        }
        if(m_selected)
            g_painter->setColor(Color::white);

        // Added after drawing, so a thing is lifted just by those below it, and added even when
        // the flags left it out, so hiding borders does not lower the items.
        addElevation(thing->rawGetThingType());
    }
}

void Tile::drawItemsPass(const Point& dest, const Point& lifted, float scaleFactor, int drawFlags, LightView* lightView)
{
    const bool animate = drawFlags & Qzc::DrawAnimations;
    Size corpse(0, 0);
    Point point = lifted;
    // Goes from the end of the stack down to the first creature or layered thing, so a lower index
    // paints over a higher one. Each item lifts the next: of two with elevation 8 at scale 1 on
    // flat ground, the second lands 8 pixels left and up of the first.
    for(int i = m_things.size() - 1; i >= 0; --i) {
        const ThingPtr& thing = m_things[i];
        if(!isPlain(thing) || thing->isCreature())
            break;
        thing->draw(point, scaleFactor, animate, lightView);
        ThingType* type = thing->rawGetThingType();
        addElevation(type);
        const int lift = static_cast<int>(m_drawElevation * scaleFactor);
        point = Point(dest.x - lift, dest.y - lift);
        if(thing->isLyingCorpse())
            corpse = Size(std::max(corpse.width(), type->getWidth()), std::max(corpse.height(), type->getHeight()));
    }
    if((corpse.width() > 0 || corpse.height() > 0) && (drawFlags & kRepaintFlags))
        drawCorpseNeighbours(dest, scaleFactor, drawFlags, corpse);
}

// Both ranges include their ends: a 2 x 2 corpse spans 3 x 3 tiles, of which 8 are visited.
void Tile::drawCorpseNeighbours(const Point& dest, float scaleFactor, int drawFlags, const Size& corpse)
{
    // What lies on the tiles a large corpse covers is painted again over it.
    for(int x = -corpse.width(); x <= 0; ++x) {
        for(int y = -corpse.height(); y <= 0; ++y) {
            // This tile's own later passes still follow in draw; painting it here would double
            // them.
            if(x == 0 && y == 0)
                continue;
            const TilePtr& tile = g_map.getTile(m_position.translated(x, y));
            if(!tile)
                continue;
            const Point at(dest.x + static_cast<int>(x * 32 * scaleFactor),
                           dest.y + static_cast<int>(y * 32 * scaleFactor));
            tile->draw(at, scaleFactor, drawFlags & kRepaintFlags, nullptr);
        }
    }
}

void Tile::drawCreaturesPass(const Point& dest, const Point& lifted, float scaleFactor, int drawFlags,
                             LightView* lightView)
{
    const bool animate = drawFlags & Qzc::DrawAnimations;
    if(animate) {
        // Walkers are drawn by the tile they walk onto, offset back to where they stand.
        for(const CreaturePtr& creature : m_walkingCreatures) {
            // A walker still at x 99 entering x 100 is drawn 32 pixels left of dest at scale 1,
            // raised by this tile's elevation rather than that of the tile it leaves.
            const Position& at = creature->getPosition();
            const float x = dest.x + ((at.x - m_position.x) * 32.0f - m_drawElevation) * scaleFactor;
            const float y = dest.y + ((at.y - m_position.y) * 32.0f - m_drawElevation) * scaleFactor;
            creature->draw(Point(static_cast<int>(x), static_cast<int>(y)), scaleFactor, animate, lightView);
        }
    }
    for(int i = m_things.size() - 1; i >= 0; --i) {
        const ThingPtr& thing = m_things[i];
        if(!thing->isCreature())
            continue;
        // Already drawn through a walkers' list; without animation that list is skipped and the
        // creature is drawn here as if standing.
        if(animate && stdext::static_pointer_cast<Creature>(thing)->isWalking())
            continue;
        thing->draw(lifted, scaleFactor, animate, lightView);
    }
}

void Tile::drawEffectsPass(const Point& lifted, float scaleFactor, int drawFlags, LightView* lightView)
{
    const Position& centre = g_map.getCentralPosition();
    for(const EffectPtr& effect : m_effects)
        effect->drawEffect(lifted, scaleFactor, drawFlags & Qzc::DrawAnimations, m_position.x - centre.x,
                           m_position.y - centre.y, lightView);
}

// Uses the bare dest, so items piled on the tile do not shift these things.
void Tile::drawOnTopPass(const Point& dest, float scaleFactor, int drawFlags, LightView* lightView)
{
    for(const ThingPtr& thing : m_things) {
        if(thing->isOnTop())
            thing->draw(dest, scaleFactor, drawFlags & Qzc::DrawAnimations, lightView);
    }
}
