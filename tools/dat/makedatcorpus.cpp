// Writes the seed corpus of the dat fuzz target into a directory: each seed is one byte that
// picks the version and features (see tests/fuzz/fuzz_dat.cpp) followed by a dat file.
#include <tools/dat/datgenerator.h>

#include <fstream>
#include <iostream>
#include <string>

namespace {

// The fuzz target's version table index of each version used here.
int versionIndex(int version)
{
    // Versions without a case of their own fall through to 12, so a seed for another version needs
    // a case here first.
    switch(version) {
    case 750: return 2;
    case 770: return 4;
    case 800: return 6;
    case 1000: return 10;
    default: return 12; // 1094
    }
}

void writeSeed(const std::string& dir, const std::string& name, const datgen::DatFile& file,
               const datgen::Layout& layout, size_t cut = 0)
{
    // The index fills the low four bits and must stay below 16, with the features in the bits
    // above. Version 1094 with all three gives 12 + 16 + 32 + 64 = 124.
    const char selector = static_cast<char>(versionIndex(layout.clientVersion) | (layout.wideSpriteIds ? 16 : 0) |
                                            (layout.animatorBlocks ? 32 : 0) | (layout.creatureFrameGroups ? 64 : 0));
    std::string bytes = datgen::build(file, layout);
    // The cut must not exceed the file's size, as the unsigned subtraction would wrap.
    bytes.resize(bytes.size() - cut);
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << selector << bytes;
}

datgen::DatFile richFile()
{
    datgen::DatFile file;
    file.at(0, 100).u16(0, 100).flag(5).light(22, 4, 200).market(34, 1, 2, 3, "axe", 4, 5);
    datgen::FrameGroup& big = file.at(0, 101).group();
    // Being larger than one tile is what gets realSize written.
    big.width = big.height = 2;
    big.realSize = 64;
    big.phases = 3;
    // One pair for three phases makes the generator fill in the other two.
    big.animator.durations = {{100, 200}};
    datgen::Appearance& outfit = file.at(1, 2);
    // Both groups are written only with creatureFrameGroups; the plain_1000 seed holds just the
    // first.
    outfit.groups.resize(2);
    outfit.groups[0].layers = 2;
    outfit.groups[1].phases = 2;
    file.at(2, 1).group().patternZ = 2;
    // Raises the count without adding an appearance, so build writes a plain record for id 1.
    file.counts[3] = 1;
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::cerr << "usage: make_dat_corpus <directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    writeSeed(dir, "plain_1000", richFile(), {1000});
    writeSeed(dir, "features_1094", richFile(), {1094, true, true, true});
    // The file ends with the 32-bit sprite id of the last plain record, so cutting three bytes
    // leaves only its first byte.
    writeSeed(dir, "truncated_1094", richFile(), {1094, true, true, true}, 3);

    datgen::DatFile old;
    // Codes belong to a version: 22 carries one value here and two in richFile.
    old.at(0, 100).light(16, 2, 100).u16(19, 3).flag(20).u16(22, 7).flag(5).flag(6);
    writeSeed(dir, "codes_750", old, {750});
    datgen::DatFile charges;
    charges.at(0, 100).flag(8).u16(9, 50).flag(23);
    writeSeed(dir, "codes_800", charges, {800});
    datgen::DatFile shifted;
    shifted.at(0, 100).point(24, 3, 4).flag(23);
    writeSeed(dir, "codes_770", shifted, {770});

    datgen::DatFile corrupt;
    // With no end mark and no later records, the file stops right after these 255 attribute bytes.
    corrupt.at(0, 100).attributes.assign(255, 3);
    corrupt.at(0, 100).endMark = false;
    writeSeed(dir, "corrupt_1000", corrupt, {1000});
    return 0;
}
