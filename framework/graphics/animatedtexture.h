#pragma once

#include <vector>

#include <framework/core/timer.h>
#include <framework/graphics/texture.h>

// An animation: one texture per frame and a display time per frame. It owns no GL texture of
// its own; it lends the current frame's GL name as its id.
class AnimatedTexture : public Texture
{
public:
    AnimatedTexture(const Size& size, const std::vector<ImagePtr>& frames, const std::vector<int>& framesDelay,
                    bool buildMipmaps = false, bool compress = false);
    ~AnimatedTexture() override;

    bool buildHardwareMipmaps() override;
    void setSmooth(bool smooth) override;
    void setRepeat(bool repeat) override;
    bool isAnimatedTexture() const override { return true; }

    // Shows the next frame once the current one has been shown for its delay.
    void updateAnimation();

    uint32 getCurrentFrame() const { return m_currentFrame; }
    const std::vector<TexturePtr>& getFrames() const { return m_frames; }

private:
    // A frame without a delay of its own is shown for no time.
    int delayOf(uint32 frame) const;

    std::vector<TexturePtr> m_frames;
    std::vector<int> m_framesDelay;
    uint32 m_currentFrame = 0;
    Timer m_animTimer;
};
