/*
 * Runs a child process to its end and collects what it printed and its exit code. The pipe is set
 * up and the child started in one function, and the other drains the pipe, then waits, then closes
 * the handles.
 */
#include <tests/support/runprogram.h>
#include <tests/support/win32/outputpipe.h>

#include <framework/platform/platformrules.h>
#include <framework/stdext/win32/widetext.h>

#include <windows.h>

namespace test {

const int kFatalExitCode = -1;

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir)
{
    PROCESS_INFORMATION process{};
    HANDLE readEnd = nullptr;
    const bool started = startWithOutputPipe(program, args, workingDir, nullptr, process, readEnd);
    // Without a read end no pipe was made, so nothing is left to close.
    if(!readEnd)
        return {};
    ProgramResult result;
    if(started) {
        char buffer[4096];
        DWORD got = 0;
        // Reading must come before waiting: a child that fills the pipe blocks on its write and
        // would never exit. The loop ends once the last write end is closed.
        while(ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            result.output.append(buffer, got);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if(GetExitCodeProcess(process.hProcess, &code))
            result.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return result;
}

std::string selfPath()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return stdext::wide_to_utf8(path, length);
}

bool startWithOutputPipe(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir, wchar_t* environment, PROCESS_INFORMATION& process,
                         HANDLE& output)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    output = nullptr;
    if(!CreatePipe(&output, &writeEnd, &inheritable, 0))
        return false;
    // The child needs only the write end, so the read end is kept out of inheritance.
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
    // CreateProcessW may modify this buffer, so it has to be a writable string.
    std::wstring commandLine = stdext::utf8_to_wide(platformrules::windowsCommandLine({program}).substr(1) +
                                                    platformrules::windowsCommandLine(args));
    const std::wstring dir = stdext::utf8_to_wide(workingDir);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                        environment ? CREATE_UNICODE_ENVIRONMENT : 0, environment,
                                        dir.empty() ? nullptr : dir.c_str(), &startup, &process);
    // The parent's copy must be closed here; while it stays open, the reader never sees the end of
    // the pipe.
    CloseHandle(writeEnd);
    return started;
}

} // namespace test
