// Machine facts and the command line from the proc file system.
#include <framework/platform/platform.h>

#include <framework/platform/platformrules.h>

#include <sys/sysinfo.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The whole content of a file of the proc file system (whose sizes read as 0), or nothing.
bool readProcFile(const char* path, std::string& content)
{
    std::ifstream file(path, std::ios::binary);
    if(!file)
        return false;
    content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

std::string Platform::getCPUName()
{
    std::string cpuInfo;
    if(!readProcFile("/proc/cpuinfo", cpuInfo))
        return {};
    return platformrules::cpuNameFromCpuInfo(cpuInfo);
}

double Platform::getTotalSystemMemory()
{
    struct sysinfo info = {};
    if(sysinfo(&info) != 0)
        return 0;
    return static_cast<double>(info.totalram) * static_cast<double>(info.mem_unit);
}

std::string Platform::getTempPath()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = dir && *dir ? dir : "/tmp";
    if(path.back() != '/')
        path += '/';
    return path;
}

void Platform::readCommandLine(std::vector<std::string>& args)
{
    std::string cmdline;
    if(!readProcFile("/proc/self/cmdline", cmdline) || cmdline.empty())
        return;
    // Each argument ends with a zero byte.
    std::vector<std::string> parsed;
    size_t start = 0;
    while(start < cmdline.size()) {
        size_t end = cmdline.find('\0', start);
        if(end == std::string::npos)
            end = cmdline.size();
        parsed.push_back(cmdline.substr(start, end - start));
        start = end + 1;
    }
    args = std::move(parsed);
}
