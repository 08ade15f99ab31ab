// The asset check: one frame of the loaded appearances against the pixels the arena expects.
#include <client/arena/arenamaps.h>

#include <set>
#include <utility>

#include <client/arena/arenanet.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/image.h>

namespace {

using PointSet = std::set<std::pair<int, int>>;

// Turns a failed condition into a ProtocolError, which ends the whole check at the first mismatch.
void require(bool condition)
{
    if(!condition)
        throw ArenaNet::ProtocolError();
}

const ThingType& requiredType(const ArenaOutfitRequirement& r)
{
    const ThingCategory category = r.category == 1 ? ThingCategoryCreature : ThingCategoryMissile;
    // Must come before the cast to 16 bits, or 65786 would wrap to 250 and pass as another thing.
    require(r.thingId <= 0xFFFF);
    const ThingTypePtr& type = g_things.getThingType(static_cast<uint16>(r.thingId), category);
    require(type && !type->isNull());
    require(type->getWidth() >= 1 && type->getWidth() <= 2 && type->getHeight() >= 1 && type->getHeight() <= 2);
    // Id 250 has to match this exact layout in either category, since the index arithmetic in
    // check depends on these counts.
    if(r.thingId == 250)
        require(type->getWidth() == 2 && type->getHeight() == 2 && type->getLayers() == 1 &&
                type->getNumPatternX() == 4 && type->getNumPatternY() == 1 && type->getNumPatternZ() == 1 &&
                type->getAnimationPhases() == 9 && type->getDisplacementX() == 8 && type->getDisplacementY() == 8);
    return *type;
}

} // namespace

// Collects the visible pixels of one animation frame as points relative to the thing's origin,
// then compares them with the packed list. Returns quietly on a match and throws otherwise.
void ArenaOutfitRequirement::check(const ArenaOutfitRequirement& r)
{
    const ThingType& t = requiredType(r);
    const bool outfit = r.category == 1;
    // Outfits use the pattern directly as the x pattern. Missiles lay theirs out in rows of three,
    // so pattern 5 is column 2, row 1.
    const int64_t xPattern = outfit ? r.pattern : r.pattern % 3;
    const int64_t yPattern = outfit ? 0 : r.pattern / 3;
    const std::vector<int> sprites = t.getSprites();
    const int width = t.getWidth();
    const int height = t.getHeight();
    PointSet base;
    PointSet addon;
    for(int layer = 0; layer < t.getLayers(); ++layer)
        for(int hy = 0; hy < height; ++hy)
            for(int wx = 0; wx < width; ++wx) {
                // Sprites are stored with the phase outermost, then z, y and x pattern, layer,
                // tile row and tile column; the z pattern is 0 here. With the layout of id 250,
                // phase 1, pattern 2, hy 1 and wx 0 give ((4 + 2) * 2 + 1) * 2 + 0 = 26.
                const int64_t index =
                    (((((static_cast<int64_t>(r.phase) * t.getNumPatternZ()) * t.getNumPatternY() + yPattern) *
                           t.getNumPatternX() +
                       xPattern) *
                          t.getLayers() +
                      layer) *
                         height +
                     hy) *
                        width +
                    wx;
                // The phase and pattern come unchecked from the requirement, so this stops a read
                // outside the sprite list.
                require(index >= 0 && index < static_cast<int64_t>(sprites.size()));
                const ImagePtr image = g_sprites.getSpriteImage(sprites[index]);
                if(!image)
                    continue;
                const std::vector<uint8>& pixels = image->getPixels();
                const int side = SpriteManager::kSpriteSize;
                for(int row = 0; row < side; ++row)
                    for(int column = 0; column < side; ++column) {
                        // Four bytes per pixel with alpha last; for a side of 32, row 1 and column
                        // 2 give (32 + 2) * 4 + 3 = 139.
                        const size_t at = (static_cast<size_t>(row) * side + column) * 4 + 3;
                        if(at >= pixels.size() || pixels[at] == 0)
                            continue;
                        // Further tiles extend left and up, so each wx or hy subtracts another 32.
                        // With displacement 8, column 31 of tile 0 lands at 7.
                        const std::pair<int, int> point{column - 16 - 32 * wx - t.getDisplacementX(),
                                                        row - 16 - 32 * hy - t.getDisplacementY()};
                        (layer == 0 ? base : addon).insert(point);
                    }
            }
    PointSet expected;
    // x sits in the low and y in the high 16 bits, both signed: 0xFFF80007 is (7, -8).
    for(uint32_t packed : r.pixels)
        expected.insert({static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)});
    require(base == expected);
    // The other layers may only colour pixels the base layer already covers; having no such layer
    // passes.
    for(const auto& point : addon)
        require(base.count(point) != 0);
}
