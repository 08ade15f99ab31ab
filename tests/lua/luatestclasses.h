#pragma once

#include <string>

#include <framework/lua/luainterface.h>
#include <framework/lua/luaobject.h>

// Script-visible classes for the tests, in the global namespace so that their Lua names are
// plain identifiers.
class LuaTestWidget : public LuaObject
{
public:
    int getX() const { return m_x; }
    void setX(int x) { m_x = x; }
    virtual std::string kind() const { return "widget"; }
    std::string join(int a, int b, const std::string& c) const
    {
        return std::to_string(a) + "," + std::to_string(b) + "," + c;
    }
    // Reads its own arguments: pushes them back doubled.
    int doubleAll(LuaInterface* lua)
    {
        const int n = lua->stackSize();
        for(int i = 1; i <= n; ++i)
            lua->pushNumber(lua->toNumber(i) * 2);
        return n;
    }

    static inline int s_destroyed = 0;
    ~LuaTestWidget() override { ++s_destroyed; }

private:
    int m_x = 0;
};

class LuaTestButton : public LuaTestWidget
{
public:
    std::string kind() const override { return "button"; }
};

// An unrelated script-visible class.
class LuaTestOther : public LuaObject
{};

using LuaTestWidgetPtr = stdext::shared_object_ptr<LuaTestWidget>;
using LuaTestButtonPtr = stdext::shared_object_ptr<LuaTestButton>;
using LuaTestOtherPtr = stdext::shared_object_ptr<LuaTestOther>;
