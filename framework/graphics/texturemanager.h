#pragma once

#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include <framework/core/scheduledevent.h>
#include <framework/graphics/texture.h>
#include <framework/stdext/time.h>

// The picture cache: every picture of the client is asked for by name here, decoded and
// uploaded once, and shared by every holder. Animated pictures are advanced from the frame
// loop; live reload watches the files of the cached pictures once a script turns it on.
class TextureManager
{
public:
    void init();
    void terminate();
    // Advances the animations, at most once every 16 ms.
    void poll();

    // The cached texture for the name, loaded on first use. A file that cannot be read gives
    // the empty texture (logged once, then cached); data that is not a PNG gives null and is
    // not cached.
    TexturePtr getTexture(const std::string& fileName);
    // Decodes a PNG or an animated PNG; null when the data is not one.
    TexturePtr loadTexture(std::istream& file);
    void preload(const std::string& fileName) { getTexture(fileName); }
    void clearCache();
    void liveReload();

    const TexturePtr& getEmptyTexture() const { return m_emptyTexture; }

private:
    TexturePtr loadFile(const std::string& key);
    void reloadChangedTextures();
    void reloadMissingTexture(const std::string& key, TexturePtr& texture, int64 fileTime);
    void reloadAnimatedTexture(const std::string& key, TexturePtr& texture);

    std::unordered_map<std::string, TexturePtr> m_textures;
    std::vector<AnimatedTexturePtr> m_animatedTextures;
    TexturePtr m_emptyTexture;
    ScheduledEventPtr m_liveReloadEvent;
    // When each name cached as the empty texture last failed (seconds since the epoch), so that
    // live reload loads its file once it appears instead of touching the shared empty texture.
    std::unordered_map<std::string, int64> m_failedTimes;
    stdext::ticks_t m_lastPollTime = 0;
};

extern TextureManager g_textures;
