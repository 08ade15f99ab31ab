-- Several modules listen to one event field (g_game.onGameStart, a class's onOpen, ...):
-- connect chains their handlers on the field and disconnect takes one out again. The chain is
-- a plain function held by the field itself, so the engine's weak hold never loses it.
local chains = setmetatable({}, { __mode = "k" })

local function chainOf(object, name)
  local byName = chains[object]
  if not byName then
    byName = {}
    chains[object] = byName
  end
  local chain = byName[name]
  if not chain then
    chain = {}
    byName[name] = chain
    object[name] = function(...)
      -- The first handler that answers true takes the event (input events); the rest answer
      -- nothing and all of them run.
      local result
      for _, handler in ipairs(chain) do
        local answer = handler(...)
        if answer == true then return true end
        if answer ~= nil then result = answer end
      end
      return result
    end
  end
  return chain
end

function connect(object, events)
  for name, handler in pairs(events) do
    table.insert(chainOf(object, name), handler)
  end
end

function disconnect(object, events)
  for name, handler in pairs(events) do
    local chain = chainOf(object, name)
    for i = #chain, 1, -1 do
      if chain[i] == handler then table.remove(chain, i) end
    end
  end
end

-- A module's handlers by the object they listen on ({ [g_game] = { onGameStart = f } }):
-- connectAll connects them and gives the table back for the module to keep, and disconnectAll
-- takes out what that table connected, so a module names its handlers once.
function connectAll(listeners)
  for object, events in pairs(listeners) do connect(object, events) end
  return listeners
end

function disconnectAll(listeners)
  for object, events in pairs(listeners or {}) do disconnect(object, events) end
end
