#pragma once

#include <launcher/launcherwindow.h>

#include <tests/launcher/recordingwindowbackend.h>
#include <tests/launcher/releaseserverfixture.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace launcher::test {

// A small artwork keeps the backdrop cheap; its pixels do not matter here.
inline Picture tinyArtwork()
{
    return Picture{4, 4, std::vector<uint8_t>(4 * 4 * 3, 90)};
}

// A gate that a server script waits at until the test opens it (or ten seconds pass).
class Gate
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }
    bool reachedWithin(std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, time, [this] { return m_reached; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

// The window on a recording backend over an engine of the fake release server.
class WindowTest : public ReleaseServerTest
{
protected:
    ~WindowTest() override
    {
        if(m_gate)
            m_gate->open();
        if(m_window)
            m_window->finish();
    }

    LauncherWindow& openWindow(WindowPreview preview = {}, Engine* engine = nullptr, const Status& error = std::nullopt)
    {
        m_window = std::make_unique<LauncherWindow>(engine, error, m_backend, std::move(preview), tinyArtwork());
        EXPECT_TRUE(m_window->open());
        return *m_window;
    }
    LauncherWindow& openWithEngine(WindowPreview preview = {}) { return openWindow(std::move(preview), &*m_engine); }

    bool idle()
    {
        return m_backend.pumpUntil([this] { return !m_window->busy(); });
    }

    // The next request for latest.json waits at the gate; the window stays busy until then.
    void holdLatest()
    {
        m_gate = std::make_shared<Gate>();
        const std::string latest = m_latest;
        auto gate = m_gate;
        m_server.script("/updates/latest.json", [gate, latest](int) {
            gate->wait();
            return tools::FakeReleaseServer::Reply(200, latest);
        });
    }

    tools::GeneratedRelease publishLatest(const std::string& version, int64_t sequence,
                                          const std::map<std::string, std::string>& extra = {})
    {
        tools::GeneratedRelease release = publish(version, sequence, extra);
        m_latest = "{\"manifest\":\"" + release.digest + "\",\"generation\":\"7\"}";
        return release;
    }

    const RecordedButton& button(int id) { return m_backend.buttons[id]; }
    // The text painted in the sub-line's box under the title (at scale 1).
    std::string subLine()
    {
        for(const DrawCall& call : m_backend.paint().calls)
            if(call.kind == DrawCall::Kind::Text && call.rect == Rect{80, 303, 820, 329})
                return call.text;
        return std::string();
    }
    nlohmann::json statusReport() const { return nlohmann::json::parse(readFile(m_root / "launcher-status.json")); }
    static std::vector<std::string> keys(const nlohmann::json& object)
    {
        std::vector<std::string> names;
        for(const auto& item : object.items())
            names.push_back(item.key());
        return names;
    }

    RecordingWindowBackend m_backend;
    std::unique_ptr<LauncherWindow> m_window;
    std::shared_ptr<Gate> m_gate;
    std::string m_latest;
};

} // namespace launcher::test
