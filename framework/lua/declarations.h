#pragma once

#include <functional>

#include <framework/stdext/shared_object.h>

class LuaInterface;
class LuaObject;

/// An engine function callable from Lua: reads its arguments from the Lua stack, leaves its
/// results there and returns how many it left.
using LuaCppFunction = std::function<int(LuaInterface*)>;

using LuaObjectPtr = stdext::shared_object_ptr<LuaObject>;
