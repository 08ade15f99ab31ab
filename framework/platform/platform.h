#pragma once

#include <functional>
#include <string>
#include <vector>

#include <framework/stdext/types.h>

// The few operating-system services that scripts and the engine core need outside the virtual
// file system: process identity, starting and stopping processes, opening a web address,
// machine facts, the command line and file operations on operating-system paths. Texts are
// UTF-8; file names are operating-system paths. Failures show only in the results (false, 0 or
// the empty text); nothing here throws.
class Platform
{
public:
    // Hands a checked web address to the desktop's opener.
    using UrlOpener = std::function<void(const std::string& url)>;

    int getProcessId();
    // Whether a top-level window of that window class is on the display.
    bool isProcessRunning(const std::string& name);
    // Ends the process that owns the first top-level window of that window class.
    bool killProcess(const std::string& name);
    // Opens a web address in the user's browser: "http://" and "https://" texts as they are,
    // texts without a scheme with "http://" in front; every other scheme is refused and logged.
    void openUrl(std::string url);
    // Starts a program with exactly these arguments, without a shell; true when it started.
    bool spawnProcess(std::string process, const std::vector<std::string>& args);

    std::string getCPUName();
    double getTotalSystemMemory();
    // Always the empty text: it feeds the machine-bound key, which must not change when the
    // system is upgraded.
    std::string getOSName();
    // The temporary folder, ending with "/".
    std::string getTempPath();

    // True for an existing path that is not a directory.
    bool fileExists(std::string file);
    bool removeFile(std::string file);
    // Copies, replacing an existing target.
    bool copyFile(std::string from, std::string to);
    // The last modification time in 100-nanosecond intervals since 1601-01-01 UTC; 0 when the
    // file cannot be queried.
    int64 getFileModificationTime(std::string file);

    // The native location the logger appends to messages logged with the caller's name. The
    // level and depth are accepted for the callers' sake and not used.
    std::string traceback(const std::string& where, int level = 1, int maxDepth = 32);
    // Replaces the list with the process's own arguments (program first); leaves it unchanged
    // when they cannot be read.
    void readCommandLine(std::vector<std::string>& args);
    // The current directory with "/" appended; the empty text when it cannot be read.
    std::string getCurrentDir();

    // Replaces the desktop's opener (tests record instead); an empty one restores it.
    void setUrlOpener(const UrlOpener& opener);

private:
    UrlOpener m_urlOpener;
};

extern Platform g_platform;
