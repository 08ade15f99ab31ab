/*
 * Checks how an animated texture steps through its frames, passes settings on to them and releases
 * them. Time comes from a manual clock that the tests advance by hand, so each expected frame
 * follows from the delays alone. Frames change only through updateAnimation, and the tests read
 * the result from the current frame index and the texture id.
 */
#include "glfixture.h"

#include <gmock/gmock.h>

#include <vector>

#include <framework/graphics/animatedtexture.h>
#include <framework/graphics/image.h>
#include <tests/platform/logcapture.h>
#include <tests/support/manualclock.h>

namespace {

std::vector<ImagePtr> frames(int count, const Size& size = Size(4, 4))
{
    std::vector<ImagePtr> images;
    for(int i = 0; i < count; ++i)
        images.push_back(ImagePtr(new Image(size)));
    return images;
}

using AnimatedTextureTest = GlTest;

TEST_F(AnimatedTextureTest, FramesFollowTheirDelaysWithoutCatchingUp)
{
    ManualClock clock(1000);
    // Frame 1 has no delay, yet it still has to be shown for one update instead of being skipped.
    AnimatedTexture animation(Size(4, 4), frames(3), {100, 0, 50});
    ASSERT_EQ(animation.getFrames().size(), 3u);

    // Updated every 16 ms, as the texture cache polls: the frame shown at each update.
    std::vector<uint32> shown;
    for(int tick = 1; tick <= 16; ++tick) {
        clock.advance(16);
        animation.updateAnimation();
        shown.push_back(animation.getCurrentFrame());
        // The animation's own id is that of the frame being shown, so whoever binds it needs to
        // know nothing of frames.
        EXPECT_EQ(animation.getId(), animation.getFrames()[animation.getCurrentFrame()]->getId());
    }
    // Frame 0 until 112 ms (the first update at or past 100), frame 1 for one update, frame 2
    // until 50 ms after that, then frame 0 again.
    const std::vector<uint32> expected = {0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0};
    // Updates fall at multiples of 16 ms. Frame 2 appears at 128 ms; at 176 ms it has been shown
    // for 48 ms and stays, and at 192 ms it has had 64 ms and gives way to frame 0.
    EXPECT_EQ(shown, expected);

    // A late update shows the next frame for its full delay.
    clock.advance(1000);
    // The 1000 ms span several whole cycles of 150 ms, but one update moves one step only, from
    // frame 0 to frame 1.
    animation.updateAnimation();
    EXPECT_EQ(animation.getCurrentFrame(), 1u);
    clock.advance(1);
    animation.updateAnimation();
    EXPECT_EQ(animation.getCurrentFrame(), 2u);
}

TEST_F(AnimatedTextureTest, EachFrameNameIsDeletedOnce)
{
    std::vector<uint32> names;
    {
        AnimatedTexture animation(Size(4, 4), frames(2), {10, 10});
        for(const TexturePtr& frame : animation.getFrames())
            names.push_back(frame->getId());
        EXPECT_EQ(animation.getId(), names[0]);
        EXPECT_TRUE(animation.isAnimatedTexture());
        // Reset as the last step of the block, so that the count below holds just what the
        // destructor does. The names were collected beforehand because the frames are gone by
        // then.
        test::GlCallCounter::reset();
    }
    EXPECT_EQ(calls("glDeleteTextures"), 2);
    for(uint32 name : names)
        EXPECT_FALSE(glIsTexture(name));
}

TEST_F(AnimatedTextureTest, SettersReachEveryFrame)
{
    // With the switch off the frames refuse smoothing, while the animation still remembers what
    // was asked of it.
    g_graphics.featureSwitches().useSmooth = false;
    AnimatedTexture animation(Size(4, 4), frames(2), {10, 10});
    animation.setSmooth(true);
    EXPECT_TRUE(animation.isSmooth());
    for(const TexturePtr& frame : animation.getFrames())
        EXPECT_FALSE(frame->isSmooth());

    animation.setRepeat(true);
    for(const TexturePtr& frame : animation.getFrames())
        EXPECT_TRUE(frame->isRepeat());

    if(g_graphics.canUseHardwareMipmaps()) {
        EXPECT_TRUE(animation.buildHardwareMipmaps());
        EXPECT_TRUE(animation.hasMipmaps());
        for(const TexturePtr& frame : animation.getFrames())
            EXPECT_TRUE(frame->hasMipmaps());
    } else {
        EXPECT_FALSE(animation.buildHardwareMipmaps());
    }
}

TEST_F(AnimatedTextureTest, RefusedSizeLeavesAnEmptyAnimation)
{
    g_graphics.setMaxTextureSize(16);
    // Starts graphics again so that the limit of 16 applies; the width of 32 then exceeds it. The
    // log capture begins afterwards and sees only the animation's own message, one for both
    // frames.
    initGraphics();
    ManualClock clock;
    LogCapture log;
    AnimatedTexture animation(Size(32, 8), frames(2, Size(32, 8)), {10, 10});
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(animation.getFrames().empty());
    EXPECT_EQ(animation.getId(), 0u);
    clock.advance(100);
    // With no frames there is nothing to step to, so an update has to leave the id at 0.
    animation.updateAnimation();
    EXPECT_EQ(animation.getId(), 0u);

    // Missing delays count as none rather than reading past the list.
    g_graphics.setMaxTextureSize(-1);
    initGraphics();
    AnimatedTexture shortDelays(Size(4, 4), frames(3), {10});
    clock.advance(10);
    // The first update uses up the 10 ms of frame 0. The second comes at the same clock time and
    // still advances, because frame 1 has no delay in the list.
    shortDelays.updateAnimation();
    shortDelays.updateAnimation();
    EXPECT_EQ(shortDelays.getCurrentFrame(), 2u);
}

} // namespace
