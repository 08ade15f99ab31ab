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

void noteOwnFailureReport(const std::string& line)
{
    ++pendingReports()[line];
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

} // namespace heldluafunction_detail
