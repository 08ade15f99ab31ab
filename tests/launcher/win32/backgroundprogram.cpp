/*
 * Runs a child process for the tests, with its output going to files or to NUL, and collects its
 * exit code. One process handle is the shared state, and -1 stands for no process. The constructor
 * stores the handle when the start succeeds, and wait() gives it up, so an exit code can be
 * collected once. The other ways to end or await the child all finish in wait().
 */
#include <tests/launcher/backgroundprogram.h>

#include <launcher/installshortcuts.h>
#include <launcher/platform/win32/internal.h>

#include <tests/support/win32/closewindows.h>

namespace launcher::test {
namespace {

// An inheritable handle on the file for the child's output, or on NUL.
HANDLE outputFile(const std::string& file)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto path = platform::toWide(file.empty() ? "NUL" : file);
    if(!path)
        return INVALID_HANDLE_VALUE;
    // An existing file is emptied first. Sharing for reading and writing lets a test open the file
    // while the child still writes to it.
    return ::CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::string& workingDir, const std::string& outFile,
                                     const std::string& errFile)
{
    // The program is quoted like its arguments because CreateProcessW gets no separate program
    // name and takes the first word of the line as the program.
    std::string line = quoteArgument(program);
    for(const std::string& argument : arguments)
        line += " " + quoteArgument(argument);
    auto wideLine = platform::toWide(line);
    auto folder = platform::toWide(workingDir);
    // Text that cannot be converted leaves the object without a process.
    if(!wideLine || !folder)
        return;
    HANDLE out = outputFile(outFile), err = outputFile(errFile);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The line is passed through data() because CreateProcessW may write to that buffer. Handles
    // must be inherited for the child to use the two output files; the parent's own copies are
    // closed afterwards either way.
    if(::CreateProcessW(nullptr, wideLine->data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder->empty() ? nullptr : folder->c_str(), &startup, &process)) {
        ::CloseHandle(process.hThread);
        m_process = reinterpret_cast<std::intptr_t>(process.hProcess);
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
}

BackgroundProgram::~BackgroundProgram()
{
    kill();
}

int BackgroundProgram::wait()
{
    if(m_process == -1)
        return -1;
    HANDLE process = reinterpret_cast<HANDLE>(m_process);
    // Cleared before the handle is closed, so a second wait() or the destructor's kill() returns
    // early instead of using a closed handle.
    m_process = -1;
    DWORD code = static_cast<DWORD>(-1);
    if(::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(process, &code))
        code = static_cast<DWORD>(-1);
    ::CloseHandle(process);
    return static_cast<int>(code);
}

std::optional<int> BackgroundProgram::waitFor(std::chrono::milliseconds time)
{
    // Only a timeout keeps the handle, so the caller can ask again. Without a process the result
    // is -1 from wait(), not an empty value.
    if(m_process != -1 &&
       ::WaitForSingleObject(reinterpret_cast<HANDLE>(m_process), static_cast<DWORD>(time.count())) == WAIT_TIMEOUT)
        return std::nullopt;
    return wait();
}

int BackgroundProgram::waitClosingWindows()
{
    if(m_process == -1)
        return -1;
    const DWORD pid = ::GetProcessId(reinterpret_cast<HANDLE>(m_process));
    // Windows are closed again every 100 ms, since the child may open another one after the first
    // is gone. The open handle keeps the process ID from being reused meanwhile.
    while(::WaitForSingleObject(reinterpret_cast<HANDLE>(m_process), 100) == WAIT_TIMEOUT)
        ::test::closeWindowsOf(pid);
    return wait();
}

void BackgroundProgram::kill()
{
    if(m_process == -1)
        return;
    // A distinct code, so that wait() reports a killed program as -1.
    ::TerminateProcess(reinterpret_cast<HANDLE>(m_process), static_cast<UINT>(-1));
    // TerminateProcess only starts the ending; wait() blocks until the process is gone and closes
    // the handle.
    wait();
}

} // namespace launcher::test
