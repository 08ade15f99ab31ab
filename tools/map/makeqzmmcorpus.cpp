// Writes the seed corpus of the QZMM fuzz target into a directory, one file per seed.
#include "qzmmgenerator.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

// Binary mode keeps 0x0A bytes in the compressed data from being expanded on Windows.
void writeSeed(const std::string& dir, const std::string& name, const tools::QzmmPlan& plan)
{
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << tools::makeQzmm(plan);
}

// The valid base of the seeds below, each of which changes a fresh copy.
tools::QzmmPlan twoBlocks()
{
    tools::QzmmPlan plan;
    plan.records = {tools::blockRecord(64, 128, 7, tools::patternTiles(1)),
                    tools::blockRecord(0, 0, 8, tools::QzmmTiles(1, 255, 10))};
    return plan;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::cerr << "usage: make_qzmm_corpus <directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    writeSeed(dir, "two_blocks", twoBlocks());

    tools::QzmmPlan gap = twoBlocks();
    // The header takes 14 bytes and the default description 8, so these 8 bytes move the data
    // start from 22 to 30.
    gap.gap = "12345678";
    writeSeed(dir, "data_start_30", gap);

    tools::QzmmPlan corrupt = twoBlocks();
    // Placed between the two good records, so a valid block still follows the bad one. Its length
    // field matches its data; only the stream is wrong.
    corrupt.records.insert(corrupt.records.begin() + 1, tools::QzmmRecord{128, 0, 7, "not a zlib stream", -1});
    writeSeed(dir, "corrupt_block", corrupt);

    tools::QzmmPlan oversized = twoBlocks();
    // Inflates to 12788 bytes where a block has 12288.
    oversized.records[1].data = tools::deflateBytes(std::string(tools::kQzmmBlockBytes + 500, '\x01'));
    writeSeed(dir, "oversized_block", oversized);

    tools::QzmmPlan truncated = twoBlocks();
    // The length field claims 60000 bytes, but the file ends right after the much shorter data.
    truncated.records[1].length = 60000;
    truncated.endRecord = false;
    writeSeed(dir, "truncated_block", truncated);

    tools::QzmmPlan version = twoBlocks();
    version.version = 2;
    writeSeed(dir, "version_2", version);

    tools::QzmmPlan magic = twoBlocks();
    magic.magic = "QZBM";
    writeSeed(dir, "wrong_magic", magic);

    // The default plan gives the 22 bytes up to the data start and the 5-byte end record.
    tools::QzmmPlan empty;
    writeSeed(dir, "no_blocks", empty);
    return 0;
}
