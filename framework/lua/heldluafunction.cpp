#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>

#include <map>

namespace heldluafunction_detail {

namespace {

// Failure reports of the on-log callback that are on their way to it through the logger.
std::map<std::string, int>& pendingReports()
{
    static std::map<std::string, int> reports;
    return reports;
}

} // namespace

// Noted as the callback will receive it, cut like every logged line.
void noteOwnFailureReport(const std::string& line)
{
    ++pendingReports()[Logger::fitLine(line)];
}

bool takeOwnFailureReport(const std::string& line)
{
    auto& reports = pendingReports();
    const auto it = reports.find(line);
    if(it == reports.end())
        return false;
    if(--it->second == 0)
        reports.erase(it);
    return true;
}

size_t pendingOwnFailureReports()
{
    size_t count = 0;
    for(const auto& [line, times] : pendingReports())
        count += static_cast<size_t>(times);
    return count;
}

} // namespace heldluafunction_detail
