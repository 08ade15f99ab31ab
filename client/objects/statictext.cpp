/*
 * Keeps a bubble's lines in order of arrival, each with its own expiry time, and composes them
 * into one wrapped text under a header chosen by mode. At most one timer is pending, for the
 * oldest line: when it fires, that line goes, the rest is composed again and the next timer is
 * set. After the last line, the bubble has the dispatcher take it off the map.
 */
#include <client/objects/statictext.h>

#include <algorithm>
#include <utility>

#include <client/map/map.h>
#include <framework/core/clock.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>
#include <framework/stdext/format.h>

namespace {

constexpr size_t kMaxLines = 11;
constexpr stdext::ticks_t kMinLineMillis = 3000;
constexpr stdext::ticks_t kMillisPerByte = 60;
constexpr int kWrapWidth = 275;
// Some 45 wrapped rows, more than a game view shows: a bubble is laid out again whenever its
// place on the screen moves, so a line beyond it is cut.
constexpr size_t kMaxLineBytes = 2048;

bool isYelled(int mode)
{
    return mode == 3 || mode == 23 || mode == 43;
}

stdext::ticks_t lifetimeOf(const std::string& text, int mode)
{
    // A line of 20 bytes would get 1200 ms and is raised to 3000; one of 100 bytes gets 6000, or
    // 12000 when yelled.
    const stdext::ticks_t lifetime = std::max<stdext::ticks_t>(kMinLineMillis, kMillisPerByte * text.size());
    return isYelled(mode) ? lifetime * 2 : lifetime;
}

} // namespace

StaticText::StaticText()
{
    m_cachedText.setFont(g_fonts.getFont("verdana-11px-rounded"));
    m_cachedText.setAlign(Fw::AlignCenter);
}

void StaticText::drawText(const Point& dest, const Rect& parentRect)
{
    const Size& size = m_cachedText.getTextSize();
    // Centred 20 pixels right of dest, with its lower edge 5 below it: a 60 x 14 text at (100,
    // 100) starts at (90, 91).
    Rect rect(dest.x - size.width() / 2 + 20, dest.y - size.height() + 5, size.width(), size.height());

    if((size.width() != 0 || size.height() != 0) && !parentRect.isNull()) {
        // The right and bottom edges first, so that the left and top win for a text larger
        // than its parent.
        if(rect.right() > parentRect.right())
            rect.translate(Point(parentRect.right() - rect.right(), 0));
        if(rect.bottom() > parentRect.bottom())
            rect.translate(Point(0, parentRect.bottom() - rect.bottom()));
        if(rect.left() < parentRect.left())
            rect.translate(Point(parentRect.left() - rect.left(), 0));
        if(rect.top() < parentRect.top())
            rect.translate(Point(0, parentRect.top() - rect.top()));
    }

    g_painter->setColor(m_color);
    m_cachedText.draw(rect);
}

bool StaticText::addMessage(const std::string& name, Qzc::MessageMode mode, const std::string& text)
{
    if(!m_messages.empty() && (name != m_name || mode != m_mode))
        return false;
    // An empty bubble takes the speaker and mode of its first line.
    if(m_messages.empty()) {
        m_name = name;
        m_mode = mode;
    }
    // The pending timer belongs to the oldest line. It goes with that line, or it would fire early
    // for the next one; the check below then sets a new timer.
    if(m_messages.size() >= kMaxLines) {
        m_messages.pop_front();
        cancelExpiry();
    }
    std::string line = text.substr(0, kMaxLineBytes);
    const stdext::ticks_t expiry = g_clock.millis() + lifetimeOf(line, mode);
    m_messages.push_back({std::move(line), expiry});
    compose();
    if(!m_updateEvent)
        scheduleUpdate();
    return true;
}

// Changes the cached text alone and adds no line, so the next compose replaces it.
void StaticText::setText(const std::string& text)
{
    m_cachedText.setText(text.substr(0, kMaxLineBytes));
}

void StaticText::setFont(const std::string& fontName)
{
    m_cachedText.setFont(g_fonts.getFont(fontName));
}

std::string StaticText::getFirstMessage() const
{
    return m_messages.empty() ? std::string() : m_messages.front().text;
}

void StaticText::cancelExpiry()
{
    if(m_updateEvent) {
        m_updateEvent->cancel();
        m_updateEvent = nullptr;
    }
}

void StaticText::update()
{
    if(m_messages.empty())
        return;
    m_messages.pop_front();
    if(!m_messages.empty()) {
        compose();
        scheduleUpdate();
        return;
    }
    // The removal runs as an event of its own, and the captured pointer keeps the bubble alive
    // until then.
    g_dispatcher.addEvent([self = static_self_cast<StaticText>()] { g_map.removeThing(self); });
}

void StaticText::scheduleUpdate()
{
    // A long line in front holds back shorter ones behind it; their expiry may then have passed,
    // which gives a delay of 0.
    const stdext::ticks_t delay = std::max<stdext::ticks_t>(0, m_messages.front().expiry - g_clock.millis());
    m_updateEvent = g_dispatcher.scheduleEvent(
        [self = static_self_cast<StaticText>()] {
            // Cleared before update, which may store the next event here; after the last line it
            // stays null, so that addMessage schedules again.
            self->m_updateEvent = nullptr;
            self->update();
        },
        static_cast<int32_t>(delay));
}

void StaticText::compose()
{
    std::string text;
    // Some modes have no header and show the lines alone. An unlisted mode also keeps the colour
    // already set.
    switch(static_cast<int>(m_mode)) {
    case 1:
        text = m_name + " says:\n";
        m_color = Color(239, 239, 0);
        break;
    case 2:
        text = m_name + " whispers:\n";
        m_color = Color(239, 239, 0);
        break;
    case 3:
        text = m_name + " yells:\n";
        m_color = Color(239, 239, 0);
        break;
    case 9:
    case 22:
    case 23:
    case 43:
    case 44: m_color = Color(254, 101, 0); break;
    case 10:
    case 51:
        text = m_name + " says:\n";
        m_color = Color(95, 247, 247);
        break;
    default: g_logger.warning(stdext::format("Unknown speak type: %d", static_cast<int>(m_mode))); break;
    }
    for(size_t i = 0; i < m_messages.size(); ++i) {
        if(i > 0)
            text += "\n";
        text += m_messages[i].text;
    }
    m_cachedText.setText(text);
    m_cachedText.wrapText(kWrapWidth);
}
