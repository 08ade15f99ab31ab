/*
 * Checks how C++ objects behave when scripts use them: class tables, inheritance, fields,
 * accessors, equality and lifetime. Each push of an object makes a new userdata that shares
 * ownership of the same C++ object, so fields are kept with the object and not with the userdata.
 * The fixture binds two test classes by name and adds one native getter; the tests then store
 * objects as globals and inspect them from both sides.
 */
#include "luatestclasses.h"
#include "luatestfixture.h"

#include <lua.hpp>

#include <framework/core/logger.h>
#include <tests/support/runprogram.h>

namespace {

class LuaObjectTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        g_lua.registerClass("LuaTestWidget");
        g_lua.registerClass("LuaTestButton", "LuaTestWidget");
        // getX by hand: the object first.
        g_lua.registerClassMemberFunction("LuaTestWidget", "getX", [](LuaInterface* lua) {
            // The cast gives null when the argument is not a widget, and the getter then answers
            // -1. The foreign userdata test depends on that value.
            const auto widget = stdext::dynamic_pointer_cast<LuaTestWidget>(lua->toObject(1));
            // The argument is fetched before this line, which empties the stack so that only the
            // result is left to return.
            lua->clearStack();
            lua->pushInteger(widget ? widget->getX() : -1);
            return 1;
        });
    }

    // Pushes the object and stores it as a global of that name.
    void setGlobalObject(const std::string& name, const LuaObjectPtr& object)
    {
        g_lua.pushObject(object);
        g_lua.setGlobal(name);
    }
};

} // namespace

TEST_F(LuaObjectTest, RegisterClassCreatesThreeLinkedTables)
{
    EXPECT_EQ(eval("type(LuaTestButton) .. type(LuaTestButton_fieldmethods) .. type(LuaTestButton_mt)"),
              "tabletabletable");
    // Methods and accessors are inherited separately, each through the __index of its own table.
    EXPECT_EQ(eval("getmetatable(LuaTestButton).__index == LuaTestWidget"), "true");
    EXPECT_EQ(eval("getmetatable(LuaTestButton_fieldmethods).__index == LuaTestWidget_fieldmethods"), "true");
    EXPECT_EQ(eval("LuaTestButton_mt.methods == LuaTestButton and LuaTestButton_mt.fieldmethods == "
                   "LuaTestButton_fieldmethods"),
              "true");
    EXPECT_EQ(eval("type(LuaTestButton_mt.__index) .. type(LuaTestButton_mt.__newindex) .. type(LuaTestButton_mt.__eq) "
                   ".. type(LuaTestButton_mt.__gc)"),
              "functionfunctionfunctionfunction");
    // LuaObject is the root of the classes, so it has nothing to inherit from.
    EXPECT_EQ(eval("getmetatable(LuaObject)"), "nil");
    // A class registered before its base has no inherited functions.
    g_lua.registerClass("LuaTestOrphan", "LuaTestNotYet");
    // The link is made once, at registration; here the base table did not exist, so there is
    // nothing to point at.
    EXPECT_EQ(eval("getmetatable(LuaTestOrphan).__index"), "nil");
    g_lua.registerSingletonClass("g_test");
    EXPECT_EQ(eval("type(g_test) .. tostring(getmetatable(g_test))"), "tablenil");
}

TEST_F(LuaObjectTest, FieldsBelongToTheObjectAndHideClassFunctions)
{
    LuaTestWidgetPtr widget(new LuaTestWidget);
    widget->setX(3);
    setGlobalObject("a", widget);
    // A second push of the same widget: a and b are different userdata for one object.
    setGlobalObject("b", widget);
    setGlobalObject("other", LuaTestWidgetPtr(new LuaTestWidget));

    // The numeric key 1 is stored under the string '1'. Setting getX hides the class function for
    // this object only, so other:getX() still works.
    run("a.x = 1 a[1] = 'one' a.getX = 5");
    EXPECT_EQ(eval("b.x"), "1");
    EXPECT_EQ(eval("b['1']"), "one");
    EXPECT_EQ(eval("b.getX"), "5");
    EXPECT_EQ(eval("other.x"), "nil");
    EXPECT_EQ(eval("other:getX()"), "0");
    EXPECT_EQ(eval("b:getFieldsTable().x"), "1");
    // An object on which no field was ever set has no fields table at all.
    EXPECT_EQ(eval("other:getFieldsTable()"), "nil");
    EXPECT_EQ(eval("rawget(LuaTestWidget, 'x')"), "nil");
    run("a.x = nil");
    EXPECT_EQ(eval("b.x"), "nil");
    // A field keeps its value for the object, also without any userdata.
    run("a, b = nil, nil");
    g_lua.collectGarbage();
    // Both earlier userdata are gone, so this new one can find getX = 5 only through the C++
    // object.
    g_lua.pushObject(widget);
    g_lua.getField("getX");
    EXPECT_EQ(g_lua.popInteger(), 5);
    g_lua.pop();
}

TEST_F(LuaObjectTest, ThousandsOfFieldNamesKeepTheirValuesAndAccessors)
{
    // More names than the events keep ready-made lookup keys for: the keys start afresh midway.
    setGlobalObject("w", LuaTestWidgetPtr(new LuaTestWidget));
    run("LuaTestWidget_fieldmethods.get_size = function(self) return 42 end "
        "LuaTestWidget_fieldmethods.set_size = function(self, v) self.stored = v end "
        "for i = 1, 5000 do w['f' .. i] = i end "
        "for i = 1, 5000 do assert(w['f' .. i] == i) end "
        "w.size = 3 w[12] = 'twelve'");
    EXPECT_EQ(eval("w.f1 + w.f5000"), "5001");
    // The getter returns 42 and the setter stored 3, joined as "423". This shows that accessors
    // still win after thousands of other names.
    EXPECT_EQ(eval("w.size .. w.stored"), "423");
    // The key 12 is readable as '12', and size never became a plain field because its setter took
    // the value.
    EXPECT_EQ(eval("w['12'] .. tostring(w:getFieldsTable().size)"), "twelvenil");
}

TEST_F(LuaObjectTest, EqualityCountsAndClassNames)
{
    LuaTestButtonPtr button(new LuaTestButton);
    setGlobalObject("a", button);
    setGlobalObject("b", button);
    setGlobalObject("c", LuaTestButtonPtr(new LuaTestButton));
    EXPECT_EQ(eval("a == b"), "true");
    // Equality comes from the class's __eq, which compares the objects behind the userdata.
    EXPECT_EQ(eval("rawequal(a, b)"), "false");
    EXPECT_EQ(eval("a == c"), "false");
    EXPECT_EQ(button->getUseCount(), 3); // the engine's pointer and the two userdata
    // A lower bound rather than an exact number, as the call itself may hold a further reference.
    EXPECT_EQ(eval("a:getUseCount() > 2"), "true");
    EXPECT_EQ(eval("a:getClassName()"), "LuaTestButton");
    // Counts userdata, not C++ objects: three pushes were made for two buttons.
    EXPECT_EQ(g_lua.getLiveObjectCount(), m_baseObjects + 3);

    // The counter is static and runs on across tests, so only the difference means anything.
    const int destroyed = LuaTestWidget::s_destroyed;
    run("a, b, c = nil, nil, nil");
    g_lua.collectGarbage();
    EXPECT_EQ(LuaTestWidget::s_destroyed, destroyed + 1); // only c's object had no other owner
    EXPECT_EQ(button->getUseCount(), 1);
}

TEST_F(LuaObjectTest, ClassFunctionsAndAccessorsAreInherited)
{
    LuaTestButtonPtr button(new LuaTestButton);
    button->setX(7);
    setGlobalObject("button", button);
    setGlobalObject("widget", LuaTestWidgetPtr(new LuaTestWidget));
    run("function LuaTestWidget.describe(self) return 'x=' .. self:getX() end");
    EXPECT_EQ(eval("button:describe()"), "x=7");

    run("LuaTestWidget_fieldmethods.get_size = function(self) return self:getX() * 10 end "
        "LuaTestWidget_fieldmethods.set_size = function(self, v) self.stored = v * 2 end "
        "button.size = 4");
    // The getter computes 7 * 10 on each read. The assigned 4 went to the setter, which stored 4 *
    // 2 = 8 under another name.
    EXPECT_EQ(eval("button.size"), "70");
    EXPECT_EQ(eval("button.stored"), "8");
    EXPECT_EQ(eval("rawget(button:getFieldsTable(), 'size')"), "nil");

    g_lua.registerClassMemberField(
        "LuaTestButton", "label",
        [](LuaInterface* lua) {
            lua->clearStack();
            lua->pushString("engine label");
            return 1;
        },
        nullptr);
    EXPECT_EQ(eval("button.label"), "engine label");
    // Accessors are inherited downwards only: one registered on the button class is unknown to a
    // plain widget.
    EXPECT_EQ(eval("widget.label"), "nil");
}

TEST_F(LuaObjectTest, ForeignUserdataIsNeverAnObject)
{
    // A copy of an object's userdata has its bytes and its class metatable, and is no object.
    LuaTestWidgetPtr widget(new LuaTestWidget);
    widget->setX(5);
    setGlobalObject("widget", widget);
    // Native code makes what a script cannot: a foreign block that is given the class metatable,
    // and a byte copy of a real object's userdata.
    run("package.cpath = '" ZX_LUA_NATIVE_DIR "/?" ZX_LUA_NATIVE_SUFFIX
        "' native = require('zxnative') box = native.newbox() "
        "copy = native.copy(widget) debug.setmetatable(box, LuaTestWidget_mt)");
    // Taken before the loop and compared after it. The copy holds the widget's bytes, so a __gc
    // that trusted them would release a reference the copy never owned.
    const int useCount = widget->getUseCount();
    const std::vector<std::string> foreign = {"io.stdout", "box", "newproxy(true)", "copy"};
    for(const std::string& value : foreign) {
        g_lua.loadBuffer("return " + value, "=test");
        g_lua.safeCall(0, 1);
        EXPECT_FALSE(g_lua.toObject()) << value;
        g_lua.pop();

        const std::string message = eval("select(2, pcall(LuaObject.getUseCount, " + value + "))");
        EXPECT_NE(message.find("failed to call a member function because the passed object is nil"), std::string::npos)
            << message;
        // Metamethods are plain functions a script can reach, so each must check its argument even
        // when it is called by hand.
        EXPECT_EQ(eval("LuaTestWidget_mt.__index(" + value + ", 'getX')"), "nil");
        EXPECT_EQ(eval("LuaTestWidget.getX(" + value + ")"), "-1");
        // Both calls must do nothing: run would fail on an error, and the checks after the loop
        // show that the file is still open and the widget intact.
        run("LuaTestWidget_mt.__newindex(" + value + ", 'x', 1) LuaTestWidget_mt.__gc(" + value + ")");
    }
    EXPECT_EQ(eval("io.type(io.stdout)"), "file");
    EXPECT_EQ(eval("widget:getX() .. tostring(copy == widget)"), "5false");
    EXPECT_EQ(widget->getUseCount(), useCount);
}

TEST_F(LuaObjectTest, PushingAnObjectOfAnUnboundClassIsFatal)
{
    // Deliberately never registered, so there is no metatable to give its userdata.
    class LuaTestUnbound : public LuaObject
    {};
    const LuaObjectPtr unbound(new LuaTestUnbound);
    // The death test runs the block in a child process, so neither the hook nor the exit touches
    // this one. The hook prints to stderr because the pattern is matched against that, and ".*"
    // allows for whatever scope precedes the class name.
    EXPECT_EXIT(
        {
            g_logger.setFatalErrorHook([](const std::string& message) { std::cerr << message << std::endl; });
            g_lua.pushObject(unbound);
        },
        testing::ExitedWithCode(test::kFatalExitCode),
        "metatable for class '.*LuaTestUnbound' not found, did you bind the C\\+\\+ class\\?");
}
