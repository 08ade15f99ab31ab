/*
 * Maps cursor names to ids obtained from the window and keeps a stack of those ids, so that the
 * pointer shows the latest push that has not been popped. A name has to be added, singly or from a
 * QZML file, before it can be pushed, and each successful push needs a pop to bring the earlier
 * pointer back.
 */
#include <framework/platform/mouse.h>

#include <algorithm>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/platform/win32window.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/stdext/format.h>
#include <framework/stdext/string.h>


PlatformWindow& Mouse::window()
{
    return m_window ? *m_window : g_window;
}

void Mouse::loadCursors(std::string file)
{
    try {
        file = g_resources.guessFilePath(file, "qzml");
        const QZMLDocumentPtr doc = QZMLDocument::parse(file);
        const QZMLNodePtr cursors = doc->at("Cursors");
        // An stdext exception from one entry ends the loading; cursors added before it stay
        // usable.
        for(const QZMLNodePtr& cursor : cursors->children()) {
            const Point hotSpot = cursor->valueAt<Point>("hot-spot");
            const std::string image = stdext::resolve_path(cursor->valueAt<std::string>("image"), cursor->source());
            addCursor(cursor->tag(), image, hotSpot);
        }
    } catch(const stdext::exception& e) {
        g_logger.error(stdext::format("unable to load cursors file: %s", e.what()));
    }
}

void Mouse::addCursor(const std::string& name, const std::string& file, const Point& hotSpot)
{
    const int id = window().loadMouseCursor(file, hotSpot);
    if(id < 0) {
        g_logger.error(stdext::format("unable to load cursor %s", name));
        return;
    }
    // Adding a name again replaces its id here, while pushes already on the stack keep the old
    // one.
    m_cursors[name] = id;
}

bool Mouse::pushCursor(const std::string& name)
{
    const auto it = m_cursors.find(name);
    if(it == m_cursors.end())
        return false;
    window().setMouseCursor(it->second);
    m_cursorStack.push_back(it->second);
    return true;
}

void Mouse::popCursor(const std::string& name)
{
    if(m_cursorStack.empty())
        return;

    const auto it = name.empty() ? m_cursors.end() : m_cursors.find(name);
    if(it != m_cursors.end()) {
        // The most recent push of that cursor goes; a cursor that was not pushed changes nothing.
        const auto pushed = std::find(m_cursorStack.rbegin(), m_cursorStack.rend(), it->second);
        if(pushed == m_cursorStack.rend())
            return;
        // The base() of a reverse iterator lies one element further on, hence the step. With ids
        // 4, 7, 4, 9 on the stack, popping 4 leaves 4, 7, 9, and 9 stays shown.
        m_cursorStack.erase(std::next(pushed).base());
    } else {
        m_cursorStack.pop_back();
    }

    if(m_cursorStack.empty())
        window().restoreMouseCursor();
    else
        window().setMouseCursor(m_cursorStack.back());
}

bool Mouse::isPressed(Fw::MouseButton button)
{
    return window().isMouseButtonPressed(button);
}
