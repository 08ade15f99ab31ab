#include "resourcegltest.h"

#include <chrono>
#include <filesystem>

#include <framework/graphics/animatedtexture.h>
#include <framework/graphics/graphicsluafunctions.h>
#include <framework/graphics/texturemanager.h>
#include <tests/graphics/pngfixture.h>
#include <tests/platform/logcapture.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/luarunner.h>
#include <tests/support/manualclock.h>

namespace {

using TextureManagerTest = ResourceGlTest;

// An animated picture of 4 x 4 with the given frame delays in milliseconds; the image data is
// the first frame.
std::string animatedPng(const std::vector<uint16_t>& delays)
{
    using namespace pngfixture;
    PngWriter png;
    png.ihdr(4, 4, 8, 6).actl(uint32_t(delays.size()));
    for(size_t k = 0; k < delays.size(); ++k) {
        const Raster frame = solidRgba(4, 4, uint8_t(40 * k), 0, 0, 255);
        png.fctl(4, 4, 0, 0, delays[k], 1000);
        if(k == 0)
            png.image(frame);
        else
            png.fdat(zlibCompress(scanlines(frame, false)));
    }
    return png.iend().str();
}

TEST_F(TextureManagerTest, NamesWithAndWithoutTheExtensionAreTwoCachedTextures)
{
    write("images/button.png", solidPng(3, 2, Color::red));
    const TexturePtr bare = g_textures.getTexture("/images/button");
    const TexturePtr withExtension = g_textures.getTexture("/images/button.png");
    ASSERT_TRUE(bare && withExtension);
    EXPECT_NE(bare, withExtension);
    EXPECT_NE(bare->getId(), 0u);
    EXPECT_EQ(bare->getSize(), Size(3, 2));
    EXPECT_TRUE(bare->isSmooth());
    EXPECT_EQ(g_textures.getTexture("/images/button"), bare);
    EXPECT_EQ(g_textures.getTexture("/images/button.png"), withExtension);

    // After clearing, the file is read again; holders of the old texture keep it.
    g_textures.clearCache();
    const TexturePtr reloaded = g_textures.getTexture("/images/button");
    EXPECT_NE(reloaded, bare);
    EXPECT_TRUE(glIsTexture(bare->getId()));
}

TEST_F(TextureManagerTest, MissingFilesLogOnceAndDataThatIsNoPictureIsNotCached)
{
    LogCapture log;
    const TexturePtr missing = g_textures.getTexture("/images/missing");
    EXPECT_EQ(missing, g_textures.getEmptyTexture());
    EXPECT_EQ(g_textures.getTexture("/images/missing"), missing);
    EXPECT_EQ(missing->getId(), 0u);
    EXPECT_EQ(missing->getSize(), Size(-1, -1));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("ERROR: Unable to load texture '/images/missing': "), std::string::npos)
        << log.lines()[0];

    write("images/text.png", "not a picture");
    EXPECT_FALSE(g_textures.getTexture("/images/text"));
    EXPECT_FALSE(g_textures.getTexture("/images/text"));
    write("images/text.png", solidPng(2, 2, Color::green));
    const TexturePtr later = g_textures.getTexture("/images/text");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->getSize(), Size(2, 2));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TextureManagerTest, AnimatedPicturesAdvanceFromThePollAtMostEvery16Ms)
{
    ManualClock clock(1000);
    write("anim.png", animatedPng({10, 10, 10}));
    write("single.png", animatedPng({10}));
    EXPECT_FALSE(g_textures.getTexture("/single")->isAnimatedTexture());

    const TexturePtr texture = g_textures.getTexture("/anim");
    ASSERT_TRUE(texture && texture->isAnimatedTexture());
    auto* animation = static_cast<AnimatedTexture*>(texture.get());
    ASSERT_EQ(animation->getFrames().size(), 3u);

    const std::pair<int, uint32> steps[] = {
        {16, 1}, // the frame's 10 ms have passed
        {10, 1}, // so have the next frame's, but only 10 ms since the last poll
        {6, 2},
        {16, 0},
    };
    for(const auto& [advance, frame] : steps) {
        clock.advance(advance);
        g_textures.poll();
        EXPECT_EQ(animation->getCurrentFrame(), frame) << "at " << clock.millis();
    }

    // Cleared from the cache, the animation stops.
    g_textures.clearCache();
    clock.advance(100);
    g_textures.poll();
    EXPECT_EQ(animation->getCurrentFrame(), 0u);
}

TEST_F(TextureManagerTest, LiveReloadUploadsChangedFilesIntoTheSameGlName)
{
    ManualClock clock(1000);
    // Saved a few seconds ago: a file's time may run up to a clock tick ahead of the second the
    // texture takes as its own, which would make a file saved just now look newer than it.
    const auto saved = [this](const std::string& name, const std::string& content) {
        std::filesystem::last_write_time(write(name, content),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(3));
    };
    saved("changed.png", solidPng(2, 2, Color::red));
    saved("unchanged.png", solidPng(2, 2, Color::red));
    const TexturePtr changed = g_textures.getTexture("/changed");
    const TexturePtr unchanged = g_textures.getTexture("/unchanged");
    const uint32 name = changed->getId();
    g_textures.liveReload();
    g_textures.liveReload();

    // Loaded a while ago; the file is saved again now.
    changed->setTime(changed->getTime() - 10);
    saved("changed.png", solidPng(4, 3, Color::green));
    test::GlCallCounter::reset();
    advanceAndPump(clock, 999, 100);
    EXPECT_EQ(changed->getSize(), Size(2, 2));
    advanceAndPump(clock, 1, 1);
    EXPECT_EQ(changed->getSize(), Size(4, 3));
    EXPECT_EQ(changed->getId(), name);
    EXPECT_EQ(g_textures.getTexture("/changed"), changed);
    EXPECT_EQ(unchanged->getSize(), Size(2, 2));

    // Further cycles upload nothing: both files are older than their textures now. One
    // repeating event ran, however often live reload was asked for.
    advanceAndPump(clock, 3000, 100);
    EXPECT_EQ(calls("glTexImage2D"), 1);
}

TEST_F(TextureManagerTest, LiveReloadGivesANameThatFailedATextureOfItsOwnOnceItsFileAppears)
{
    ManualClock clock(1000);
    {
        LogCapture log;
        EXPECT_EQ(g_textures.getTexture("/late"), g_textures.getEmptyTexture());
    }
    g_textures.liveReload();
    write("late.png", solidPng(5, 5, Color::blue));
    advanceAndPump(clock, 1000, 100);

    const TexturePtr late = g_textures.getTexture("/late");
    ASSERT_TRUE(late);
    EXPECT_NE(late, g_textures.getEmptyTexture());
    EXPECT_NE(late->getId(), 0u);
    EXPECT_EQ(late->getSize(), Size(5, 5));
    EXPECT_EQ(g_textures.getEmptyTexture()->getSize(), Size(-1, -1));
}

TEST_F(TextureManagerTest, LiveReloadOfAnAnimationReplacesItAndStopsTheOldOne)
{
    ManualClock clock(1000);
    write("anim.png", animatedPng({10, 10, 10}));
    const TexturePtr first = g_textures.getTexture("/anim");
    ASSERT_TRUE(first && first->isAnimatedTexture());
    g_textures.liveReload();

    // Two saves, each a new animation in the cache.
    TexturePtr replaced = first;
    for(const std::vector<uint16_t>& delays : {std::vector<uint16_t>{10, 10}, std::vector<uint16_t>{10, 10, 10, 10}}) {
        replaced->setTime(replaced->getTime() - 10);
        write("anim.png", animatedPng(delays));
        advanceAndPump(clock, 1000, 100);
        const TexturePtr reloaded = g_textures.getTexture("/anim");
        ASSERT_TRUE(reloaded && reloaded->isAnimatedTexture());
        ASSERT_NE(reloaded, replaced);
        EXPECT_EQ(static_cast<AnimatedTexture*>(reloaded.get())->getFrames().size(), delays.size());
        replaced = reloaded;
    }

    // Only the cached animation advances; the replaced ones stay where they were.
    auto* old = static_cast<AnimatedTexture*>(first.get());
    auto* current = static_cast<AnimatedTexture*>(replaced.get());
    const uint32 oldFrame = old->getCurrentFrame();
    const uint32 currentFrame = current->getCurrentFrame();
    clock.advance(16);
    g_textures.poll();
    EXPECT_EQ(old->getCurrentFrame(), oldFrame);
    EXPECT_NE(current->getCurrentFrame(), currentFrame);
}

TEST_F(TextureManagerTest, ScriptsPreloadAndClearPictures)
{
    g_lua.init();
    registerGraphicsLuaFunctions();
    EXPECT_EQ(test::evalLua("(function() local n = 0 for _ in pairs(g_textures) do n = n + 1 end return n end)()"),
              "3");
    write("icon.png", solidPng(2, 2, Color::red));
    test::runLua("g_textures.preload('/icon')");
    // Preloaded: the cache answers without the file.
    std::filesystem::remove(m_dir.file("icon.png"));
    const TexturePtr icon = g_textures.getTexture("/icon");
    EXPECT_NE(icon, g_textures.getEmptyTexture());

    test::runLua("g_textures.liveReload() g_textures.clearCache()");
    LogCapture log;
    EXPECT_EQ(g_textures.getTexture("/icon"), g_textures.getEmptyTexture());
    g_lua.closeLuaState();
}

} // namespace
