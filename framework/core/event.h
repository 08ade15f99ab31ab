#pragma once

#include <framework/lua/luaobject.h>

#include <functional>

// The class events derive from: scripts see events.
using EventBase = LuaObject;

// A callback queued on the event dispatcher; runs at most once.
class Event : public EventBase
{
public:
    using Callback = std::function<void()>;

    explicit Event(Callback callback);
    ~Event() override;

    virtual void execute();
    virtual void cancel();

    bool isCanceled() const { return m_canceled; }
    bool isExecuted() const { return m_executed; }

protected:
    Callback m_callback;
    bool m_canceled = false;
    bool m_executed = false;
};

using EventPtr = stdext::shared_object_ptr<Event>;
