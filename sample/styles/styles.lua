styles = {}

-- The fonts the sample ships in its "fonts" folder, then the shared widget styles.
function styles.start()
  if g_resources.directoryExists("/fonts") then
    for _, file in ipairs(g_resources.listDirectoryFiles("/fonts")) do
      if string.match(file, "%.qzfont$") then
        g_fonts.importFont("/fonts/" .. file)
      end
    end
  end
  if g_fonts.fontExists("verdana-11px-rounded") then
    g_fonts.setDefaultFont("verdana-11px-rounded")
  end
  g_ui.importStyle("/styles/styles")
end
