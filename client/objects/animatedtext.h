#pragma once

#include <client/objects/thing.h>
#include <framework/core/scheduledevent.h>
#include <framework/core/timer.h>
#include <framework/graphics/cachedtext.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>

class AnimatedText;
using AnimatedTextPtr = stdext::shared_object_ptr<AnimatedText>;

/// A short text that rises above its tile and fades out within a second, then takes itself off
/// the map. Texts arriving at one position stack through the offset, which the map sets.
class AnimatedText : public Thing
{
public:
    AnimatedText();
    ~AnimatedText() override;

    void drawText(const Point& dest, const Rect& visibleRect);

    /// A colour of the 6 x 6 x 6 cube of the protocol's 8-bit codes 1 to 215; any other code is
    /// black.
    void setColor(int color);
    /// Keeps the first 255 bytes of the text.
    void setText(const std::string& text);
    void setOffset(const Point& offset) { m_offset = offset; }

    const Color& getColor() const { return m_color; }
    const CachedText& getCachedText() const { return m_cachedText; }
    const Point& getOffset() const { return m_offset; }
    Timer& getTimer() { return m_animationTimer; }

    bool isAnimatedText() override { return true; }
    void onAppear() override;
    /// For a text the map dropped to make room: its pending removal goes.
    void cancelRemoval();

private:
    Color m_color;
    Timer m_animationTimer;
    ScheduledEventPtr m_removalEvent;
    CachedText m_cachedText;
    Point m_offset;
};
