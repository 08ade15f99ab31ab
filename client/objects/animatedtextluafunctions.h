#pragma once

// The Lua class AnimatedText: scripts see the texts through Thing's names only.
void registerAnimatedTextLuaFunctions();
