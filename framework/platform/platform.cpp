// Process identity, the current directory and what needs no system call. Machine facts and the
// command line are the system's (posix/, win32/); files, process starts and the window-class
// probe have their own sources.
#include <framework/platform/platform.h>

#include <framework/core/oscalls.h>

Platform g_platform;

int Platform::getProcessId()
{
    return oscalls::processId();
}

std::string Platform::getOSName()
{
    return {};
}

std::string Platform::traceback(const std::string& where, int, int)
{
    return "\nat:\n\t[C++]: " + where;
}

std::string Platform::getCurrentDir()
{
    return oscalls::currentDir();
}

void Platform::setUrlOpener(const UrlOpener& opener)
{
    m_urlOpener = opener;
}
