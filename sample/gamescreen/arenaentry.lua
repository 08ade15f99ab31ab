-- The arena's script side: the arena client calls these while it plays a match over the game
-- screen. The side panel's Arena button asks the server for a place in the queue.
ArenaUi = { matchView = false }

function ArenaUi.setArena(on)
  local root = gamescreen.getRoot()
  if not root then
    return
  end
  -- During a match the arena draws the whole window and then the interface over it: the game
  -- screen steps aside and comes back, with the keys, afterwards (not after a logout).
  local shown = not on and g_game.isOnline()
  root:setVisible(shown)
  -- The root's backdrop would cover the arena's picture, which is drawn below the interface.
  g_ui.getRootWidget():setBackgroundColor(on and "#00000000" or WindowBackdrop)
  if shown then
    root:focus()
  end
  -- The arena restores its presentation after a match and again at a logout or exit.
  if ArenaUi.matchView ~= on then
    ArenaUi.matchView = on
    g_logger.info("arena: " .. (on and "match view" or "game view"))
  end
end

function ArenaUi.restorePresentation()
  ArenaUi.setArena(false)
end

function ArenaUi.showError(text)
  messageBox.show("Arena", text)
end
