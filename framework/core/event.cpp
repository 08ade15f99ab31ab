#include <framework/core/event.h>

#include <utility>

Event::Event(Callback callback) : m_callback(std::move(callback)) {}

Event::~Event() = default;

void Event::execute()
{
    // The callback leaves the event before it runs, so a callback that cancels or runs its own
    // event never destroys the callable that is running.
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    if(!m_canceled && !m_executed && callback) {
        callback();
        m_executed = true;
    }
}

void Event::cancel()
{
    m_canceled = true;
    m_callback = nullptr;
}
