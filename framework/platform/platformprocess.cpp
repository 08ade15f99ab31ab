// Starting programs and opening web addresses. Programs start from an argument vector, never
// through a shell, so no argument can change what runs.
#include <framework/platform/platform.h>

#include <framework/core/logger.h>
#include <framework/platform/platformrules.h>
#include <framework/platform/platformstart.h>
#include <framework/stdext/format.h>

bool Platform::spawnProcess(std::string process, const std::vector<std::string>& args)
{
    // Scripts name programs the Windows way, which appends ".exe"; programs of this system
    // usually have no such ending, so the name as given is the second choice.
    const std::string withExe = platformrules::withExeSuffix(process);
    if(platformstart::startProgram(withExe, args))
        return true;
    return withExe != process && platformstart::startProgram(process, args);
}

void Platform::openUrl(std::string url)
{
    const std::optional<std::string> address = platformrules::webAddressToOpen(url);
    if(!address) {
        g_logger.warning(stdext::format("refused to open '%s': only web addresses can be opened", url));
        return;
    }
    if(m_urlOpener)
        m_urlOpener(*address);
    else
        platformstart::openWebAddress(*address);
}
