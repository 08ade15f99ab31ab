#pragma once

// Included by luainterface.h after the LuaInterface class; include that header, not this one.

#include <string>

#include <framework/stdext/types.h>

/// A Lua function that the engine calls back later (an event callback, the on-log callback).
/// It names the function by its id in the weak table of g_lua and holds nothing else, so the
/// engine keeps no Lua value alive: a script must hold its own reference to the function.
/// A call never throws a Lua failure; it is logged as "lua function callback failed: %s".
template<typename... Args>
class HeldLuaFunction
{
public:
    explicit HeldLuaFunction(int weakRefId) : m_weakRefId(weakRefId) {}

    void operator()(const Args&... args) const;

    int weakRefId() const { return m_weakRefId; }

private:
    int m_weakRefId;
};

namespace heldluafunction_detail {

// The on-log callback reports its own failures through the logger, which would deliver each
// report to the same failing callback again. These keep count of the reports in flight so that
// the callback skips them.
void noteOwnFailureReport(const std::string& line);
bool takeOwnFailureReport(const std::string& line);
// How many of those reports are still on their way.
size_t pendingOwnFailureReports();

} // namespace heldluafunction_detail
