/*
 * Checks how C++ functions bound to Lua receive arguments, return results and fail. The fixture
 * registers a small class family, an unrelated class and a singleton, then leaves one object of
 * each class in the Lua globals w, b and o. The tests evaluate Lua expressions against these and
 * compare the text of the result, or the text of the error that errorOf catches. Arguments are
 * converted from the last to the first, which decides the error a call with several bad arguments
 * reports.
 */
#include "luatestclasses.h"
#include "luatestfixture.h"

#include <framework/stdext/point.h>

namespace {

enum LuaTestStep : uint8_t { StepA, StepB };

class LuaTestApp
{
public:
    virtual ~LuaTestApp() = default;
    virtual std::string getName() { return "app"; }
    int add(int a, int b) const { return a + b; }
    int count(const std::vector<int>& values) const { return static_cast<int>(values.size()); }
    // Takes a list of enumeration values, so that the cast error of such a list can be provoked.
    void steps(const std::vector<LuaTestStep>& values) { m_steps = values.size(); }
    std::size_t m_steps = 0;
};

class LuaTestClientApp : public LuaTestApp
{
public:
    std::string getName() override { return "client"; }
};

// The bindings hold this object's address, so it is a global that outlives the Lua state of each
// test.
LuaTestClientApp g_testApp;

// The brackets make an empty text visible: describe(1) from Lua gives "1F[]".
std::string describe(int a, bool b, const std::string& c)
{
    return std::to_string(a) + (b ? "T" : "F") + "[" + c + "]";
}

// Each K gives a different function with the same pointer type, so the type alone cannot tell a
// binding which one to call.
template<int K>
int times(int x)
{
    return x * K;
}

class LuaBinderTest : public LuaTest
{
protected:
    void SetUp() override
    {
        // The base fixture opens the Lua state that the registrations below fill.
        LuaTest::SetUp();
        g_lua.registerClass<LuaTestWidget>();
        // The base is named here, after its own registration, which lets buttons reach the
        // functions bound to the widget.
        g_lua.registerClass<LuaTestButton, LuaTestWidget>();
        g_lua.registerClass<LuaTestOther>();
        g_lua.bindClassMemberFunction<LuaTestWidget>("getX", &LuaTestWidget::getX);
        g_lua.bindClassMemberFunction<LuaTestWidget>("setX", &LuaTestWidget::setX);
        g_lua.bindClassMemberFunction<LuaTestWidget>("kind", &LuaTestWidget::kind);
        g_lua.bindClassMemberFunction<LuaTestWidget>("join", &LuaTestWidget::join);
        g_lua.bindClassMemberFunction<LuaTestWidget>("doubleAll", &LuaTestWidget::doubleAll);
        g_lua.bindClassStaticFunction<LuaTestWidget>("create", [] { return LuaTestWidgetPtr(new LuaTestWidget); });
        g_lua.bindClassStaticFunction<LuaTestButton>("create", [] { return LuaTestButtonPtr(new LuaTestButton); });
        g_lua.bindClassStaticFunction<LuaTestOther>("create", [] { return LuaTestOtherPtr(new LuaTestOther); });
        g_lua.registerSingletonClass("g_testapp");
        // Members of the base class, on the derived singleton: a virtual one runs the override.
        g_lua.bindSingletonFunction("g_testapp", "getName", &LuaTestApp::getName, &g_testApp);
        g_lua.bindSingletonFunction("g_testapp", "add", &LuaTestApp::add, &g_testApp);
        g_lua.bindSingletonFunction("g_testapp", "count", &LuaTestApp::count, &g_testApp);
        g_lua.bindSingletonFunction("g_testapp", "steps", &LuaTestApp::steps, &g_testApp);
        g_lua.bindGlobalFunction("describe", &describe);
        // Globals keep the three objects alive until the state closes, so they are part of any
        // object count a test takes.
        run("w = LuaTestWidget.create() b = LuaTestButton.create() o = LuaTestOther.create()");
    }

    // The call runs inside a Lua function under pcall, and the second value is the error message.
    // If the call succeeds, that second value is its first result instead, so a missing error
    // shows up as unexpected text.
    std::string errorOf(const std::string& call)
    {
        return eval("select(2, pcall(function() return " + call + " end))");
    }
};

} // namespace

TEST_F(LuaBinderTest, MissingArgumentsAreNilAndSurplusOnesAreDropped)
{
    // A value type read by its cast rule: nil gives its default.
    g_lua.bindGlobalFunction("offset", [](int a, const Point& p, bool b) { return a + p.x + (b ? 100 : 0); });
    // The order of the rows matters: w:setX(5) has to run before w:getX() expects 5. In
    // offset(nil, '3 4', true, 'surplus') nil counts as 0, the text is read as a point with x 3
    // and true adds 100, which makes 103.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"describe(1, true, 'x')", "1T[x]"},
        {"describe(1)", "1F[]"},
        {"describe()", "0F[]"},
        {"describe(1, 1, 3, 'surplus', {})", "1T[3]"},
        {"offset()", "0"},
        {"offset(2)", "2"},
        {"offset(2, {x = 3, y = 4})", "5"},
        {"offset(nil, '3 4', true, 'surplus')", "103"},
        {"g_testapp.getName(1, 2, 3)", "client"},
        {"g_testapp.add(2, 3)", "5"},
        {"w:join(1, 2)", "1,2,"},
        {"w:join(1, 2, 3, 4)", "1,2,3"},
        {"select('#', w:setX(5))", "0"},
        {"w:getX()", "5"},
        {"b:kind()", "button"},
        {"w:kind()", "widget"},
    };
    for(const auto& [call, expected] : cases)
        EXPECT_EQ(eval(call), expected) << call;
}

TEST_F(LuaBinderTest, ArgumentsConvertLastFirst)
{
    // The third argument converts first and the second fails before the first is reached.
    g_lua.bindGlobalFunction("three", [](int, int, int) {});
    EXPECT_EQ(errorOf("three(true, 'x', 5)")
                  .rfind("C++ call failed: LUA ERROR: attempt to cast a 'string' lua value to 'int'", 0),
              0u);
    // With 1 and 5 both valid, the conversion gets as far as the first argument and the error
    // names the boolean.
    EXPECT_EQ(errorOf("three(true, 1, 5)")
                  .rfind("C++ call failed: LUA ERROR: attempt to cast a 'boolean' lua value to 'int'", 0),
              0u);

    // Colon call on a singleton: the table becomes the first argument.
    EXPECT_NE(errorOf("g_testapp:add(1)").find("attempt to cast a 'table' lua value to 'int'"), std::string::npos);
    // getName takes no parameters, so the table passed by the colon is surplus and is dropped.
    EXPECT_EQ(eval("g_testapp:getName()"), "client");

    // A list argument takes only a table.
    EXPECT_EQ(eval("g_testapp.count({1, 2, 3})"), "3");
    EXPECT_NE(errorOf("g_testapp.count(true)").find("attempt to cast a 'boolean' lua value to"), std::string::npos)
        << errorOf("g_testapp.count(true)");
    // Here pcall receives the bound function itself, with no Lua function in between.
    EXPECT_EQ(eval("tostring(pcall(g_testapp.count, true))"), "false");
    EXPECT_NE(errorOf("g_testapp.steps(true)").find("attempt to cast a 'boolean' lua value to 'std::vector<"),
              std::string::npos);

    // The same wrapper fails the same way again.
    EXPECT_EQ(errorOf("three(true, 'x', 5)"), errorOf("three(true, 'x', 5)"));
}

TEST_F(LuaBinderTest, MemberCallsNeedAnObjectOfTheDeclaringClass)
{
    const std::string nilObject =
        "C++ call failed: LUA ERROR:\nfailed to call a member function because the passed object is nil";
    // An object of an unrelated class and a userdata that is not an engine object are both treated
    // like nil, for plain members as well as for the one that reads its own arguments.
    for(const char* call : {"w.getX()", "w.getX(nil)", "w.getX(o)", "LuaTestWidget.kind(io.stdout)",
                            "w.join(o, 1, 2, 'x')", "w.doubleAll(o)"})
        EXPECT_EQ(errorOf(call).rfind(nilObject, 0), 0u) << call << " gave " << errorOf(call);

    // Fields of a value that is not an object are nil.
    EXPECT_EQ(eval("tostring(LuaObject.getFieldsTable(nil)) .. tostring(LuaObject.getFieldsTable(io.stdout)) .. "
                   "tostring(LuaObject.getFieldsTable(5))"),
              "nilnilnil");
    // A number is no userdata at all, so the cast itself fails and names the type, unlike the nil
    // object above.
    EXPECT_NE(
        errorOf("w.getX(5)").find("attempt to cast a 'number' lua value to 'stdext::shared_object_ptr<LuaTestWidget>'"),
        std::string::npos);
    // With no argument at all, the stack-managing form reports a failed cast, where w.getX()
    // reports a nil object.
    EXPECT_NE(errorOf("w.doubleAll()").find("attempt to cast a 'no value' lua value"), std::string::npos);
    EXPECT_NE(errorOf("w.doubleAll('x')")
                  .find("attempt to cast a 'string' lua value to 'stdext::shared_object_ptr<LuaTestWidget>'"),
              std::string::npos);
    // A member of the base works on derived objects through either table.
    EXPECT_EQ(eval("LuaTestWidget.kind(b)"), "button");
    EXPECT_EQ(eval("LuaTestButton.getX(b)"), "0");
    // The stack-managing form reads its own arguments.
    EXPECT_EQ(eval("select('#', w:doubleAll(1, 2, 3)) .. select(3, w:doubleAll(1, 2, 3))"), "36");
}

TEST_F(LuaBinderTest, FunctionPointersOfOneTypeEachCallTheirOwn)
{
    // More pointers of the type than there are trampolines of their own, one bound twice.
    const std::pair<const char*, int (*)(int)> functions[] = {
        {"times1", times<1>}, {"times2", times<2>},   {"times3", times<3>}, {"times4", times<4>},
        {"times5", times<5>}, {"times6", times<6>},   {"times7", times<7>}, {"times8", times<8>},
        {"times9", times<9>}, {"times10", times<10>}, {"again3", times<3>}, {"times11", times<11>}};
    for(const auto& [name, function] : functions)
        g_lua.bindGlobalFunction(name, function);
    for(const auto& [name, function] : functions)
        EXPECT_EQ(eval(std::string(name) + "(7)"), std::to_string(function(7))) << name;
    EXPECT_NE(errorOf("times11('x')").find("attempt to cast a 'string' lua value to 'int'"), std::string::npos);
    EXPECT_NE(errorOf("times1('x')").find("attempt to cast a 'string' lua value to 'int'"), std::string::npos);
}

TEST_F(LuaBinderTest, RegistrationReplacesAndShadows)
{
    // LuaTestButton has no kind of its own so far. The new entry hides the inherited one for
    // buttons and returns x, which is 0, while widgets keep theirs.
    g_lua.bindClassMemberFunction<LuaTestButton>("kind", &LuaTestWidget::getX);
    EXPECT_EQ(eval("b:kind()"), "0");
    EXPECT_EQ(eval("w:kind()"), "widget");

    const int functions = g_lua.getLiveFunctionCount();
    g_lua.bindGlobalFunction("twice", [] { return 1; });
    g_lua.bindGlobalFunction("twice", [] { return 2; });
    EXPECT_EQ(eval("twice()"), "2");
    g_lua.collectGarbage();
    // Two functions were bound under one name, but the first became unreachable, so after the
    // collection only one more than before is alive.
    EXPECT_EQ(g_lua.getLiveFunctionCount(), functions + 1);

    // A class registered after its base reaches the base's functions, also without any of its own.
    g_lua.registerClass("LuaTestEmpty", "LuaTestButton");
    EXPECT_EQ(eval("LuaTestEmpty.kind == LuaTestButton.kind and LuaTestEmpty.getX == LuaTestWidget.getX"), "true");
    EXPECT_EQ(eval("LuaTestWidget.create ~= LuaTestButton.create"), "true");
}

TEST_F(LuaBinderTest, CallDepthAndObjectCountsReturnToBaseline)
{
    const int objects = g_lua.getLiveObjectCount();
    // The counter is static and runs on across tests, so only the difference can be compared.
    const int widgetsDestroyed = LuaTestWidget::s_destroyed;
    run("for i = 1, 50 do local x = LuaTestButton.create() x:setX(i) end");
    g_lua.collectGarbage();
    EXPECT_EQ(g_lua.getLiveObjectCount(), objects);
    // Destroying a button also runs the widget's destructor, which does the counting, so 50
    // buttons add 50.
    EXPECT_EQ(LuaTestWidget::s_destroyed, widgetsDestroyed + 50);
    EXPECT_EQ(g_lua.getCppCallDepth(), 0);
}
