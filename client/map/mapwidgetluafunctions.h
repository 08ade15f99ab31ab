#pragma once

// The Lua classes of the map's widgets, in the client's order: UIItem, UISprite, UICreature,
// UIMap, UIMinimap, UIProgressRect and last UIMapAnchorLayout.
void registerMapWidgetLuaFunctions();
