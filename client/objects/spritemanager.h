#pragma once

#include <framework/graphics/image.h>
#include <framework/stdext/types.h>

#include <string>
#include <vector>

class FileStream;
using FileStreamPtr = stdext::shared_object_ptr<FileStream>;

// The sprite file: every 32 x 32 sprite of the game, kept in memory as the file holds it and
// decoded into a picture on each request.
class SpriteManager
{
public:
    // Opens the file (".spr" is added when missing) and reads its header; false, with the error
    // logged, when that fails.
    bool loadSpr(std::string file);
    // Writes the loaded sprites to a new file. Throws when nothing is loaded; other failures
    // are logged and leave an existing file as it was.
    void saveSpr(const std::string& fileName);
    void unload();
    void terminate() { unload(); }

    // The sprite as an RGBA picture, or null for an empty, missing or unreadable sprite.
    ImagePtr getSpriteImage(int id);

    bool isLoaded() const { return m_loaded; }
    uint32 getSignature() const { return m_signature; }
    int getSpritesCount() const { return m_spritesCount; }

    static constexpr int kSpriteSize = 32;
    static constexpr int kSpritePixels = kSpriteSize * kSpriteSize;

private:
    // The file position of a sprite's data, 0 for an empty sprite.
    uint32 spriteOffset(int id);
    void decodeRuns(uint16 dataSize, uint8* pixels);
    // The sprite's colour key, data size and runs exactly as the file holds them.
    void copySprite(uint32 offset, std::vector<uint8>& out);

    bool m_loaded = false;
    uint32 m_signature = 0;
    int m_spritesCount = 0;
    uint32 m_tablePosition = 0;
    FileStreamPtr m_spritesFile;
};

extern SpriteManager g_sprites;
