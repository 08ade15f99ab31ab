#include <framework/graphics/texturemanager.h>

#include <sstream>

#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/animatedtexture.h>
#include <framework/graphics/apngloader.h>
#include <framework/graphics/image.h>
#include <framework/graphics/texture.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

TextureManager g_textures ZX_SINGLETON_ORDER(Textures);
static SingletonMark s_texturesMark ZX_SINGLETON_ORDER(Textures)("g_textures");

namespace {

constexpr stdext::ticks_t kAnimationPollInterval = 16;
constexpr int kLiveReloadPeriod = 1000;

// The resource manager's file time (100 ns units since 1601) in seconds since 1970; 0 when
// the file does not exist.
int64 fileTimeSeconds(const std::string& path)
{
    const int64 fileTime = g_resources.getFileTime(path);
    if(fileTime <= 0)
        return 0;
    return fileTime / 10000000 - 11644473600LL;
}

} // namespace

void TextureManager::init()
{
    m_emptyTexture = TexturePtr(new Texture);
}

void TextureManager::terminate()
{
    if(m_liveReloadEvent) {
        m_liveReloadEvent->cancel();
        m_liveReloadEvent = nullptr;
    }
    clearCache();
    m_emptyTexture = nullptr;
    // Started again, the manager polls from its start on.
    m_lastPollTime = 0;
}

void TextureManager::poll()
{
    const stdext::ticks_t now = g_clock.millis();
    if(now - m_lastPollTime < kAnimationPollInterval)
        return;
    m_lastPollTime = now;
    for(const AnimatedTexturePtr& animation : m_animatedTextures)
        animation->updateAnimation();
}

void TextureManager::clearCache()
{
    m_animatedTextures.clear();
    m_textures.clear();
    m_failedTimes.clear();
}

TexturePtr TextureManager::getTexture(const std::string& fileName)
{
    const std::string key = g_resources.resolvePath(fileName);
    if(auto it = m_textures.find(key); it != m_textures.end())
        return it->second;

    TexturePtr texture;
    try {
        texture = loadFile(key);
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to load texture '%s': %s", fileName, e.what()));
        texture = m_emptyTexture;
        m_failedTimes[key] = stdext::time();
    }
    if(!texture)
        return nullptr;
    if(texture != m_emptyTexture) {
        texture->setTime(stdext::time());
        texture->setSmooth(true);
    }
    m_textures[key] = texture;
    return texture;
}

TexturePtr TextureManager::loadFile(const std::string& key)
{
    std::stringstream file;
    g_resources.readFileStream(g_resources.guessFilePath(key, "png"), file);
    return loadTexture(file);
}

TexturePtr TextureManager::loadTexture(std::istream& file)
{
    DecodedPng apng;
    if(load_apng(file, apng) != 0)
        return nullptr;

    const Size size(int(apng.width), int(apng.height));
    TexturePtr texture;
    if(apng.numFrames < 2 || apng.slotCount <= apng.numFrames || apng.frameDelays.size() < apng.numFrames) {
        ImagePtr image(new Image(size, 4, apng.slot(apng.defaultSlot)));
        texture = TexturePtr(new Texture(image, false, false));
    } else {
        std::vector<ImagePtr> frames;
        std::vector<int> delays;
        for(uint32 k = 1; k <= apng.numFrames; ++k) {
            frames.push_back(ImagePtr(new Image(size, 4, apng.slot(k))));
            delays.push_back(apng.frameDelays[k - 1]);
        }
        AnimatedTexturePtr animation(new AnimatedTexture(size, frames, delays, false, false));
        m_animatedTextures.push_back(animation);
        texture = animation;
    }
    free_apng(apng);
    return texture;
}

void TextureManager::liveReload()
{
    if(m_liveReloadEvent)
        return;
    m_liveReloadEvent = g_dispatcher.cycleEvent([this] { reloadChangedTextures(); }, kLiveReloadPeriod);
}

void TextureManager::reloadChangedTextures()
{
    for(auto& [key, texture] : m_textures) {
        const int64 fileTime = fileTimeSeconds(g_resources.guessFilePath(key, "png"));
        if(texture == m_emptyTexture) {
            reloadMissingTexture(key, texture, fileTime);
            continue;
        }
        if(fileTime <= texture->getTime())
            continue;
        if(texture->isAnimatedTexture()) {
            reloadAnimatedTexture(key, texture);
            continue;
        }
        // The picture goes into the same GL name, so every holder sees it at once.
        if(ImagePtr image = Image::load(g_resources.guessFilePath(key, "png"))) {
            texture->uploadPixels(image, texture->hasMipmaps(), false);
            texture->setTime(stdext::time());
        }
    }
}

// A name that failed is shared with the empty texture, which must keep its size and lack of a
// GL name; it gets a texture of its own once its file appears or changes.
void TextureManager::reloadMissingTexture(const std::string& key, TexturePtr& texture, int64 fileTime)
{
    // File times count whole seconds: a file written in the second of the failure may be new.
    int64& failedTime = m_failedTimes[key];
    if(fileTime == 0 || fileTime < failedTime)
        return;
    failedTime = stdext::time();
    try {
        if(TexturePtr loaded = loadFile(key)) {
            loaded->setTime(stdext::time());
            loaded->setSmooth(true);
            texture = loaded;
            m_failedTimes.erase(key);
        }
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to load texture '%s': %s", key, e.what()));
    }
}

// An animation's frames are textures of their own; a changed file becomes a new animation in
// the cache. The replaced one leaves the poll list: holders of it keep its last frame, and
// repeated saves do not pile up animations that advance for nobody.
void TextureManager::reloadAnimatedTexture(const std::string& key, TexturePtr& texture)
{
    try {
        if(TexturePtr loaded = loadFile(key)) {
            loaded->setTime(stdext::time());
            loaded->setSmooth(true);
            std::erase_if(m_animatedTextures,
                          [&texture](const AnimatedTexturePtr& animation) { return animation == texture; });
            texture = loaded;
        }
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to load texture '%s': %s", key, e.what()));
    }
}
