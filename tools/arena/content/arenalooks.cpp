/*
 * Turns the arena's looks into dat appearances and a run of sprites for each. addLooks walks the
 * list, and addLook fills a look's frame group, then takes each sprite's box, lets the caller
 * alter it and has boxSprite encode it. The group points at its sprites only by the first one's
 * number, so they must be appended in index order with nothing in between.
 */
#include <tools/arena/content/arenalooks.h>

#include <algorithm>

namespace arenaart {

namespace {

// The dat file's code of a look's displacement.
constexpr uint8_t kDisplacementCode = 24;

} // namespace

void addLooks(datgen::DatFile& file, tools::SprPlan& plan, const BoxChange& change)
{
    for(const Look& look : looks())
        addLook(file, plan, look, change);
}

void addLook(datgen::DatFile& file, tools::SprPlan& plan, const Look& look, const BoxChange& change)
{
    const int category = look.category == kOutfit ? 1 : 3;
    file.counts[category] = std::max<uint16_t>(file.counts[category], look.id);
    datgen::Appearance& appearance = file.at(category, look.id);
    if(look.displacementX)
        appearance.point(kDisplacementCode, static_cast<uint16_t>(look.displacementX),
                         static_cast<uint16_t>(look.displacementY));
    datgen::FrameGroup& group = appearance.group();
    group.width = static_cast<uint8_t>(look.width);
    group.height = static_cast<uint8_t>(look.height);
    group.realSize = 64;
    group.layers = static_cast<uint8_t>(look.layers);
    group.patternX = static_cast<uint8_t>(look.patternsX);
    group.patternY = static_cast<uint8_t>(look.patternsY);
    group.phases = static_cast<uint8_t>(look.phases);
    // Numbers start at 1: with 10 sprites already planned, this look's first is 11. It must be
    // taken before the loop grows the plan.
    group.firstSprite = static_cast<uint32_t>(plan.sprites.size() + 1);
    for(int i = 0; i < look.spriteCount(); ++i) {
        Box box = spriteBox(look, i);
        if(change)
            change(look, i, box);
        plan.sprites.push_back(boxSprite(box));
    }
}

tools::SprSprite boxSprite(const Box& box)
{
    tools::SprSprite sprite;
    if(box.empty()) {
        sprite.empty = true;
        return sprite;
    }
    // Index of the pixel after the last coloured one, counting 32 to a row. For the box {4, 3, 10,
    // 12} the first run skips 3 * 32 + 4 = 100 pixels, and each later one 22.
    int at = 0;
    for(int r = box.y; r < box.y + box.h; ++r) {
        tools::SprRun run;
        run.transparent = static_cast<uint16_t>(r * 32 + box.x - at);
        run.colored.assign(box.w, tools::SprPixel{200, 50, 50, 255});
        sprite.runs.push_back(run);
        at = r * 32 + box.x + box.w;
    }
    return sprite;
}

} // namespace arenaart
