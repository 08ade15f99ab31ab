login = {}

-- The generated world that make_sample_world writes into the work directory.
local worldDir = "/world/"
-- Started with "--game-port <port> --game-rsa <modulus>", or with ZX_GAME_PORT and ZX_GAME_RSA in
-- its environment (scripts/run.sh sets them), the client can log in to the sample's game server
-- on this machine.
local options = g_app.getStartupOptions()
local gamePort = tonumber(string.match(options, "%-%-game%-port%s+(%d+)") or os.getenv("ZX_GAME_PORT") or "")
local gameRsa = string.match(options, "%-%-game%-rsa%s+(%d+)") or string.match(os.getenv("ZX_GAME_RSA") or "", "^%d+$")

local function loadAppearances()
  g_game.setClientVersion(860)
  if not g_things.loadDat(worldDir .. "things") or not g_sprites.loadSpr(worldDir .. "things") then
    return false
  end
  g_things.loadQzb(worldDir .. "items.qzb")
  return g_things.isQzbLoaded()
end

local function field(id)
  return login.window:getChildById(id)
end

function login.show()
  if login.window then
    login.window:show()
    login.window:raise()
    login.window:focus()
    field("passwordEdit"):focus()
  end
end

function login.hide()
  if login.window then
    login.window:hide()
  end
end

function login.submit()
  if messageBox.isShown() or g_game.isOnline() or g_game.isLogging() then
    return
  end
  if not login.appearancesLoaded then
    messageBox.show("Login", "The generated world is missing: make_sample_world writes it into the work directory's world folder.", login.show)
    return
  end
  if not gamePort or not gameRsa then
    messageBox.show("Login", "No game server given: scripts/run.sh starts the sample's server and the client together.", login.show)
    return
  end
  login.hide()
  g_crypt.rsaSetPublicKey(gameRsa, "65537")
  -- Without account names (feature 2) the account goes out as a number.
  g_game.loginWorld(field("accountEdit"):getText(), field("passwordEdit"):getText(), "Sample", "127.0.0.1",
                    gamePort, field("characterEdit"):getText(), "", "")
  g_logger.info("login: logging in as " .. field("characterEdit"):getText())
end

function login.onLoginError(message)
  messageBox.show("Login failed", message, login.show)
end

function login.onLoginWait(message, seconds)
  messageBox.show("Please wait", message .. "\nTry again in " .. seconds .. " seconds.", login.show)
end

function login.onConnectionError(message, code)
  messageBox.show("Connection error", message .. " (" .. code .. ")", login.show)
end

function login.onGameStart()
  login.hide()
  g_logger.info("login: logged in")
end

function login.onGameEnd()
  g_logger.info("login: logged out")
  if login.quitting then
    g_app.exit()
  else
    login.show()
  end
end

-- Logs out through the session's own logout; the server ends the game and onGameEnd goes on.
-- Called from input handlers, so the session lets the logout through. With quit the client
-- ends once the game has; a server that never answers still lets it go after a while.
function login.logout(quit)
  login.quitting = quit
  if not g_game.isOnline() then
    if quit then g_app.exit() end
    return
  end
  g_game.safeLogout()
  if quit then
    login.exitEvent = g_dispatcher.scheduleEvent(login.exitAnyway, 5000)
  end
end

-- Closing the window logs out first, as Quit does. A close that is no input (a signal) ends
-- the client at once: the engine closes the session's connection on its way out.
function login.onClose()
  if g_game.isOnline() and g_app.isOnInputEvent() then
    login.logout(true)
    return true
  end
end

function login.exitAnyway()
  g_logger.warning("login: the server did not end the game, leaving anyway")
  g_app.exit()
end

function login.start()
  g_game.setProtocolVersion(860)
  login.appearancesLoaded = g_resources.fileExists(worldDir .. "world.qzbm") and loadAppearances()
  -- The server speaks version 860 with no feature but the pending game step.
  for feature = 0, 100 do g_game.disableFeature(feature) end
  g_game.enableFeature(35)

  login.window = g_ui.displayUI("/login/login")
  if not login.window then
    return
  end
  -- Enter logs in; Escape quits the client.
  login.window.onKeyDown = function(_, keyCode, modifiers)
    if keyCode == KeyEnter then
      login.submit()
      return true
    end
    if keyCode == KeyEscape and modifiers == KeyboardNoModifier then
      g_logger.info("login: quit")
      g_app.exit()
      return true
    end
    return false
  end
  login.listeners = connectAll({
    [g_game] = {
      onLoginError = login.onLoginError,
      onLoginWait = login.onLoginWait,
      onConnectionError = login.onConnectionError,
      onGameStart = login.onGameStart,
      onGameEnd = login.onGameEnd,
    },
    [g_app] = { onClose = login.onClose },
  })
  login.show()
  g_logger.info("login: window shown")
end

function login.stop()
  disconnectAll(login.listeners)
  login.listeners = nil
  messageBox.close()
  if login.window then
    login.window:destroy()
    login.window = nil
  end
end
