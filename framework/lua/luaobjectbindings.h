#pragma once

class LuaInterface;

/// Registers the root class LuaObject and the three functions every object has.
void registerLuaObjectClass(LuaInterface* lua);
