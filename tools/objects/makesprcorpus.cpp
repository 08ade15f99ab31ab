// Writes the seed corpus of the sprite file fuzz target into a directory: each seed is one
// feature byte (bit 0 wide sprite ids, bit 1 sprite alpha) followed by a sprite file.
#include "sprgenerator.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

void writeSeed(const std::string& dir, const std::string& name, const tools::SprPlan& plan)
{
    // Taken from the plan that also shapes the file, so the two agree: wide ids with alpha give 3.
    const char features = static_cast<char>((plan.wideIds ? 1 : 0) | (plan.alpha ? 2 : 0));
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << features << tools::makeSpr(plan);
}

// Mixes two striped sprites with three edge cases: no data block, a data size of zero, and runs
// that go beyond the image.
tools::SprPlan mixedPlan(bool wide, bool alpha)
{
    tools::SprPlan plan;
    plan.wideIds = wide;
    plan.alpha = alpha;
    tools::SprSprite empty;
    empty.empty = true;
    tools::SprSprite noData = tools::makeStripedSprite(1);
    // The run bytes are still written after this size.
    noData.dataSize = 0;
    tools::SprSprite full;
    // The first run skips all 32 * 32 = 1024 pixels, so the second run's pixel falls outside the
    // image.
    full.runs = {{1024, {}}, {2, {{1, 2, 3, 4}}}};
    plan.sprites = {tools::makeStripedSprite(0), empty, noData, full, tools::makeStripedSprite(9)};
    return plan;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::cerr << "usage: make_spr_corpus <directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    // The counter has the same bits as the feature byte: 2 gives narrow ids with alpha.
    for(int features = 0; features < 4; ++features)
        writeSeed(dir, "mixed_" + std::to_string(features), mixedPlan(features & 1, features & 2));

    tools::SprPlan pastTheEnd = mixedPlan(false, false);
    pastTheEnd.sprites[0].offset = 100000;
    // The table still holds five entries, four fewer than this count claims.
    pastTheEnd.count = 9;
    writeSeed(dir, "offset_past_end", pastTheEnd);

    tools::SprPlan oversizedRun;
    oversizedRun.sprites = {tools::makeStripedSprite(3)};
    // Far more than the sprite's 32 runs take up, so the size points past the end of the file.
    oversizedRun.sprites[0].dataSize = 60000;
    writeSeed(dir, "data_size_past_end", oversizedRun);

    tools::SprPlan header;
    writeSeed(dir, "header_only", header);
    return 0;
}
