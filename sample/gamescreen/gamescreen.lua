gamescreen = {}

function gamescreen.getRoot()
  return gamescreen.root
end

function gamescreen.getMap()
  return gamescreen.root:getChildById("gameMapPanel")
end

function gamescreen.getMinimap()
  return gamescreen.root:recursiveGetChildById("minimap")
end

-- The minimap stays on the player.
function gamescreen.onPlayerPositionChange(creature, newPos)
  if creature == g_game.getLocalPlayer() and newPos then
    gamescreen.getMinimap():setCameraPosition(newPos)
  end
end

function gamescreen.onGameStart()
  local player = g_game.getLocalPlayer()
  gamescreen.getMap():followCreature(player)
  gamescreen.getMinimap():setCameraPosition(player:getPosition())
  gamescreen.root:show()
  gamescreen.root:lower()
  gamescreen.root:focus()
  g_logger.info("game screen: shown for " .. player:getName())
end

function gamescreen.onGameEnd()
  gamescreen.root:hide()
end

-- The arena answers from the server: its queue, ready check, match and result draw over the
-- game screen, which steps back while a match runs (arenaentry.lua).
function gamescreen.joinArena()
  if g_game.isOnline() then
    -- The sample's server takes this word as the wish to queue.
    g_game.talk("!arena")
    g_logger.info("game screen: asked to join the arena")
  end
end

-- The map and the minimap zoom on the wheel, each within its own limits.
local function zoomOnWheel(widget, _, direction)
  if direction == MouseWheelUp then
    widget:zoomIn()
  elseif direction == MouseWheelDown then
    widget:zoomOut()
  end
  return true
end

-- A left click on the map walks there along a found path.
local function walkToClick(widget, mousePos)
  local player = g_game.getLocalPlayer()
  local position = widget:getPosition(mousePos)
  if not player or not position or not g_game.isOnline() then
    return false
  end
  if position.z ~= player:getPosition().z then
    return false
  end
  player:autoWalk(position)
  return true
end

local function setupMap(map)
  map:setDrawNames(true)
  map:setDrawHealthBars(true)
  map:setDrawManaBar(true)
  map:setMinimumAmbientLight(0.35)
  map:setMaxZoomIn(5)
  map:setMaxZoomOut(15)
  map.onMouseWheel = zoomOnWheel
  map.onClick = walkToClick
end

function gamescreen.start()
  gamescreen.root = g_ui.displayUI("/gamescreen/gamescreen")
  if not gamescreen.root then
    return
  end
  setupMap(gamescreen.getMap())
  gamescreen.getMinimap().onMouseWheel = zoomOnWheel
  connect(g_game, { onGameStart = gamescreen.onGameStart, onGameEnd = gamescreen.onGameEnd })
  connect(Creature, { onPositionChange = gamescreen.onPlayerPositionChange })
  statsPanel.start(gamescreen.root:getChildById("sidePanel"))
  walking.start(gamescreen.root)
  gameMenu.start(gamescreen.root)
end

function gamescreen.stop()
  disconnect(g_game, { onGameStart = gamescreen.onGameStart, onGameEnd = gamescreen.onGameEnd })
  disconnect(Creature, { onPositionChange = gamescreen.onPlayerPositionChange })
  gameMenu.stop()
  walking.stop()
  statsPanel.stop()
  if gamescreen.root then
    gamescreen.root:destroy()
    gamescreen.root = nil
  end
end
