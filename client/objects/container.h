#pragma once

#include <framework/lua/luaobject.h>

class Container;
using ContainerPtr = stdext::shared_object_ptr<Container>;

/// The client's copy of one container the server opened for the player.
class Container : public LuaObject
{
public:
    explicit Container(int id) : m_id(id) {}

    int getId() const { return m_id; }

private:
    int m_id;
};
