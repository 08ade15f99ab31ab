fonts = {}

-- make_sample_fonts renders the fonts into this folder (scripts/run.sh runs it); each font
-- description names its glyph sheet beside it, and the antialiased one says it is the default.
function fonts.load()
  local count = 0
  for _, file in ipairs(g_resources.listDirectoryFiles("/fonts")) do
    if g_resources.isFileType(file, "qzfont") and g_fonts.importFont("/fonts/" .. file) then
      count = count + 1
    end
  end
  if count == 0 then
    g_logger.warning("fonts: none in /fonts (make_sample_fonts writes them)")
  end
end
