showcase = {}

-- The window is made from the module's style sheet and placed under the root widget; its
-- close button ends the client.
function showcase.start()
  showcase.window = g_ui.displayUI("/showcase/showcase")
  if showcase.window then
    g_logger.info("showcase: window shown")
  end
end
