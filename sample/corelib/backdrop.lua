-- The colour of the window where no screen is drawn: the root widget's background. The arena
-- draws the whole window itself during a match, and the root then stays clear.
WindowBackdrop = "#0c0b0a"
