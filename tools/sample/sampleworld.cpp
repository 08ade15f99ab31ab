/*
 * Answers questions about the sample world and writes it out as client and server files. Tiles
 * come from the single Village instance, which both the map writer and the walkability tests read,
 * so the two agree. The item-type file and the map file both add kServerOffset to client ids, and
 * must keep doing so alike for the map's items to be found.
 */
#include <tools/sample/sampleworld.h>

#include <filesystem>
#include <fstream>

#include <tools/items/itemsgenerator.h>
#include <tools/mapdata/mapfilegenerator.h>
#include <tools/sample/sampleappearances.h>
#include <tools/sample/village.h>

namespace sampleworld {

namespace {

std::string qzb()
{
    itemsgen::QzbFile file;
    // The door's node says it is one (category 13); the rest are of no category the client knows.
    constexpr uint8_t kDoorCategory = 13;
    for(const ItemKind& kind : itemKinds()) {
        // The door, client id 133, becomes server id 1133 here.
        itemsgen::ItemTypeNode node = itemsgen::ItemTypeNode().serverId(kind.id + kServerOffset).clientId(kind.id);
        node.name(kind.name).group = kind.id == kDoorId ? kDoorCategory : 0;
        file.items.push_back(node);
    }
    return itemsgen::buildQzb(file);
}

// One tile area node per 256 x 256 block of each floor.
std::vector<mapgen::Node> tileAreas()
{
    std::vector<mapgen::Node> areas;
    for(int z = kRoofFloor; z <= kCellarFloor; ++z) {
        std::vector<mapgen::Node> tiles;
        for(int y = kOrigin; y < kOrigin + kSide; ++y) {
            for(int x = kOrigin; x < kOrigin + kSide; ++x) {
                // stackAt returns a copy; binding it to a const reference keeps that copy alive
                // for the whole pass.
                const std::vector<uint16_t>& stack = stackAt({x, y, z});
                // Positions without a stack get no tile node, as on most of the roof and cellar
                // floors. The check also protects stack.front() below.
                if(stack.empty())
                    continue;
                std::vector<mapgen::Node> items;
                // Starts at 1 because entry 0, the ground, is written as a tile attribute instead
                // of a child item.
                for(size_t i = 1; i < stack.size(); ++i)
                    items.push_back(mapgen::item(stack[i] + kServerOffset));
                // Tile attribute 9 is the tile's ground item.
                tiles.push_back(mapgen::tile(static_cast<uint8_t>(x - kOrigin), static_cast<uint8_t>(y - kOrigin),
                                             itemsgen::Payload().u8(9).u16(stack.front() + kServerOffset),
                                             std::move(items)));
            }
        }
        areas.push_back(mapgen::tileArea(kOrigin, kOrigin, static_cast<uint8_t>(z), std::move(tiles)));
    }
    return areas;
}

std::string qzbm()
{
    mapgen::QzbmHeader header;
    // Positions are absolute, so the map spans 0 to 303 although tiles begin at 240.
    header.width = kOrigin + kSide;
    header.height = kOrigin + kSide;
    return mapgen::buildQzbm(header, {mapgen::mapData({}, tileAreas())});
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream failed, so the write does nothing and this
    // gives false.
    return static_cast<bool>(out);
}

} // namespace

const std::vector<Stairs>& stairs()
{
    static const std::vector<Stairs> all = {kStairsDown, kStairsUp};
    return all;
}

const std::vector<Position>& villagerRoute()
{
    // East along the road's southern lane and back.
    static const std::vector<Position> route = [] {
        // Goes from x 262 to 282, then back from 281 to 263. Both turning points appear once, and
        // the last position lies next to the first, so the 40 positions close into a loop.
        std::vector<Position> steps;
        constexpr int kEast = 282;
        for(int x = kVillagerStart.x; x <= kEast; ++x)
            steps.push_back({x, kVillagerStart.y, 7});
        for(int x = kEast - 1; x > kVillagerStart.x; --x)
            steps.push_back({x, kVillagerStart.y, 7});
        return steps;
    }();
    return route;
}

const std::vector<BackpackItem>& backpackContents()
{
    static const std::vector<BackpackItem> contents = {
        {0, kCoinId, 57},
        {1, kTorchId, 1},
        {2, kCoinId, 8},
    };
    return contents;
}

std::vector<uint16_t> stackAt(const Position& position)
{
    return Village::instance().stack(position);
}

bool isBlocking(uint16_t id)
{
    const ItemKind* kind = itemKind(id);
    // An id without an ItemKind counts as not blocking.
    return kind && kind->blocking;
}

bool walkable(const Position& position)
{
    const std::vector<uint16_t>& stack = Village::instance().stack(position);
    // A missing tile has nothing blocking on it, yet there is no ground to stand on.
    if(stack.empty())
        return false;
    for(uint16_t id : stack)
        if(isBlocking(id))
            return false;
    return true;
}

bool inPond(int x, int y)
{
    const std::vector<uint16_t>& stack = Village::instance().stack({x, y, kSurfaceFloor});
    // Looks only at the ground, so shore borders lying on the water do not matter; outside the
    // village the stack is empty and the answer is false.
    return !stack.empty() && stack.front() == kWaterId;
}

bool write(const std::string& directory)
{
    const std::filesystem::path dir(directory);
    std::error_code error;
    // The error is not examined here: if the directory is missing, opening the first file fails
    // and write returns false.
    std::filesystem::create_directories(dir, error);
    const AppearanceFiles things = buildAppearances();
    // Stops at the first file that fails; files written before it stay in the directory.
    return writeFile(dir / "things.dat", things.dat) && writeFile(dir / "things.spr", things.spr) &&
           writeFile(dir / "items.qzb", qzb()) && writeFile(dir / "world.qzbm", qzbm());
}

} // namespace sampleworld
