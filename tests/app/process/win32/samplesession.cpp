// The sample's game server is the Linux build's program, started through Wine's start of Unix
// programs by tests/app/process/win32/linuxsampleserver.sh; its log is a file, read as it grows.
// ZX_LINUX_BUILD_DIR names the Linux build that holds the programs.
#include <tests/app/process/samplesession.h>

#include <framework/platform/platformrules.h>
#include <framework/stdext/win32/widetext.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <windows.h>

using namespace std::chrono_literals;

namespace {

// A Unix path as Windows programs under Wine see it: on the drive that maps the root.
std::filesystem::path fromUnix(const std::string& path)
{
    return std::filesystem::path("Z:" + path).make_preferred();
}

// The Unix path of a file of this process, or empty outside Wine.
std::string toUnix(const std::filesystem::path& path)
{
    using Convert = char* (*)(const wchar_t*);
    // Through void (*)() so that the cast from FARPROC is one the compiler takes as meant.
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = convert ? convert(std::filesystem::absolute(path).wstring().c_str()) : nullptr;
    if(!unix)
        return {};
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// The Unix process id of this program: Wine opens /proc/self as the process that asks.
std::string unixProcessId()
{
    std::ifstream stat(fromUnix("/proc/self/stat"));
    std::string pid;
    stat >> pid;
    return pid;
}

std::string read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value after "<name> " on a line of the text; empty when there is none.
std::string valueOf(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    for(std::string line; std::getline(lines, line);)
        if(line.rfind(name + " ", 0) == 0)
            return line.substr(name.size() + 1);
    return {};
}

} // namespace

struct SampleSession::Server
{
    std::filesystem::path session;
    bool started = false;
    // The log read so far: whole lines are handed on, the first two (port and key) are the
    // session's own.
    size_t readTo = 0;
    size_t linesRead = 0;
    mutable std::mutex mutex;
    std::vector<std::string> faults;
    bool over = false;

    std::vector<std::string> poll()
    {
        const std::string log = read(session / "server.log");
        std::vector<std::string> lines;
        std::lock_guard<std::mutex> lock(mutex);
        size_t end;
        while((end = log.find('\n', readTo)) != std::string::npos) {
            std::string line = log.substr(readTo, end - readTo);
            readTo = end + 1;
            if(++linesRead <= 2)
                continue;
            if(line == "session over")
                over = true;
            else if(line.rfind("fault ", 0) == 0)
                faults.push_back(line.substr(6));
            else
                lines.push_back(std::move(line));
        }
        return lines;
    }

    bool sessionOver() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return over;
    }

    // Waits for the file; false after the bound.
    bool waitFor(const std::string& name, std::chrono::seconds bound) const
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while(!std::filesystem::exists(session / name))
            if(std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::sleep_for(50ms);
        return true;
    }
};

SampleSession::SampleSession(const std::filesystem::path& sampleDir) : m_server(std::make_unique<Server>())
{
    const std::string bin = ZX_LINUX_BUILD_DIR "/bin";
    for(const char* program : {"sample_game_server", "make_sample_world", "make_sample_fonts"})
        if(!std::filesystem::exists(fromUnix(bin + "/" + program))) {
            m_unavailable = std::string("the played sample runs against the Linux build's ") + program +
                            ", which is not in " + bin + " (build the Linux half first, or set the CMake " +
                            "variable ZX_LINUX_BUILD_DIR to a Linux build)";
            return;
        }
    m_server->session = sampleDir.parent_path() / "session";
    std::filesystem::create_directories(m_server->session);
    const std::string sample = toUnix(sampleDir);
    const std::string session = toUnix(m_server->session);
    const std::string pid = unixProcessId();
    if(sample.empty() || session.empty() || pid.empty()) {
        m_unavailable = "the Linux sample game server is started through Wine, and this is not Wine";
        return;
    }

    std::wstring commandLine = stdext::utf8_to_wide(
        platformrules::windowsCommandLine({"Z:\\bin\\sh", ZX_SOURCE_DIR "/tests/app/process/win32/linuxsampleserver.sh",
                                           bin, ZX_SOURCE_DIR, sample, session, pid})
            .substr(1));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if(!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        m_failure = "the Linux side could not be started: error " + std::to_string(GetLastError());
        return;
    }
    // Wine gives no handles for a Unix program; should it one day, they are not needed.
    if(process.hThread)
        CloseHandle(process.hThread);
    if(process.hProcess)
        CloseHandle(process.hProcess);
    m_server->started = true;

    const auto deadline = std::chrono::steady_clock::now() + 120s;
    std::string log;
    while((log = read(m_server->session / "server.log")).find("\nrsa ") == std::string::npos || log.back() != '\n') {
        if(std::filesystem::exists(m_server->session / "failed")) {
            m_failure = read(m_server->session / "failed");
            return;
        }
        if(std::chrono::steady_clock::now() > deadline) {
            m_failure = "the sample game server did not start within 120 s: " + log;
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    m_port = static_cast<uint16_t>(std::stoi(valueOf(log, "port")));
    m_rsa = valueOf(log, "rsa");
    Server& server = *m_server;
    m_pump =
        std::make_unique<ServerPump>([&server] { return server.poll(); }, [&server] { return server.sessionOver(); });
}

SampleSession::~SampleSession()
{
    m_pump.reset();
    if(!m_server->started)
        return;
    std::ofstream(m_server->session / "stop").put('\n');
    m_server->waitFor("stopped", 30s);
}

std::vector<std::string> SampleSession::faults() const
{
    std::lock_guard<std::mutex> lock(m_server->mutex);
    return m_server->faults;
}
