mapview = {}

-- The world that make_sample_world writes into the work directory's "world" folder, and the
-- place both widgets look at.
local worldDir = "/world/"
local center = { x = 272, y = 272, z = 7 }

local function loadWorld()
  g_game.setClientVersion(860)
  if not g_things.loadDat(worldDir .. "things") or not g_sprites.loadSpr(worldDir .. "things") then
    return false
  end
  g_things.loadQzb(worldDir .. "items.qzb")
  if not g_things.isQzbLoaded() then
    return false
  end
  g_map.loadQzbm(worldDir .. "world.qzbm")
  return true
end

function mapview.start()
  if not g_resources.fileExists(worldDir .. "world.qzbm") then
    g_logger.info("mapview: no generated world in " .. worldDir .. " (make_sample_world writes one)")
    return
  end
  if not loadWorld() then
    g_logger.error("mapview: the generated world did not load")
    return
  end
  mapview.panel = g_ui.displayUI("/mapview/mapview")
  if not mapview.panel then
    return
  end
  mapview.panel:getChildById("map"):setCameraPosition(center)
  mapview.panel:getChildById("minimap"):setCameraPosition(center)
  g_logger.info("mapview: world shown")
end
