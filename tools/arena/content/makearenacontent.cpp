// Writes the arena's built-in content as one C++ source: the three maps' tile records and wall
// grids, their digests, and the two requirement tables with the pixel lists of the arena's own
// appearances. Usage: make_arena_content OUTPUT.cpp
#include "arenaart.h"

#include <client/arena/arenawallgrid.h>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct MapPlan
{
    const char* identifier;
    const char* displayName;
    int minX, maxX, minY, maxY;
    int gridX, gridY, gridW, gridH;
    uint32_t records;
    uint32_t walls;
    int centreTileX, centreTileY;
};

const MapPlan kPlans[] = {
    {"obsidian_crucible", "Obsidian Crucible", 1597, 1643, 1597, 1639, 1605, 1605, 31, 27, 2535, 180, 1620, 1618},
    {"stormvault_ruins", "Stormvault Ruins", 1657, 1707, 1595, 1639, 1665, 1603, 35, 29, 4017, 458, 1682, 1617},
    {"sunscar_colosseum", "Sunscar Colosseum", 1718, 1768, 1593, 1643, 1728, 1603, 31, 31, 4220, 316, 1743, 1618},
};

constexpr uint16_t kGroundItem = 4560;
constexpr uint16_t kWallItem = 4570;
constexpr uint16_t kDecorItem = 4580;
constexpr uint16_t kServerIdOffset = 2000;

// The first map's walls are the client's default grid.
std::vector<uint8_t> crucibleCells()
{
    const ArenaWallGrid& grid = arenaDefaultWallGrid();
    return std::vector<uint8_t>(grid.cells, grid.cells + grid.width * grid.height);
}

// A walled border, then interior walls picked by a fixed sequence until the count is reached;
// the centre row and column stay open so both starts can reach each other.
std::vector<uint8_t> plannedCells(const MapPlan& plan)
{
    std::vector<uint8_t> cells(plan.gridW * plan.gridH, 0);
    uint32_t walls = 0;
    for(int y = 0; y < plan.gridH; ++y)
        for(int x = 0; x < plan.gridW; ++x)
            if(x == 0 || y == 0 || x == plan.gridW - 1 || y == plan.gridH - 1) {
                cells[y * plan.gridW + x] = 1;
                ++walls;
            }
    uint32_t state = 12345u + plan.records;
    while(walls < plan.walls) {
        state = state * 1103515245u + 12345u;
        const int x = 1 + static_cast<int>((state >> 8) % (plan.gridW - 2));
        state = state * 1103515245u + 12345u;
        const int y = 1 + static_cast<int>((state >> 8) % (plan.gridH - 2));
        if(x == plan.gridW / 2 || y == plan.gridH / 2 || cells[y * plan.gridW + x])
            continue;
        cells[y * plan.gridW + x] = 1;
        ++walls;
    }
    return cells;
}

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putRecord(std::vector<uint8_t>& out, int x, int y, uint16_t item, uint8_t stack)
{
    put16(out, static_cast<uint16_t>(x));
    put16(out, static_cast<uint16_t>(y));
    out.push_back(7);
    out.push_back(0);
    put16(out, static_cast<uint16_t>(item - kServerIdOffset));
    put16(out, item);
    out.push_back(1);
    out.push_back(stack);
}

// Every tile gets its ground, a wall on a wall cell, and the remaining records spread evenly
// as one decoration per chosen tile.
std::vector<uint8_t> buildRecords(const MapPlan& plan, const std::vector<uint8_t>& cells)
{
    const int tiles = (plan.maxX - plan.minX + 1) * (plan.maxY - plan.minY + 1);
    const uint32_t decorations = plan.records - tiles - plan.walls;
    std::vector<uint8_t> out;
    int index = 0;
    for(int y = plan.minY; y <= plan.maxY; ++y)
        for(int x = plan.minX; x <= plan.maxX; ++x, ++index) {
            uint8_t stack = 0;
            putRecord(out, x, y, kGroundItem + (x - plan.minX + y - plan.minY) % 4, stack++);
            const int gx = x - plan.gridX;
            const int gy = y - plan.gridY;
            if(gx >= 0 && gy >= 0 && gx < plan.gridW && gy < plan.gridH && cells[gy * plan.gridW + gx])
                putRecord(out, x, y, kWallItem, stack++);
            const uint64_t before = static_cast<uint64_t>(index) * decorations / tiles;
            const uint64_t after = static_cast<uint64_t>(index + 1) * decorations / tiles;
            if(after != before)
                putRecord(out, x, y, kDecorItem + index % 3, stack++);
        }
    return out;
}

std::string sha256Hex(const std::vector<uint8_t>& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for(unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

void writeBytes(std::ostream& out, const std::string& name, const std::vector<uint8_t>& bytes)
{
    out << "const uint8_t " << name << "[] = {";
    for(size_t i = 0; i < bytes.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : "") << static_cast<int>(bytes[i]) << ",";
    out << "\n};\n";
}

// The base layer's opaque points of one frame, ordered by x then y, as the client's check
// collects them.
std::vector<uint32_t> framePixels(const arenaart::Look& look, uint32_t pattern, uint32_t phase)
{
    const int px = look.category == arenaart::kMissile ? pattern % 3 : pattern;
    const int py = look.category == arenaart::kMissile ? pattern / 3 : 0;
    std::set<std::pair<int, int>> points;
    for(int row = 0; row < look.height; ++row)
        for(int column = 0; column < look.width; ++column) {
            const arenaart::Box box =
                arenaart::spriteBox(look, arenaart::spriteIndex(look, phase, px, py, 0, row, column));
            if(box.empty())
                continue;
            for(int r = box.y; r < box.y + box.h; ++r)
                for(int c = box.x; c < box.x + box.w; ++c)
                    points.insert({c - 16 - 32 * column - look.displacementX, r - 16 - 32 * row - look.displacementY});
        }
    std::vector<uint32_t> packed;
    for(auto [x, y] : points)
        packed.push_back(static_cast<uint16_t>(static_cast<int16_t>(x)) |
                         static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(y))) << 16);
    return packed;
}

struct Row
{
    uint32_t category, id, pattern, phase;
};

void writeRequirements(std::ostream& out, const std::string& table, const std::vector<Row>& rows)
{
    for(size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::vector<uint32_t> pixels = framePixels(arenaart::look(row.category, row.id), row.pattern, row.phase);
        out << "const uint32_t " << table << "Pixels" << i << "[] = {0";
        for(uint32_t p : pixels)
            out << "," << p << "u";
        out << "};\n";
    }
    out << "} // namespace\n\nconst ArenaContentRequirement " << table << "[" << rows.size() << "] = {\n";
    for(size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const size_t count = framePixels(arenaart::look(row.category, row.id), row.pattern, row.phase).size();
        out << "    {" << row.category << ", " << row.id << ", " << row.pattern << ", " << row.phase << ", " << table
            << "Pixels" << i << " + 1, " << count << "},\n";
    }
    out << "};\n\nnamespace {\n";
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::fprintf(stderr, "usage: make_arena_content OUTPUT.cpp\n");
        return 2;
    }
    std::ostringstream out;
    out << "// Generated by make_arena_content; do not edit.\n#include <client/arena/arenacontent.h>\n\nnamespace {\n";
    std::vector<std::string> digests;
    std::vector<uint32_t> grounds;
    for(size_t m = 0; m < std::size(kPlans); ++m) {
        const MapPlan& plan = kPlans[m];
        const std::vector<uint8_t> cells = m == 0 ? crucibleCells() : plannedCells(plan);
        const std::vector<uint8_t> records = buildRecords(plan, cells);
        if(records.size() != plan.records * 12 ||
           static_cast<uint32_t>(std::count(cells.begin(), cells.end(), 1)) != plan.walls) {
            std::fprintf(stderr, "make_arena_content: %s does not add up\n", plan.identifier);
            return 1;
        }
        writeBytes(out, "kRecords" + std::to_string(m), records);
        writeBytes(out, "kCells" + std::to_string(m), cells);
        digests.push_back(sha256Hex(records));
        grounds.push_back((plan.maxX - plan.minX + 1) * (plan.maxY - plan.minY + 1));
    }
    out << "} // namespace\n\nconst ArenaContentMap kArenaContentMaps[kArenaContentMapCount] = {\n";
    for(size_t m = 0; m < std::size(kPlans); ++m) {
        const MapPlan& plan = kPlans[m];
        out << "    {\"" << plan.identifier << "\", \"" << plan.displayName << "\", \"" << digests[m] << "\", kRecords"
            << m << ", " << plan.records << ", " << grounds[m] << ", " << plan.gridX << ", " << plan.gridY << ", "
            << plan.gridW << ", " << plan.gridH << ", kCells" << m << ", " << plan.walls << ", "
            << (plan.centreTileX * 32 + 16) << ".0f, " << (plan.centreTileY * 32 + 16) << ".0f},\n";
    }
    out << "};\n\nnamespace {\n";

    std::vector<Row> first;
    for(uint32_t id : {128u, 130u})
        for(uint32_t phase = 0; phase < 3; ++phase)
            for(uint32_t pattern = 0; pattern < 4; ++pattern)
                first.push_back({arenaart::kOutfit, id, pattern, phase});
    for(uint32_t pattern = 0; pattern < 9; ++pattern)
        first.push_back({arenaart::kMissile, 4, pattern, 0});
    std::vector<Row> second;
    for(uint32_t phase = 0; phase < 9; ++phase)
        for(uint32_t pattern = 0; pattern < 4; ++pattern)
            second.push_back({arenaart::kOutfit, 250, pattern, phase});
    writeRequirements(out, "kArenaFirstRequirements", first);
    writeRequirements(out, "kArenaSecondRequirements", second);
    out << "} // namespace\n";

    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    return file ? 0 : 1;
}
