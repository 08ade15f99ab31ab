#pragma once

#include <framework/core/framehooks.h>
#include <tests/support/calllog.h>

// A frame mode that writes each hook it sees into the shared call log; it consumes nothing and
// owns frames only when the test says so.
class LoggingFrameHooks : public FrameHooks
{
public:
    void onFocusChange(bool focused) override
    {
        CallLog::record(std::string("arena.onFocusChange ") + (focused ? "1" : "0"));
    }
    bool onInputEvent(const InputEvent&) override
    {
        CallLog::record("arena.onInputEvent");
        return false;
    }
    bool onWindowClose() override
    {
        CallLog::record("arena.onWindowClose");
        return false;
    }
    bool ownsFrame() override { return m_ownsFrame; }
    void poll() override { CallLog::record("arena.poll"); }
    void render() override { CallLog::record("arena.render"); }

    void setOwnsFrame(bool owns) { m_ownsFrame = owns; }

private:
    bool m_ownsFrame = false;
};
