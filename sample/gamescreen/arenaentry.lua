-- The arena's script side: the arena client calls these while it plays a match over the game
-- screen. The side panel's Arena button asks the server for a place in the queue.
ArenaUi = {}

function ArenaUi.setArena(on)
  local root = gamescreen.getRoot()
  if not root then
    return
  end
  root:getChildById("sidePanel"):setVisible(not on)
  root:getChildById("consoleArea"):setVisible(not on)
  root:getChildById("keyHint"):setVisible(not on)
  g_logger.info("arena: " .. (on and "match view" or "game view"))
end

function ArenaUi.restorePresentation()
  ArenaUi.setArena(false)
end

function ArenaUi.showError(text)
  messageBox.show("Arena", text)
end
