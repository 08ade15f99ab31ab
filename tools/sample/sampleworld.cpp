#include <tools/sample/sampleworld.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <tools/arena/content/arenalooks.h>
#include <tools/dat/datgenerator.h>
#include <tools/items/itemsgenerator.h>
#include <tools/mapdata/mapfilegenerator.h>
#include <tools/objects/sprgenerator.h>

namespace sampleworld {

namespace {

// The grounds' server ids are 1000 more than their client ids.
constexpr uint16_t kServerOffset = 1000;
// Attribute codes of a version 860 file.
constexpr uint8_t kGroundCode = 0;
constexpr uint8_t kMinimapColorCode = 28;
constexpr uint8_t kFullGroundCode = 30;

// The grass and water sprites come first, then the arena's looks (outfits 128, 130 and 250 and
// missile 4, which the arena checks before it offers itself).
struct Appearances
{
    std::string dat;
    std::string spr;
};

Appearances appearances()
{
    datgen::DatFile file;
    file.counts[0] = kWaterId;
    // One creature look, the player's on the sample's game server.
    file.counts[1] = kPlayerLookType;
    file.at(0, kGrassId).u16(kGroundCode, 150).u16(kMinimapColorCode, kGrassMinimapColor).flag(kFullGroundCode);
    file.at(0, kWaterId).u16(kGroundCode, 500).u16(kMinimapColorCode, kWaterMinimapColor).flag(kFullGroundCode);
    file.at(0, kWaterId).group().firstSprite = 2;
    tools::SprPlan plan;
    for(const uint8_t* rgb : {kGrass, kWater}) {
        tools::SprSprite sprite;
        sprite.runs = {{0, std::vector<tools::SprPixel>(32 * 32, tools::SprPixel{rgb[0], rgb[1], rgb[2]})}};
        plan.sprites.push_back(sprite);
    }
    arenaart::addLooks(file, plan);
    datgen::Layout layout;
    layout.clientVersion = kClientVersion;
    return {datgen::build(file, layout), tools::makeSpr(plan)};
}

std::string qzb()
{
    itemsgen::QzbFile file;
    for(uint16_t id : {kGrassId, kWaterId})
        file.items.push_back(itemsgen::ItemTypeNode().serverId(id + kServerOffset).clientId(id));
    return itemsgen::buildQzb(file);
}

std::string qzbm()
{
    std::vector<mapgen::Node> tiles;
    for(int dy = 0; dy < kSide; ++dy) {
        for(int dx = 0; dx < kSide; ++dx) {
            const uint16_t ground = inPond(kOrigin + dx, kOrigin + dy) ? kWaterId : kGrassId;
            // Tile attribute 9 is the tile's ground item.
            tiles.push_back(mapgen::tile(static_cast<uint8_t>(dx), static_cast<uint8_t>(dy),
                                         itemsgen::Payload().u8(9).u16(ground + kServerOffset)));
        }
    }
    mapgen::QzbmHeader header;
    header.width = kOrigin + kSide;
    header.height = kOrigin + kSide;
    return mapgen::buildQzbm(header, {mapgen::mapData({}, {mapgen::tileArea(kOrigin, kOrigin, 7, std::move(tiles))})});
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

bool inPond(int x, int y)
{
    return x >= kPondOrigin && x < kPondOrigin + kPondSide && y >= kPondOrigin && y < kPondOrigin + kPondSide;
}

bool write(const std::string& directory)
{
    const std::filesystem::path dir(directory);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const Appearances things = appearances();
    return writeFile(dir / "things.dat", things.dat) && writeFile(dir / "things.spr", things.spr) &&
           writeFile(dir / "items.qzb", qzb()) && writeFile(dir / "world.qzbm", qzbm());
}

} // namespace sampleworld
