/*
 * Raises the error for member calls on a nil object.
 */
#include <framework/lua/luainterface.h>

namespace luabinder {

void throwNilObject()
{
    throw LuaException("failed to call a member function because the passed object is nil", -1);
}

} // namespace luabinder
