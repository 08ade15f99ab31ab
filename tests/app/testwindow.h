#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <tests/support/calllog.h>
#include <tests/support/stubwindow.h>
#include <tests/support/glcontext.h>

// A window without a system behind it for the application's tests: its GL context is a
// headless one of the window's size, it notes its calls in the call log and runs one
// queued action in each poll, where the action may fire the callbacks as system messages would.
class TestWindow : public StubWindow
{
public:
    using PollAction = std::function<void(TestWindow&)>;

    TestWindow() { m_size = Size(800, 600); }

    // Runs at each swap, while the frame is still in the back buffer.
    void setOnSwap(std::function<void()> onSwap) { m_onSwap = std::move(onSwap); }
    const test::GlContext* glContext() const { return m_context.get(); }

    void queuePollAction(const PollAction& action) { m_pollActions.push_back(action); }
    void fireResize(const Size& size)
    {
        m_size = size;
        if(m_onResize)
            m_onResize(size);
    }
    void fireInputEvent(const InputEvent& event)
    {
        if(m_onInputEvent)
            m_onInputEvent(event);
    }
    void fireClose()
    {
        if(m_onClose)
            m_onClose();
    }
    void fireFocusChange(bool focused)
    {
        if(m_onFocusChange)
            m_onFocusChange(focused);
    }
    bool hasFocusChangeCallback() const { return static_cast<bool>(m_onFocusChange); }

    void init() override
    {
        CallLog::record("window.init");
        m_context = std::make_unique<test::GlContext>(m_size.width(), m_size.height());
    }
    void terminate() override
    {
        CallLog::record("window.terminate");
        m_context.reset();
    }
    void show() override
    {
        CallLog::record("window.show");
        m_visible = true;
    }
    void hide() override
    {
        CallLog::record("window.hide");
        m_visible = false;
    }
    void poll() override
    {
        CallLog::record("window.poll");
        if(m_pollActions.empty())
            return;
        const PollAction action = m_pollActions.front();
        m_pollActions.pop_front();
        action(*this);
    }
    void swapBuffers() override
    {
        CallLog::record("window.swapBuffers");
        if(m_onSwap)
            m_onSwap();
    }

private:
    std::deque<PollAction> m_pollActions;
    std::function<void()> m_onSwap;
    std::unique_ptr<test::GlContext> m_context;
};
