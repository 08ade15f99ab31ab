// What the client process tests need on every system; starting and reading the child is the
// system's (posix/, win32/).
#include <tests/app/process/clientprocess.h>
#include <tests/app/process/clienttest.h>

#include <thread>

std::string clientBinary()
{
    return ZX_CLIENT_BINARY;
}

// Each complete line is looked at once: m_scanned moves past it, matching or not, and keeps its
// place between calls, so waits must follow the order of the output. With "a\nb" read, m_scanned
// stops at 2 and "b" waits for its newline.
bool ClientProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for(;;) {
        size_t lineEnd;
        while((lineEnd = m_output.find('\n', m_scanned)) != std::string::npos) {
            const std::string line = m_output.substr(m_scanned, lineEnd - m_scanned);
            m_scanned = lineEnd + 1;
            if(line.find(text) != std::string::npos)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is worked out anew for each read, so steady output cannot stretch the
        // wait. A negative value must not reach readMore, which would then wait without end.
        if(left.count() <= 0 || !readMore(left))
            return false;
    }
}

std::uintptr_t waitForWindow(UserInjector& injector, const std::string& title)
{
    std::uintptr_t window = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while(!(window = injector.findWindow(title)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return window;
}

void closeBox(const std::string& title, const std::string& key)
{
    UserInjector injector;
    // A failed assertion leaves only this function; the calling test runs on.
    ASSERT_TRUE(injector.isOpen()) << "no display";
    const std::uintptr_t box = waitForWindow(injector, title);
    ASSERT_NE(box, 0u) << "no box titled " << title << " was shown";
    injector.focus(box);
    injector.tap(key);
}
