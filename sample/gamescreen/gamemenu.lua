gameMenu = {}

function gameMenu.show()
  gameMenu.window:show()
  gameMenu.window:raise()
  gameMenu.window:focus()
end

function gameMenu.hide()
  gameMenu.window:hide()
  gameMenu.root:focus()
end

function gameMenu.toggle()
  if gameMenu.window:isVisible() then gameMenu.hide() else gameMenu.show() end
end

function gameMenu.logout()
  gameMenu.hide()
  login.logout(false)
end

function gameMenu.quit()
  gameMenu.hide()
  g_logger.info("game menu: quit")
  login.logout(true)
end

-- Escape opens the menu and closes it again; Ctrl+B and Ctrl+A reach the side panel's buttons.
function gameMenu.onKeyDown(_, keyCode, modifiers)
  if not g_game.isOnline() then
    return false
  end
  if keyCode == KeyEscape and modifiers == KeyboardNoModifier then
    gameMenu.toggle()
    return true
  end
  if modifiers == KeyboardCtrlModifier and keyCode == KeyB then
    backpack.toggle()
    return true
  end
  if modifiers == KeyboardCtrlModifier and keyCode == KeyA then
    gamescreen.joinArena()
    return true
  end
  return false
end

function gameMenu.start(root)
  gameMenu.root = root
  gameMenu.window = g_ui.loadUI("/gamescreen/gamemenu", root)
  gameMenu.window:hide()
  gameMenu.window.onKeyDown = function(_, keyCode)
    if keyCode == KeyEscape then
      gameMenu.hide()
      return true
    end
    return false
  end
  gameMenu.listeners = connectAll({
    [root] = { onKeyDown = gameMenu.onKeyDown },
    [g_game] = { onGameEnd = gameMenu.hideOnEnd },
  })
end

function gameMenu.hideOnEnd()
  gameMenu.window:hide()
end

function gameMenu.stop()
  disconnectAll(gameMenu.listeners)
  gameMenu.listeners = nil
  gameMenu.root = nil
end
