-- The engine's key codes and keyboard modifiers that the sample's modules use.
KeyEscape = 1
KeyTab = 2
KeyEnter = 5
KeyArrowUp = 14
KeyArrowDown = 15
KeyArrowLeft = 16
KeyArrowRight = 17
KeyA = 65
KeyB = 66
KeyNumpad1 = 142
KeyNumpad2 = 143
KeyNumpad3 = 144
KeyNumpad4 = 145
KeyNumpad6 = 147
KeyNumpad7 = 148
KeyNumpad8 = 149
KeyNumpad9 = 150

KeyboardNoModifier = 0
KeyboardCtrlModifier = 1
KeyboardAltModifier = 2
KeyboardShiftModifier = 4

MouseLeftButton = 1
MouseRightButton = 2
MouseWheelUp = 1
MouseWheelDown = 2

-- Directions as the game numbers them.
North, East, South, West = 0, 1, 2, 3
NorthEast, SouthEast, SouthWest, NorthWest = 4, 5, 6, 7
