/*
 * Stands in for the window system in tests: it records the drawing and window calls, and lets a
 * test deliver events by hand. The window logic registers its WindowEvents through createWindow(),
 * after which pump(), paint() and drawButton() call back into it. Posts are counted under a mutex
 * and picked up by pump(), which runs the window's queue on the calling thread. The other records
 * are plain fields without a lock, so they belong to the thread that pumps.
 */
#pragma once

#include <launcher/windowbackend.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace launcher::test {

// One drawing call of a paint.
struct DrawCall
{
    enum class Kind { Picture, Fill, Outline, Text } kind;
    Rect rect;
    Color color;
    std::string text;
    FontHandle font = 0;
    TextAlign align = TextAlign::Left;
    TextLines lines = TextLines::Single;
};

class RecordingCanvas final : public Canvas
{
public:
    void picture(const Picture& backdrop) override
    {
        // Only the size of the backdrop is kept, as a rectangle at the origin; its pixels are not
        // recorded.
        calls.push_back({DrawCall::Kind::Picture, Rect{0, 0, backdrop.width, backdrop.height}, {}, {}});
    }
    void fill(const Rect& rect, Color color) override { calls.push_back({DrawCall::Kind::Fill, rect, color, {}}); }
    void outline(const Rect& rect, Color color) override
    {
        calls.push_back({DrawCall::Kind::Outline, rect, color, {}});
    }
    void text(const Rect& rect, const std::string& text, Color color, FontHandle font, TextAlign align,
              TextLines lines) override
    {
        calls.push_back({DrawCall::Kind::Text, rect, color, text, font, align, lines});
    }

    // The first text call with that text; fails the test when there is none.
    const DrawCall* findText(const std::string& text) const
    {
        // The pointer leads into calls, so a further drawing call or the end of the canvas makes
        // it invalid. Keep the canvas that paint() returns in a variable before searching it.
        for(const DrawCall& call : calls)
            if(call.kind == DrawCall::Kind::Text && call.text == text)
                return &call;
        return nullptr;
    }

    // In drawing order, so a later call covers an earlier one where they overlap.
    std::vector<DrawCall> calls;
};

struct RecordedButton
{
    std::string text;
    bool enabled = true;
    bool hidden = false;
    Rect rect;
};

struct RecordedFont
{
    std::string face;
    int height = 0;
    int weight = 0;
};

// Records what the window logic asks of the system; tests play the message loop with pump().
class RecordingWindowBackend final : public WindowBackend
{
public:
    // Keeps a pointer to events, which must outlive the use of this backend. A refused creation
    // returns before that, so pump() and the drawing helpers must not be called after it.
    Status createWindow(const std::string& title, int width, int height, WindowEvents& events) override
    {
        if(failCreate)
            return fail("window creation refused");
        this->title = title;
        windowRect = Rect{0, 0, width, height};
        m_events = &events;
        return std::nullopt;
    }
    Status createButton(int id, const std::string& text) override
    {
        // The map sorts by id, so the order of creation needs a list of its own.
        buttonOrder.push_back(id);
        buttons[id].text = text;
        return std::nullopt;
    }
    int windowDpi() override { return dpi; }
    Rect workArea() override { return area; }
    void setWindowPos(const Rect& rect) override { windowRect = rect; }
    void moveButton(int id, const Rect& rect) override { buttons[id].rect = rect; }
    void setText(int id, const std::string& text) override { buttons[id].text = text; }
    void enable(int id, bool enabled) override { buttons[id].enabled = enabled; }
    void hide(int id) override { buttons[id].hidden = true; }
    void show() override { shown = true; }
    void invalidate(int id) override { ++invalidated[id]; }
    FontHandle createFont(const std::string& face, int height, int weight) override
    {
        // The counter is raised first, so handles start at 1 and the 0 that DrawCall has as its
        // default never names a created font.
        fonts[++m_lastFont] = RecordedFont{face, height, weight};
        return m_lastFont;
    }
    // The entry in fonts stays, so a test can compare the fonts made with those deleted.
    void deleteFont(FontHandle font) override { deletedFonts.insert(font); }
    void minimize() override { minimized = true; }
    void destroy() override { destroyed = true; }
    void openURL(const std::string& address) override { opened.push_back(address); }
    void messageBox(const std::string& text) override { messages.push_back(text); }
    void post() override
    {
        // Takes the lock because a post may come from a worker thread while the test waits in
        // pump().
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_posts;
        m_posted.notify_all();
    }
    void run() override
    {
        // The 30 seconds bound a single wait, not the loop, which ends only after destroy().
        while(!destroyed)
            pump(std::chrono::seconds(30));
    }

    int posts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts;
    }
    // Waits for a post (or the time), then lets the window apply its queue.
    void pump(std::chrono::milliseconds timeout)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Comparing counts keeps a post that came before the wait began. Several posts become
            // one delivery: with 3 posts and 0 seen, posted() runs once and m_seen becomes 3.
            m_posted.wait_for(lock, timeout, [this] { return m_posts > m_seen; });
            m_seen = m_posts;
        }
        // Called after the lock is released, since the window may call post() from here and the
        // mutex is not recursive. It also runs when the wait timed out.
        m_events->posted();
    }
    // Pumps until done() holds; false when it did not within the time.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while(!done()) {
            if(std::chrono::steady_clock::now() >= deadline)
                return false;
            // Short waits let done() be asked again even when its condition changes without a
            // post.
            pump(std::chrono::milliseconds(50));
        }
        return true;
    }
    RecordingCanvas paint()
    {
        RecordingCanvas canvas;
        m_events->paint(canvas);
        return canvas;
    }
    RecordingCanvas drawButton(int id, const ButtonState& state)
    {
        RecordingCanvas canvas;
        const Rect& rect = buttons[id].rect;
        // A button draws in its own coordinates, so only the size of its last rectangle is passed
        // on, moved to the origin.
        m_events->drawButton(id, state, Rect{0, 0, rect.width(), rect.height()}, canvas);
        return canvas;
    }
    WindowEvents& events() { return *m_events; }

    // Settings.
    int dpi = 96;
    Rect area{0, 0, 1920, 1040};
    // Has an effect only when set before createWindow().
    bool failCreate = false;

    // Records.
    std::string title;
    Rect windowRect;
    std::vector<int> buttonOrder;
    std::map<int, RecordedButton> buttons;
    std::map<int, int> invalidated;
    std::map<FontHandle, RecordedFont> fonts;
    std::set<FontHandle> deletedFonts;
    std::vector<std::string> opened;
    std::vector<std::string> messages;
    bool shown = false;
    bool minimized = false;
    bool destroyed = false;

private:
    WindowEvents* m_events = nullptr;
    FontHandle m_lastFont = 0;
    // Guards m_posts and m_seen.
    std::mutex m_mutex;
    std::condition_variable m_posted;
    int m_posts = 0;
    int m_seen = 0;
};

} // namespace launcher::test
