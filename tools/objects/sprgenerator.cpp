/*
 * Builds sprite files in memory from a plan and works out the pixels a sprite should decode to.
 * makeSpr joins a header, an offset table and the blocks made by spriteData; sprPixels walks the
 * same runs directly into an RGBA image, without reading any file bytes. The optional count,
 * offset and dataSize replace the computed values unchecked, so a plan can describe a file that
 * contradicts itself.
 */
#include "sprgenerator.h"

namespace tools {

namespace {

constexpr int kPixels = 32 * 32;

void put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v)
{
    // Low half first, so 0x12345678 is written as 78 56 34 12.
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

std::string spriteData(const SprSprite& sprite, bool alpha)
{
    std::string runs;
    for(const SprRun& run : sprite.runs) {
        put16(runs, run.transparent);
        put16(runs, static_cast<uint16_t>(run.colored.size()));
        for(const SprPixel& p : run.colored) {
            runs += static_cast<char>(p.r);
            runs += static_cast<char>(p.g);
            runs += static_cast<char>(p.b);
            if(alpha)
                runs += static_cast<char>(p.a);
        }
    }
    std::string data(reinterpret_cast<const char*>(sprite.colorKey), 3);
    // The size covers the run bytes alone, not the three key bytes or itself: one run with two
    // colored pixels and no alpha gives 4 + 6 = 10.
    put16(data, sprite.dataSize.value_or(static_cast<uint16_t>(runs.size())));
    return data + runs;
}

} // namespace

std::string makeSpr(const SprPlan& plan)
{
    const uint32_t count = plan.count.value_or(static_cast<uint32_t>(plan.sprites.size()));
    std::string header;
    put32(header, plan.signature);
    if(plan.wideIds)
        put32(header, count);
    else
        put16(header, static_cast<uint16_t>(count));

    // Offsets count from the start of the file. The table's length follows the sprites, not count:
    // five sprites with narrow ids put the first block at 6 + 5 * 4 = 26.
    const uint32_t dataStart = static_cast<uint32_t>(header.size() + plan.sprites.size() * 4);
    std::string table;
    std::string data;
    for(const SprSprite& sprite : plan.sprites) {
        if(sprite.empty) {
            // An empty sprite keeps its place in the table but adds no block, so the next sprite's
            // offset is unaffected.
            put32(table, sprite.offset.value_or(0));
            continue;
        }
        put32(table, sprite.offset.value_or(dataStart + static_cast<uint32_t>(data.size())));
        data += spriteData(sprite, plan.alpha);
    }
    return header + table + data;
}

std::vector<uint8_t> sprPixels(const SprSprite& sprite, bool alpha)
{
    std::vector<uint8_t> pixels(kPixels * 4, 0);
    if(sprite.empty)
        return pixels;
    // A run counts while the bytes before it are fewer than the data size says.
    const uint32_t dataSize = sprite.dataSize.value_or(0xFFFFu);
    uint32_t consumed = 0;
    int at = 0;
    for(const SprRun& run : sprite.runs) {
        if(consumed >= dataSize)
            return pixels;
        // Must match the bytes spriteData writes for a run. The check comes before the run, so one
        // that starts within the data size is drawn whole even if it ends beyond it.
        consumed += 4 + static_cast<uint32_t>(run.colored.size()) * (alpha ? 4 : 3);
        at += run.transparent;
        for(const SprPixel& p : run.colored) {
            if(at >= kPixels)
                return pixels;
            uint8_t* out = &pixels[at * 4];
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = alpha ? p.a : 255;
            ++at;
        }
        if(at >= kPixels)
            return pixels;
    }
    return pixels;
}

SprSprite makeStripedSprite(uint32_t seed)
{
    SprSprite sprite;
    for(uint32_t row = 0; row < 32; ++row) {
        SprRun run;
        // The skip is 0 to 16 and the colored pixels fill the rest of the row, so the 32 runs
        // cover exactly 1024 pixels.
        const uint32_t skip = (seed + row) % 17;
        run.transparent = static_cast<uint16_t>(skip);
        // Unsigned arithmetic wraps, so any seed works. Seed 1, row 1 gives 0x9E3817E8, hence red
        // 0xE8, green 0x17 and blue 0x38 along the whole row.
        const uint32_t v = seed * 2654435761u + row * 40503u;
        for(uint32_t x = skip; x < 32; ++x)
            run.colored.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                                   static_cast<uint8_t>(128 + (x & 127))});
        sprite.runs.push_back(run);
    }
    return sprite;
}

} // namespace tools
