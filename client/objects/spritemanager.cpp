/*
 * Decodes sprite pictures from one file held in memory and can write that file out again. After a
 * signature and a count comes a table with a 32-bit offset per sprite id; the offset leads to a
 * three-byte colour key, a 16-bit data size and the pixels as runs. loadSpr must come first, as it
 * leaves the stream and the table position that decoding and saving both use. They share the
 * stream's read position, so each sprite read starts with a seek. Read failures travel as
 * exceptions and end as log lines in loadSpr, getSpriteImage and saveSpr.
 */
#include <client/objects/spritemanager.h>

#include <client/game/game.h>
#include <framework/core/filestream.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/lua/luainterface.h>
#include <framework/stdext/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

SpriteManager g_sprites ZX_SINGLETON_ORDER(Sprites);
static SingletonMark s_spritesMark ZX_SINGLETON_ORDER(Sprites)("g_sprites");

namespace {

constexpr int kColorKeySize = 3;
constexpr int kRunHeaderSize = 4;

bool wideSpriteIds()
{
    return g_game.getFeature(Qzc::WideSpriteIds);
}

void appendU16(std::vector<uint8>& out, uint16 value)
{
    out.push_back(static_cast<uint8>(value));
    out.push_back(static_cast<uint8>(value >> 8));
}

void appendU32(std::vector<uint8>& out, uint32 value)
{
    appendU16(out, static_cast<uint16>(value));
    appendU16(out, static_cast<uint16>(value >> 16));
}

// Fills in four bytes already present in out, lowest byte first; saveSpr needs this because a
// sprite's offset is known only after the table has been laid out.
void storeU32(std::vector<uint8>& out, std::size_t at, uint32 value)
{
    for(int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8>(value >> (8 * i));
}

// Reads exactly count bytes or throws.
void readExactly(FileStream& file, void* buffer, uint32 count)
{
    if(file.read(buffer, 1, count) != count)
        throw stdext::exception(stdext::format("in file '%s': read failed", file.name()));
}

} // namespace

bool SpriteManager::loadSpr(std::string file)
{
    m_loaded = false;
    m_signature = 0;
    m_spritesCount = 0;
    try {
        file = g_resources.guessFilePath(file, "spr");
        m_spritesFile = g_resources.openFile(file);
        m_spritesFile->readAllToMemory();
        m_signature = m_spritesFile->getU32();
        // The count takes 4 or 2 bytes, so the table starts at byte 8 or 6. A 32-bit count above
        // 2147483647 turns negative here; getSpriteImage then refuses every id and saveSpr treats
        // the table as empty.
        m_spritesCount = wideSpriteIds() ? static_cast<int>(m_spritesFile->getU32()) : m_spritesFile->getU16();
        m_tablePosition = m_spritesFile->tell();
        m_loaded = true;
        // Called after the count and table position are set, so the script's handler can already
        // ask for sprites.
        g_lua.callGlobalField("g_sprites", "onLoadSpr", file);
        return true;
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to load sprites from '%s': %s", file, e.what()));
        return false;
    }
}

void SpriteManager::unload()
{
    m_spritesCount = 0;
    m_signature = 0;
    m_spritesFile = nullptr;
}

// Ids start at 1, and callers must not pass less. With the table at byte 8, id 3 has its entry at
// 8 + 2 * 4 = 16.
uint32 SpriteManager::spriteOffset(int id)
{
    // 64 bits: a table entry far beyond the file must fail the seek, not wrap into it.
    const uint64 entry = m_tablePosition + static_cast<uint64>(id - 1) * 4;
    if(entry > m_spritesFile->size())
        throw stdext::exception(stdext::format("in file '%s': seek failed", m_spritesFile->name()));
    m_spritesFile->seek(static_cast<uint32>(entry));
    return m_spritesFile->getU32();
}

ImagePtr SpriteManager::getSpriteImage(int id)
{
    if(id <= 0 || id > m_spritesCount || !m_spritesFile)
        return nullptr;
    try {
        const uint32 offset = spriteOffset(id);
        // An offset of 0 marks an id without a picture, which is no error and is not logged.
        if(offset == 0)
            return nullptr;
        m_spritesFile->seek(offset);
        m_spritesFile->skip(kColorKeySize);
        const uint16 dataSize = m_spritesFile->getU16();
        ImagePtr image(new Image(Size(kSpriteSize, kSpriteSize)));
        decodeRuns(dataSize, image->getPixelData());
        return image;
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to get sprite id %d: %s", id, e.what()));
        return nullptr;
    }
}

// Each run is a transparent count, a coloured count and then the coloured pixels. Without alpha, a
// run of 5 transparent and 2 coloured pixels moves written from 0 to 7 and consumed to 4 + 2 * 3 =
// 10; a dataSize of 10 ends there and the remaining pixels stay transparent.
void SpriteManager::decodeRuns(uint16 dataSize, uint8* pixels)
{
    const bool alpha = g_game.getFeature(Qzc::SpriteAlpha);
    const int channels = alpha ? 4 : 3;
    uint8 colored[kSpritePixels * 4];

    int consumed = 0;
    int written = 0;
    while(consumed < dataSize && written < kSpritePixels) {
        const uint16 transparentCount = m_spritesFile->getU16();
        const uint16 coloredCount = m_spritesFile->getU16();
        // Transparent pixels are already zero in the fresh picture.
        written = std::min(written + transparentCount, kSpritePixels);

        // Cut to the room left in the picture, which keeps a long run inside both colored and
        // pixels. A cut run fills the picture, so the loop ends after it.
        const int toWrite = std::min<int>(coloredCount, kSpritePixels - written);
        readExactly(*m_spritesFile, colored, static_cast<uint32>(toWrite * channels));
        for(int i = 0; i < toWrite; ++i, ++written) {
            uint8* pixel = pixels + written * 4;
            std::memcpy(pixel, colored + i * channels, 3);
            pixel[3] = alpha ? colored[i * channels + 3] : 0xFF;
        }
        consumed += kRunHeaderSize + coloredCount * channels;
    }
}

void SpriteManager::copySprite(uint32 offset, std::vector<uint8>& out)
{
    m_spritesFile->seek(offset);
    const std::size_t start = out.size();
    out.resize(start + kColorKeySize + 2);
    readExactly(*m_spritesFile, out.data() + start, kColorKeySize + 2);
    const uint16 dataSize = out[start + kColorKeySize] | (out[start + kColorKeySize + 1] << 8);
    // Growing the vector may move its bytes, so data() is asked for again below.
    out.resize(out.size() + dataSize);
    readExactly(*m_spritesFile, out.data() + out.size() - dataSize, dataSize);
}

// Throws only when there is nothing loaded to save; later failures are logged and the caller is
// not told.
void SpriteManager::saveSpr(const std::string& fileName)
{
    // unload drops the file but leaves m_loaded as it was, so both are tested.
    if(!m_loaded || !m_spritesFile)
        throw stdext::exception("failed to save, spr is not loaded");

    try {
        // The whole file is put together first, so a sprite that cannot be read leaves the
        // target untouched.
        std::vector<uint8> out;
        appendU32(out, m_signature);
        if(wideSpriteIds())
            appendU32(out, static_cast<uint32>(m_spritesCount));
        else
            appendU16(out, static_cast<uint16>(m_spritesCount));
        const std::size_t table = out.size();
        // A count the loaded table cannot hold would only make a huge table of failed reads.
        if(m_tablePosition + static_cast<uint64>(std::max(m_spritesCount, 0)) * 4 > m_spritesFile->size())
            throw stdext::exception(stdext::format("in file '%s': seek failed", m_spritesFile->name()));
        // New entries are zero, so the ids skipped below keep the mark for no picture.
        out.resize(table + static_cast<std::size_t>(std::max(m_spritesCount, 0)) * 4);

        for(int id = 1; id <= m_spritesCount; ++id) {
            const uint32 offset = spriteOffset(id);
            if(offset == 0)
                continue;
            // The end of out is where the sprite is about to go, so this must precede copySprite.
            // With a 16-bit count and two sprites the first lies at 6 + 8 = 14; if its dataSize is
            // 10 it takes 15 bytes, and the second lies at 29.
            storeU32(out, table + static_cast<std::size_t>(id - 1) * 4, static_cast<uint32>(out.size()));
            copySprite(offset, out);
            // Table entries and the stream size are 32-bit; sprites shared in the loaded file
            // are copied once per id and could grow past that.
            if(out.size() > std::numeric_limits<uint32>::max())
                throw stdext::exception("the sprites do not fit in one file");
        }

        const FileStreamPtr fout = g_resources.createFile(fileName);
        fout->write(out.data(), static_cast<uint32>(out.size()));
        fout->flush();
        fout->close();
    } catch(const std::exception& e) {
        g_logger.error(stdext::format("Failed to save '%s': %s", fileName, e.what()));
    }
}
