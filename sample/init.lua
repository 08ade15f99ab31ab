-- The sample work directory: the client runs this script first.
g_logger.info("Sample work directory " .. g_resources.getWorkDir())

g_modules.discoverModules()
g_modules.autoLoadModules(9999)

-- Started with "--quit-after <milliseconds>", the client ends by itself that long after its
-- frame loop starts; otherwise it runs until its window is closed or it is interrupted.
local quitAfter = string.match(g_app.getStartupOptions(), "%-%-quit%-after%s+(%d+)")
function g_app.onRun()
  if quitAfter then
    g_dispatcher.scheduleEvent(function() g_app.exit() end, tonumber(quitAfter))
  end
end

function g_app.onExit()
  g_logger.info("Sample client exiting")
end
