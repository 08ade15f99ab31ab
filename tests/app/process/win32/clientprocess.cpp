// The client started through CreateProcessW with its standard output and error on one pipe,
// which a thread of the test reads into a queue.
#include <tests/app/process/clientprocess.h>
#include <tests/support/win32/closewindows.h>
#include <tests/support/win32/outputpipe.h>

#include <framework/platform/platformrules.h>
#include <framework/stdext/win32/widetext.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>
#include <thread>

#include <windows.h>

struct ClientProcess::Child
{
    HANDLE process = nullptr;
    HANDLE out = nullptr;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable arrived;
    std::string pending;
    bool ended = false;

    void read()
    {
        char buffer[4096];
        DWORD got = 0;
        while(ReadFile(out, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
            std::lock_guard<std::mutex> lock(mutex);
            pending.append(buffer, got);
            arrived.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        arrived.notify_all();
    }
};

namespace {

// This process's environment with the test's values over it, as a block for CreateProcessW.
std::wstring environmentBlock(const std::map<std::string, std::string>& overrides)
{
    std::map<std::wstring, std::wstring> values;
    wchar_t* block = GetEnvironmentStringsW();
    for(const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        const size_t equals = text.find(L'=', 1);
        if(equals != std::wstring::npos)
            values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(block);
    for(const auto& [name, value] : overrides)
        values[stdext::utf8_to_wide(name)] = stdext::utf8_to_wide(value);
    std::wstring result;
    for(const auto& [name, value] : values)
        result += name + L"=" + value + L'\0';
    result += L'\0';
    return result;
}

// The user's profile, where the client keeps its data folder.
std::filesystem::path userProfile()
{
    const char* profile = std::getenv("USERPROFILE");
    return profile ? std::filesystem::path(profile) : std::filesystem::path();
}

// The sizes of the files in the profile's dot folders, which the programs of the user keep.
std::map<std::string, std::uintmax_t> userFileSizes()
{
    std::map<std::string, std::uintmax_t> sizes;
    std::error_code error;
    const std::filesystem::path profile = userProfile();
    for(const auto& top : std::filesystem::directory_iterator(profile, error)) {
        if(!top.is_directory() || top.path().filename().string().rfind('.', 0) != 0)
            continue;
        for(const auto& entry : std::filesystem::recursive_directory_iterator(top.path(), error))
            if(entry.is_regular_file())
                sizes[std::filesystem::relative(entry.path(), profile).generic_string()] = entry.file_size();
    }
    return sizes;
}

} // namespace

ClientProcess::ClientProcess(const Options& options)
    : m_userFilesBefore(userFileSizes()), m_child(std::make_unique<Child>())
{
    std::map<std::string, std::string> overrides(options.env.begin(), options.env.end());
    overrides["HOME"] = m_home.path().string();
    std::wstring environment = environmentBlock(overrides);

    PROCESS_INFORMATION process{};
    HANDLE readEnd = nullptr;
    const bool started = test::startWithOutputPipe(platformrules::toSystemSeparators(clientBinary()), options.args,
                                                   options.workingDir, environment.data(), process, readEnd);
    if(!readEnd)
        std::abort();
    m_child->out = readEnd;
    if(started) {
        CloseHandle(process.hThread);
        m_child->process = process.hProcess;
    } else {
        m_output = "[the client could not be started: error " + std::to_string(GetLastError()) + "]\n";
    }
    m_child->reader = std::thread([child = m_child.get()] { child->read(); });
}

ClientProcess::~ClientProcess()
{
    if(m_child->process) {
        TerminateProcess(m_child->process, 1);
        WaitForSingleObject(m_child->process, INFINITE);
        CloseHandle(m_child->process);
    }
    // The read ends once every writer is gone; a process the client started may still hold the
    // pipe, so the handle is closed under it.
    CancelIoEx(m_child->out, nullptr);
    m_child->reader.join();
    CloseHandle(m_child->out);
}

bool ClientProcess::readMore(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_child->mutex);
    const auto ready = [this] { return !m_child->pending.empty() || m_child->ended; };
    if(timeout.count() < 0)
        m_child->arrived.wait(lock, ready);
    else if(!m_child->arrived.wait_for(lock, timeout, ready))
        return false;
    if(m_child->pending.empty()) {
        m_outputEnded = true;
        return false;
    }
    // The C library ends the client's lines with CR LF; the tests read them as on every system.
    const size_t from = m_output.empty() ? 0 : m_output.size() - 1;
    m_output += m_child->pending;
    m_child->pending.clear();
    for(size_t at = m_output.find("\r\n", from); at != std::string::npos; at = m_output.find("\r\n", at))
        m_output.erase(at, 1);
    return true;
}

// A terminate request is what the system sends a program's windows when it wants it to end:
// a close of each of them.
void ClientProcess::sendSignal(int signal)
{
    if(signal != SIGTERM || !m_child->process)
        return;
    test::closeWindowsOf(GetProcessId(m_child->process));
}

int ClientProcess::finish(std::chrono::seconds bound)
{
    if(!m_child->process)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while(WaitForSingleObject(m_child->process, 0) == WAIT_TIMEOUT) {
        if(std::chrono::steady_clock::now() >= deadline) {
            m_output += "\n[the client did not end within " + std::to_string(bound.count()) + " s and was killed]\n";
            TerminateProcess(m_child->process, 1);
            WaitForSingleObject(m_child->process, INFINITE);
            break;
        }
        if(m_outputEnded || !readMore(std::chrono::milliseconds(50)))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // What it wrote before its end is still in the pipe.
    while(!m_outputEnded && readMore(std::chrono::milliseconds(200))) {}
    DWORD code = 0;
    GetExitCodeProcess(m_child->process, &code);
    CloseHandle(m_child->process);
    m_child->process = nullptr;
    return static_cast<int>(code);
}

std::string ClientProcess::userFile(const std::string& name) const
{
    std::ifstream file(userProfile() / name, std::ios::binary);
    if(const auto before = m_userFilesBefore.find(name); before != m_userFilesBefore.end())
        file.seekg(static_cast<std::streamoff>(before->second));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
