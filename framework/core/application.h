#pragma once

#include <atomic>
#include <string>
#include <vector>

// The base of the client's application object: its identity and startup options, the start and
// stop of the services every application needs (signals, crash handling, the async worker,
// configuration, the virtual file system, Lua and the engine's Lua registration), the poll of
// the network and the event dispatcher, and requests to quit, which the scripts may refuse.
class Application
{
public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void init(std::vector<std::string>& args);
    virtual void deinit();
    virtual void terminate();
    virtual void run() = 0;
    virtual void poll();
    // Tells the scripts (g_app.onExit), then marks the application as stopping.
    virtual void exit();
    // Asks the scripts (g_app.onClose); exits unless one of them refuses.
    virtual void close();

    void registerLuaFunctions();

    // The name and version are also the crash report's facts, so setting them updates those.
    void setName(const std::string& name);
    void setCompactName(const std::string& compactName) { m_compactName = compactName; }
    void setVersion(const std::string& version);

    std::string getName() const { return m_name; }
    std::string getCompactName() const { return m_compactName; }
    std::string getVersion() const { return m_version; }
    std::string getStartupOptions() const { return m_startupOptions; }
    bool isRunning() const { return m_running; }
    bool isStopping() const { return m_stopping; }
    bool isTerminated() const { return m_terminated; }

    std::string getOs() const { return "windows"; }
    std::string getBuildCompiler() const;
    std::string getBuildDate() const;
    std::string getBuildRevision() const;
    std::string getBuildCommit() const;
    std::string getBuildType() const;
    std::string getBuildArch() const;

protected:
    // Called by SIGINT and SIGTERM: only notes the request; the next poll posts the close to
    // the dispatcher on the main thread.
    static void handleExitSignal(int signal);

    std::string m_name = "application";
    std::string m_compactName = "app";
    std::string m_version = "none";
    std::string m_startupOptions;
    bool m_running = false;
    // Read by the signal handler, hence atomic.
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_terminated = false;

private:
    void installServiceHooks();
    void updateCrashReportFacts() const;
    void postRequestedClose();

    static std::atomic<Application*> s_signalTarget;
    static std::atomic<bool> s_closePosted;
    static std::atomic<bool> s_closeRequested;
};
