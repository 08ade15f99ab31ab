#pragma once

#include <cstddef>

#include <tools/objects/sprgenerator.h>

namespace sampleart {

// The arena's looks come as flat boxes, whose opaque pixels the arena checks exactly: each
// frame keeps its pixels and is painted instead. The sprites from `first` on are the arena's
// looks in their order.
void paintArenaLooks(tools::SprPlan& plan, size_t first);

} // namespace sampleart
