#pragma once

#include <cstddef>
#include <cstdint>

#include <tools/arena/content/arenaart.h>
#include <tools/objects/sprgenerator.h>

namespace sampleart {

// The arena's looks come as flat boxes, whose opaque pixels the arena checks exactly: each
// frame keeps its pixels and is painted instead. The sprites from `first` on are the arena's
// looks in their order.
void paintArenaLooks(tools::SprPlan& plan, size_t first);

// The arena's fighter (250) under another id, and its sprites from `first` on painted in
// armour of another colour than the arena's fighter.
arenaart::Look opponentLook(uint16_t id);
void paintOpponentLook(tools::SprPlan& plan, size_t first, const arenaart::Look& look);

} // namespace sampleart
