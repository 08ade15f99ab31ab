console = {}

-- Lines shown per tab; older ones scroll away.
local maxLines = 8
-- The speech colours by message mode; other modes are the server's own texts.
local speechColors = {
  [1] = "#efef00", [2] = "#efef00", [3] = "#efef00",
  [4] = "#9fc8ff", [5] = "#9fc8ff",
  [9] = "#fe6500", [22] = "#fe6500", [23] = "#fe6500", [43] = "#fe6500", [44] = "#fe6500",
  [10] = "#5ff7f7", [51] = "#5ff7f7",
}
local channelColor = "#efef00"
local serverTextColor = "#e8e8e8"
local headers = { [1] = " says: ", [2] = " whispers: ", [3] = " yells: ", [4] = " (private): " }
-- The modes spoken at a place on the map, which also show there in a speech bubble.
local bubbleModes = { [1] = true, [2] = true, [3] = true, [9] = true, [43] = true, [44] = true, [51] = true }

local function linesOf(tab)
  return console.panel:getChildById(tab .. "Lines")
end

function console.addLine(tab, text, color)
  local lines = linesOf(tab)
  local last = lines:getLastChild()
  -- The server may echo one said text both to the map and to the channel.
  if last and last:getText() == text and g_clock.millis() - (last.addedAt or 0) < 1000 then
    return
  end
  local line = g_ui.createWidget("ConsoleLine", lines)
  line:setText(text)
  line:setColor(color)
  line.addedAt = g_clock.millis()
  while lines:getChildCount() > maxLines do
    lines:getFirstChild():destroy()
  end
  g_logger.info("console: " .. text)
end

function console.selectTab(tab)
  for _, name in ipairs({ "default", "serverLog" }) do
    console.panel:recursiveGetChildById(name .. "Tab"):setOn(name == tab)
    linesOf(name):setVisible(name == tab)
  end
end

local function showBubble(name, mode, text, position)
  local bubble = StaticText.create()
  bubble:addMessage(name, mode, text)
  g_map.addThing(bubble, position, -1)
end

function console.onTalk(name, level, mode, text, channelId, position)
  if bubbleModes[mode] and position and position.x ~= 65535 then
    showBubble(name, mode, text, position)
  end
  local header = headers[mode]
  if header then
    console.addLine("default", name .. header .. text, speechColors[mode])
  elseif mode == 5 then
    console.addLine("default", "-> " .. name .. ": " .. text, speechColors[mode])
  elseif channelId == 0 or mode == 7 or mode == 8 then
    console.addLine("default", name .. ": " .. text, speechColors[mode] or channelColor)
  else
    console.addLine("serverLog", name .. ": " .. text, speechColors[mode] or serverTextColor)
  end
end

-- The server's welcome (mode 16) and its arena notes (18) are for the player to read in the
-- Default tab; its other texts go to the Server Log.
local defaultTabModes = { [16] = true, [18] = true }

function console.onTextMessage(mode, text)
  console.addLine(defaultTabModes[mode] and "default" or "serverLog", text, speechColors[mode] or serverTextColor)
end

-- "*name* text" sends a private message; anything else is said. An empty line sends nothing.
function console.send()
  local edit = console.panel:getChildById("chatEdit")
  local text = edit:getText():match("^%s*(.-)%s*$")
  edit:clearText()
  if text == "" or not g_game.isOnline() then
    return
  end
  local receiver, message = text:match("^%*([^*]+)%*%s*(.+)$")
  if receiver then
    g_game.talkPrivate(5, receiver, message)
    console.addLine("default", "-> " .. receiver .. ": " .. message, speechColors[5])
  else
    g_game.talk(text)
  end
end

local function focusChain(widget)
  local chain = {}
  while widget do
    table.insert(chain, 1, widget)
    widget = widget:getParent()
  end
  for _, each in ipairs(chain) do each:focus() end
end

function console.onGameStart()
  for _, tab in ipairs({ "default", "serverLog" }) do linesOf(tab):destroyChildren() end
  console.selectTab("default")
  focusChain(console.panel:getChildById("chatEdit"))
end

function console.start()
  local area = gamescreen.getRoot() and gamescreen.getRoot():getChildById("consoleArea")
  if not area then
    return
  end
  console.panel = g_ui.loadUI("/console/console", area)
  console.panel:getChildById("chatEdit").onKeyDown = function(_, keyCode, modifiers)
    if keyCode == KeyEnter and modifiers == KeyboardNoModifier then
      console.send()
      return true
    end
    return false
  end
  console.selectTab("default")
  console.listeners = connectAll({
    [g_game] = { onTalk = console.onTalk, onTextMessage = console.onTextMessage, onGameStart = console.onGameStart },
  })
end

function console.stop()
  disconnectAll(console.listeners)
  console.listeners = nil
  console.panel = nil
end
