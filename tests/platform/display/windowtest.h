#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <framework/platform/win32window.h>
#include <tests/support/userinjector.h>

namespace test {

struct Seen
{
    Fw::InputEventType type;
    int key; // key code, button or wheel direction
    std::string text;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{" << seen.type << ", " << seen.key << ", \"" << seen.text << "\"}";
}

// The client window on the system's own services, shown and pumped as the frame loop pumps it,
// with the user at the desktop played by the injector.
class WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(injector.isOpen()) << "no display";
        window.init();
        window.setOnInputEvent([this](const InputEvent& event) {
            int key = event.keyCode;
            if(event.type == Fw::MousePress || event.type == Fw::MouseRelease)
                key = event.mouseButton;
            else if(event.type == Fw::MouseWheel)
                key = event.wheelDirection;
            events.push_back({event.type, key, event.keyText});
            last = event;
        });
        window.setOnClose([this] { ++closes; });
        window.show();
        ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }));
    }

    void TearDown() override { window.terminate(); }

    // Polls the window as the frame loop does until the condition holds, for a few seconds at most.
    template<typename Condition>
    bool pumpUntil(Condition done)
    {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while(std::chrono::steady_clock::now() < deadline) {
            window.poll();
            if(done())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Polls until the events seen include the expected count, then hands them over.
    std::vector<Seen> take(size_t count)
    {
        pumpUntil([&] { return events.size() >= count; });
        window.poll();
        std::vector<Seen> taken;
        taken.swap(events);
        return taken;
    }

    void focus()
    {
        injector.focus(window.windowHandle());
        ASSERT_TRUE(pumpUntil([&] { return window.hasFocus(); }));
        events.clear();
    }

    WIN32Window window;
    UserInjector injector;
    std::vector<Seen> events;
    InputEvent last;
    int closes = 0;
};

} // namespace test
