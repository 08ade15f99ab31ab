/*
 * Hands updates from one thread to another in arrival order, under a single mutex. Only push waits
 * for room, and only with a Done update; tryPop and close wake it.
 */
#include <launcher/guiupdatequeue.h>

namespace launcher {

bool GuiUpdateQueue::push(const guiUpdate& update)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if(update.Done)
        m_room.wait(lock, [this] { return m_closed || m_updates.size() < capacity; });
    // After close() even a final update is dropped; updates queued earlier can still be popped.
    if(m_closed || m_updates.size() >= capacity)
        return false;
    m_updates.push_back(update);
    return true;
}

std::optional<guiUpdate> GuiUpdateQueue::tryPop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if(m_updates.empty())
        return std::nullopt;
    guiUpdate update = std::move(m_updates.front());
    m_updates.pop_front();
    m_room.notify_all();
    return update;
}

void GuiUpdateQueue::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_room.notify_all();
}

size_t GuiUpdateQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_updates.size();
}

} // namespace launcher
