/*
 * Plays a list of frame textures by changing which frame's GL id this texture shows. The
 * constructor uploads the frames, updateAnimation moves on by the clock, and the setters pass each
 * change on to the frames, whose GL textures are the ones behind the id.
 */
#include <framework/graphics/animatedtexture.h>

#include <framework/graphics/graphics.h>

AnimatedTexture::AnimatedTexture(const Size& size, const std::vector<ImagePtr>& frames,
                                 const std::vector<int>& framesDelay, bool buildMipmaps, bool compress)
{
    m_animTimer.restart();
    // A refused size leaves no frames, and updateAnimation then does nothing.
    if(!setupSize(size, buildMipmaps))
        return;
    for(const ImagePtr& frame : frames)
        m_frames.push_back(TexturePtr(new Texture(frame, buildMipmaps, compress)));
    m_framesDelay = framesDelay;
    m_hasMipmaps = buildMipmaps;
    m_currentFrame = 0;
    if(!m_frames.empty())
        m_id = m_frames.front()->getId();
    m_animTimer.restart();
}

AnimatedTexture::~AnimatedTexture()
{
    // The id is the current frame's; the frame deletes it.
    m_id = 0;
}

int AnimatedTexture::delayOf(uint32 frame) const
{
    return frame < m_framesDelay.size() ? m_framesDelay[frame] : 0;
}

void AnimatedTexture::updateAnimation()
{
    // At most one frame passes per call, and time overshot is dropped: with delays of 100 ms, a
    // call after 350 ms moves on by one frame, not three.
    if(m_frames.empty() || m_animTimer.elapsedMillis() < delayOf(m_currentFrame))
        return;
    m_animTimer.restart();
    m_currentFrame = (m_currentFrame + 1) % m_frames.size();
    m_id = m_frames[m_currentFrame]->getId();
}

bool AnimatedTexture::buildHardwareMipmaps()
{
    if(!g_graphics.canUseHardwareMipmaps())
        return false;
    for(const TexturePtr& frame : m_frames)
        frame->buildHardwareMipmaps();
    m_hasMipmaps = true;
    return true;
}

void AnimatedTexture::setSmooth(bool smooth)
{
    for(const TexturePtr& frame : m_frames)
        frame->setSmooth(smooth);
    m_smooth = smooth;
}

void AnimatedTexture::setRepeat(bool repeat)
{
    for(const TexturePtr& frame : m_frames)
        frame->setRepeat(repeat);
    m_repeat = repeat;
}
