// Starting programs and opening web addresses. Every argument reaches the program as it is,
// so no argument can change what runs.
#include <framework/platform/platform.h>

#include <framework/core/logger.h>
#include <framework/platform/platformrules.h>
#include <framework/platform/platformstart.h>
#include <framework/stdext/format.h>

bool Platform::spawnProcess(std::string process, const std::vector<std::string>& args)
{
    return platformstart::startProgram(process, args);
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
