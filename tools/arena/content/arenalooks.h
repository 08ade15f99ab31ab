#pragma once

#include <functional>

#include <tools/arena/content/arenaart.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

// The arena's looks written into appearance data: each look's frame group in the dat file and
// its sprites appended to the sprite plan, every box one flat colour.
namespace arenaart {

/// Changes a sprite's box before it is written (tests use it to break one frame).
using BoxChange = std::function<void(const Look&, int index, Box&)>;

/// Raises the file's outfit and missile counts to the arena's highest ids when lower.
void addLooks(datgen::DatFile& file, tools::SprPlan& plan, const BoxChange& change = nullptr);
/// One look, under its own id, in the same way.
void addLook(datgen::DatFile& file, tools::SprPlan& plan, const Look& look, const BoxChange& change = nullptr);

tools::SprSprite boxSprite(const Box& box);

} // namespace arenaart
