mapview = {}

-- The world that make_sample_world writes into the work directory's "world" folder, and the
-- place both widgets look at.
local worldDir = "/world/"
local center = { x = 272, y = 272, z = 7 }

-- Started with "--game-port <port> --game-rsa <modulus>" (scripts/run.sh does), the module logs
-- in to the sample's game server on this machine and the arrow keys walk; otherwise it shows
-- the map file.
local options = g_app.getStartupOptions()
local gamePort = tonumber(string.match(options, "%-%-game%-port%s+(%d+)"))
local gameRsa = string.match(options, "%-%-game%-rsa%s+(%d+)")

-- The arrow keys' codes and the directions they walk (north, south, west, east).
local arrowDirections = { [14] = 0, [15] = 2, [16] = 3, [17] = 1 }

local function loadAppearances()
  g_game.setClientVersion(860)
  if not g_things.loadDat(worldDir .. "things") or not g_sprites.loadSpr(worldDir .. "things") then
    return false
  end
  g_things.loadQzb(worldDir .. "items.qzb")
  return g_things.isQzbLoaded()
end

local function login()
  g_game.setProtocolVersion(860)
  -- The server speaks version 860 with no feature but the pending game step.
  for feature = 0, 100 do g_game.disableFeature(feature) end
  g_game.enableFeature(35)
  g_crypt.rsaSetPublicKey(gameRsa, "65537")
  function g_game.onGameStart()
    local player = g_game.getLocalPlayer()
    mapview.panel:getChildById("map"):followCreature(player)
    mapview.panel:getChildById("minimap"):setCameraPosition(player:getPosition())
    g_logger.info("mapview: logged in")
  end
  function g_game.onGameEnd()
    g_logger.info("mapview: logged out")
  end
  g_ui.getRootWidget().onKeyDown = function(widget, keyCode)
    local direction = arrowDirections[keyCode]
    if direction and g_game.isOnline() then
      g_game.walk(direction)
      return true
    end
    return false
  end
  -- Without account names (feature 2) the account goes out as a number.
  g_game.loginWorld("1", "sample", "Sample", "127.0.0.1", gamePort, "Hero", "", "")
end

function mapview.start()
  if not g_resources.fileExists(worldDir .. "world.qzbm") then
    g_logger.info("mapview: no generated world in " .. worldDir .. " (make_sample_world writes one)")
    return
  end
  if not loadAppearances() then
    g_logger.error("mapview: the generated world did not load")
    return
  end
  mapview.panel = g_ui.displayUI("/mapview/mapview")
  if not mapview.panel then
    return
  end
  if gamePort and gameRsa then
    login()
    return
  end
  g_map.loadQzbm(worldDir .. "world.qzbm")
  mapview.panel:getChildById("map"):setCameraPosition(center)
  mapview.panel:getChildById("minimap"):setCameraPosition(center)
  g_logger.info("mapview: world shown")
end

-- A session still open when the client stops is ended here: the connection goes with it.
function mapview.stop()
  if g_game.isOnline() then
    g_game.forceLogout()
  end
end
