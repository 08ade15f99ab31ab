statsPanel = {}

local function setBar(bar, value, maximum)
  local fill = bar:getChildById("fill")
  local inner = bar:getWidth() - 2
  local width = 0
  if maximum > 0 then
    width = math.floor(inner * math.max(0, math.min(value, maximum)) / maximum)
  end
  fill:setWidth(width)
  fill:setVisible(width > 0)
  bar:getChildById("value"):setText(value .. " / " .. maximum)
end

function statsPanel.onHealthChange(player, health, maxHealth)
  setBar(statsPanel.panel:getChildById("healthBar"), health, maxHealth)
end

function statsPanel.onManaChange(player, mana, maxMana)
  setBar(statsPanel.panel:getChildById("manaBar"), mana, maxMana)
end

-- Any progress shows at least this much of the ring, so that a level just begun reads as
-- begun; the label gives the exact share.
local leastShownPercent = 4

function statsPanel.onLevelChange(player, level, percent)
  statsPanel.panel:getChildById("levelLabel"):setText("Level " .. level .. "  (" .. percent .. "%)")
  statsPanel.panel:recursiveGetChildById("levelNumber"):setText(level)
  local shown = percent > 0 and math.max(percent, leastShownPercent) or 0
  statsPanel.panel:recursiveGetChildById("levelProgress"):setPercent(shown)
end

function statsPanel.refresh()
  local player = g_game.getLocalPlayer()
  if not player then
    return
  end
  statsPanel.panel:getChildById("nameLabel"):setText(player:getName())
  statsPanel.onHealthChange(player, player:getHealth(), player:getMaxHealth())
  statsPanel.onManaChange(player, player:getMana(), player:getMaxMana())
  statsPanel.onLevelChange(player, player:getLevel(), player:getLevelPercent())
end

function statsPanel.start(panel)
  statsPanel.panel = panel
  statsPanel.listeners = connectAll({
    [LocalPlayer] = {
      onHealthChange = statsPanel.onHealthChange,
      onManaChange = statsPanel.onManaChange,
      onLevelChange = statsPanel.onLevelChange,
    },
    [g_game] = { onGameStart = statsPanel.refresh },
  })
end

function statsPanel.stop()
  disconnectAll(statsPanel.listeners)
  statsPanel.listeners = nil
  statsPanel.panel = nil
end
