backpack = {}

-- The backpack is what the player carries in the back slot.
local backSlot = 3

local function slots()
  return backpack.window:getChildById("slots")
end

function backpack.refresh(container)
  slots():destroyChildren()
  for slot = 0, container:getCapacity() - 1 do
    local widget = g_ui.createWidget("ContainerSlot", slots())
    local item = container:getItem(slot)
    if item then
      widget:setItem(item)
    end
  end
  local rows = math.max(1, math.ceil(container:getCapacity() / 4))
  backpack.window:setHeight(38 + rows * 38)
end

function backpack.onOpen(container, previous)
  backpack.container = container
  -- Item names come in lower case; the window's title starts with a capital.
  local name = container:getName()
  backpack.window:getChildById("title"):setText(name:sub(1, 1):upper() .. name:sub(2))
  backpack.refresh(container)
  backpack.window:show()
  backpack.window:raise()
  local names = {}
  for _, item in ipairs(container:getItems()) do
    table.insert(names, tostring(item:getId()) .. " x" .. item:getCount())
  end
  g_logger.info("backpack: opened " .. container:getName() .. " with " .. #names .. " items: " .. table.concat(names, ", "))
end

function backpack.onClose(container)
  if container == backpack.container then
    backpack.container = nil
    backpack.window:hide()
  end
end

function backpack.onChange(container)
  if container == backpack.container then
    backpack.refresh(container)
  end
end

-- From the button and the hotkey: opens the backpack, or closes the window when it is open.
function backpack.toggle()
  if not g_game.isOnline() then
    return
  end
  if backpack.container then
    g_game.close(backpack.container)
    return
  end
  local player = g_game.getLocalPlayer()
  local item = player and player:getInventoryItem(backSlot)
  if not item then
    g_logger.info("backpack: nothing in the back slot")
    return
  end
  g_game.open(item, nil)
end

function backpack.start()
  local root = gamescreen.getRoot()
  if not root then
    return
  end
  backpack.window = g_ui.loadUI("/backpack/backpack", root:recursiveGetChildById("buttons"))
  backpack.listeners = connectAll({
    [Container] = {
      onOpen = backpack.onOpen,
      onClose = backpack.onClose,
      onAddItem = backpack.onChange,
      onRemoveItem = backpack.onChange,
      onUpdateItem = backpack.onChange,
    },
  })
end

function backpack.stop()
  disconnectAll(backpack.listeners)
  backpack.listeners = nil
  backpack.window = nil
  backpack.container = nil
end
