walking = {}

-- The arrows and the keypad walk while held (the session repeats the step while the key stays
-- down alone); with Ctrl they turn the player without a step.
local directionByKey = {
  [KeyArrowUp] = North, [KeyArrowRight] = East, [KeyArrowDown] = South, [KeyArrowLeft] = West,
  [KeyNumpad8] = North, [KeyNumpad6] = East, [KeyNumpad2] = South, [KeyNumpad4] = West,
  [KeyNumpad9] = NorthEast, [KeyNumpad3] = SouthEast, [KeyNumpad1] = SouthWest, [KeyNumpad7] = NorthWest,
}

function walking.onKeyDown(_, keyCode, modifiers)
  local direction = directionByKey[keyCode]
  if not direction or not g_game.isOnline() then
    return false
  end
  if modifiers == KeyboardCtrlModifier then
    if direction <= West then
      g_game.turn(direction)
    end
    return true
  end
  if modifiers == KeyboardNoModifier then
    g_game.walkHeld(direction, keyCode)
    return true
  end
  return false
end

function walking.start(root)
  walking.listeners = connectAll({ [root] = { onKeyDown = walking.onKeyDown } })
end

function walking.stop()
  disconnectAll(walking.listeners)
  walking.listeners = nil
end
