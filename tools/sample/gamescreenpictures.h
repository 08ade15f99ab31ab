#pragma once

#include <vector>

#include <tools/sample/samplepictures.h>

// The game screen's pictures: the mask of the level ring on the side panel.
namespace gamescreenpictures {

// The side panel's stone outside the ring and in its hole, a dark rim on both of its edges and
// clear pixels on the ring itself, where the progress drawn below shows through.
sampleart::RgbaImage levelRing();

std::vector<samplepictures::Picture> pictures();

} // namespace gamescreenpictures
