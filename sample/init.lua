-- The sample work directory: the client runs this script first.
g_logger.info("Sample work directory " .. g_resources.getWorkDir())

g_modules.discoverModules()
g_modules.autoLoadModules(9999)

-- Started with "--quit-after <milliseconds>", the client ends by itself that long after its
-- frame loop starts; otherwise it runs until its window is closed or it is interrupted.
-- The engine holds event callbacks weakly: the quit function stays referenced from g_app.onRun,
-- so a garbage collection cannot take it before it runs.
local quitAfter = string.match(g_app.getStartupOptions(), "%-%-quit%-after%s+(%d+)")
local function quit() g_app.exit() end
function g_app.onRun()
  if quitAfter then
    g_dispatcher.scheduleEvent(quit, tonumber(quitAfter))
  end
end

function g_app.onExit()
  g_logger.info("Sample client exiting")
end
