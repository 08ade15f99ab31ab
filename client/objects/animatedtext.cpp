#include <client/objects/animatedtext.h>

#include <client/game/game.h>
#include <client/map/map.h>
#include <framework/core/eventdispatcher.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>

namespace {

constexpr int kLifetimeMillis = 1000;
// Full colour for the first five sixths of the lifetime, then a fade to nothing.
constexpr float kFadeStartMillis = 833.3333f;
constexpr float kFadeMillis = 166.66669f;
constexpr int kRisePixelsPerSecond = 48;
// A rising text is a number or a word; it is laid out again in every frame of its rise, so a
// server's longer text is cut.
constexpr size_t kMaxTextBytes = 255;

} // namespace

AnimatedText::~AnimatedText()
{
    cancelRemoval();
}

AnimatedText::AnimatedText()
{
    m_cachedText.setFont(g_fonts.getFont("verdana-11px-rounded"));
    m_cachedText.setAlign(Fw::AlignLeft);
}

void AnimatedText::drawText(const Point& dest, const Rect& visibleRect)
{
    const float t = static_cast<float>(m_animationTimer.elapsedMillis());
    const Size& size = m_cachedText.getTextSize();

    int x = dest.x - size.width() / 2 + 24;
    if(g_game.getFeature(Qzc::SlantedRisingText))
        x = static_cast<int>(x - (8 * t * t / 1000000 + 4 * t / 1000));
    x += m_offset.x;
    const int y = static_cast<int>(dest.y + 8 - kRisePixelsPerSecond * t / 1000) + m_offset.y;

    const Rect rect(x, y, size.width(), size.height());
    if(!visibleRect.contains(rect))
        return;

    Color color = m_color;
    if(t > kFadeStartMillis)
        color.setAlpha(1.0f - (t - kFadeStartMillis) / kFadeMillis);
    g_painter->setColor(color);
    m_cachedText.draw(rect);
}

void AnimatedText::setColor(int color)
{
    if(color < 1 || color > 215) {
        m_color = Color::black;
        return;
    }
    m_color = Color(color / 36 * 51, color / 6 % 6 * 51, color % 6 * 51);
}

void AnimatedText::setText(const std::string& text)
{
    m_cachedText.setText(text.substr(0, kMaxTextBytes));
}

void AnimatedText::onAppear()
{
    m_animationTimer.restart();
    cancelRemoval();
    // The map holds the text while it rises; the removal does not, so that a text the map let
    // go of is released at once. The destructor cancels it.
    m_removalEvent = g_dispatcher.scheduleEvent(
        [this] {
            m_removalEvent = nullptr;
            g_map.removeThing(static_self_cast<AnimatedText>());
        },
        kLifetimeMillis);
}

void AnimatedText::cancelRemoval()
{
    if(m_removalEvent) {
        m_removalEvent->cancel();
        m_removalEvent = nullptr;
    }
}
