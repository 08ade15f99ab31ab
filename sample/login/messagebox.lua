messageBox = {}

-- One message at a time: a new one replaces the one shown. OK, Enter and Escape close it and
-- then run the caller's function.
function messageBox.show(title, text, onClose)
  messageBox.close()
  local window = g_ui.displayUI("/login/messagebox")
  if not window then
    return
  end
  messageBox.window = window
  messageBox.onClose = onClose
  window:getChildById("title"):setText(title)
  window:getChildById("message"):setText(text)
  window:getChildById("okButton").onClick = messageBox.dismiss
  window.onKeyDown = function(_, keyCode)
    if keyCode == KeyEnter or keyCode == KeyEscape then
      messageBox.dismiss()
      return true
    end
    return false
  end
  window:focus()
  g_logger.info("message: " .. title .. ": " .. text)
end

function messageBox.close()
  if messageBox.window then
    messageBox.window:destroy()
    messageBox.window = nil
  end
end

function messageBox.dismiss()
  local onClose = messageBox.onClose
  messageBox.onClose = nil
  messageBox.close()
  if onClose then onClose() end
end

function messageBox.isShown()
  return messageBox.window ~= nil
end
