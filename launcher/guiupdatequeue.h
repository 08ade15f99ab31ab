#pragma once

#include <launcher/guiupdate.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace launcher {

// The bounded queue between the worker and the window thread. Progress never blocks the
// worker: it is dropped when the queue is full. A final update waits for room instead, so
// the window always learns how an operation ended.
class GuiUpdateQueue
{
public:
    static constexpr size_t capacity = 64;

    // False when the update was dropped.
    bool push(const guiUpdate& update);
    // The oldest update, without waiting.
    std::optional<guiUpdate> tryPop();
    // Releases a waiting final update for good; used when the window thread stops draining.
    void close();
    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<guiUpdate> m_updates;
    bool m_closed = false;
};

} // namespace launcher
