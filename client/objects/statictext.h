#pragma once

#include <deque>
#include <string>

#include <client/game/gamemodes.h>
#include <client/objects/thing.h>
#include <framework/core/scheduledevent.h>
#include <framework/graphics/cachedtext.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>

class StaticText;
using StaticTextPtr = stdext::shared_object_ptr<StaticText>;

/// A speech bubble: what one speaker said in one message mode at one position, at most 11
/// lines, each expiring on its own. The bubble takes itself off the map when its last line
/// has expired.
class StaticText : public Thing
{
public:
    StaticText();

    void drawText(const Point& dest, const Rect& parentRect);

    /// False, changing nothing, when the bubble already holds lines of another speaker or mode.
    /// A line keeps its first 2048 bytes.
    bool addMessage(const std::string& name, Qzc::MessageMode mode, const std::string& text);

    /// Shows the first 2048 bytes of the text, as one line of a bubble.
    void setText(const std::string& text);
    void setFont(const std::string& fontName);
    void setColor(const Color& color) { m_color = color; }

    const Color& getColor() const { return m_color; }
    const CachedText& getCachedText() const { return m_cachedText; }
    const std::string& getName() const { return m_name; }
    Qzc::MessageMode getMessageMode() const { return m_mode; }
    /// The oldest line still shown; empty when there is none.
    std::string getFirstMessage() const;
    /// For a bubble the map let go of: the pending expiry of its oldest line goes, and with it
    /// the dispatcher's reference. A line added later schedules the expiry again.
    void cancelExpiry();

    bool isStaticText() override { return true; }

private:
    struct Line
    {
        std::string text;
        stdext::ticks_t expiry;
    };

    void update();
    void scheduleUpdate();
    void compose();

    std::deque<Line> m_messages;
    std::string m_name;
    Qzc::MessageMode m_mode = Qzc::MessageMode(0);
    Color m_color;
    CachedText m_cachedText;
    ScheduledEventPtr m_updateEvent;
};
