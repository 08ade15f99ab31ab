-- The sample work directory: the client runs this script first.

-- The log goes to standard output and to a file in the user's data folder.
if g_resources.setupUserWriteDir(".zorvanex") then
  g_logger.setLogFile(g_resources.getWriteDir() .. "/zorvanex.log")
end
g_logger.info("Sample work directory " .. g_resources.getWorkDir())

-- The game screen wants 1024 x 768; a smaller display gets what it has.
local width = math.min(1024, g_window.getDisplayWidth())
local height = math.min(768, g_window.getDisplayHeight())
g_window.setTitle("Zorvanex")
g_window.setMinimumSize({ width = 800, height = 600 })
g_window.resize({ width = width, height = height })
-- A resize keeps the top-left corner of the window's first, smaller size: centre it again.
g_window.move({ x = math.floor((g_window.getDisplayWidth() - width) / 2),
                y = math.floor((g_window.getDisplayHeight() - height) / 2) })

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
