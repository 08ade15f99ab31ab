/*
 * Checks how values convert between Lua and C++, in both directions. The fixture binds echo
 * functions that report which C++ value arrived, and the tests run Lua expressions through eval
 * and compare the results as text. One test covers arguments, including the exact start of each
 * cast error. The others cover the Lua stack after good and failed casts, the Lua form of returned
 * C++ values, and QZML nodes turned into tables and back.
 */
#include "luatestclasses.h"
#include "luatestfixture.h"

#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/format.h>

namespace {

// One byte wide, so a script's number wraps before it becomes a key: 257 - 256 = 1, which is A.
enum class TestKey : uint8 { A = 1 };
// A fixed underlying type: any integer is a valid value, as scripts may pass one.
enum TestDirection : int { North = 0, East = 1 };

// Gives each test the two registered classes, the echo functions and the globals widget and
// button. An echo function needs a successful cast before its body runs, so a bad argument shows
// up as a Lua error and not as a returned text.
class LuaValueCastTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        g_lua.registerClass<LuaTestWidget>();
        // The second template argument names the parent class, which is registered first. The
        // echoWidget(button) case relies on this relation; the opposite way, echoButton(widget),
        // arrives as null.
        g_lua.registerClass<LuaTestButton, LuaTestWidget>();
        // Each echo function takes one value of its type and returns a text of what arrived.
        g_lua.bindGlobalFunction("echoInt", [](int v) { return v; });
        g_lua.bindGlobalFunction("echoUInt8", [](uint8 v) { return v; });
        g_lua.bindGlobalFunction("echoUInt16", [](uint16 v) { return v; });
        g_lua.bindGlobalFunction("echoUInt32", [](uint32 v) { return v; });
        // Returned as text because a Lua number is a double and holds only 53 bits exactly:
        // 18446744073709551615 would be rounded on its way back.
        g_lua.bindGlobalFunction("echoUInt64", [](uint64 v) { return stdext::format("%llu", v); });
        g_lua.bindGlobalFunction("echoFloat", [](float v) { return v; });
        g_lua.bindGlobalFunction("echoDouble", [](double v) { return v; });
        g_lua.bindGlobalFunction("echoBool", [](bool v) { return v; });
        g_lua.bindGlobalFunction("echoText", [](const std::string& v) { return v; });
        g_lua.bindGlobalFunction("echoKey", [](TestKey v) { return static_cast<int>(v); });
        // Returns the enum itself, unlike echoKey, so pushing an enum is exercised along with
        // casting one.
        g_lua.bindGlobalFunction("echoDirection", [](TestDirection v) { return v; });
        g_lua.bindGlobalFunction(
            "echoColor", [](const Color& c) { return stdext::format("%d %d %d %d", c.r(), c.g(), c.b(), c.a()); });
        // Prints the edges, which are inclusive: x 10 with width 30 ends at 10 + 30 - 1 = 39. An
        // empty rectangle therefore reads 0 0 -1 -1.
        g_lua.bindGlobalFunction("echoRect", [](const Rect& r) {
            return stdext::format("%d %d %d %d", r.left(), r.top(), r.right(), r.bottom());
        });
        g_lua.bindGlobalFunction("echoPoint", [](const Point& p) { return stdext::format("%d %d", p.x, p.y); });
        g_lua.bindGlobalFunction("echoSize",
                                 [](const Size& s) { return stdext::format("%d %d", s.width(), s.height()); });
        // The brackets keep an empty element visible: {'a', 2, true} gives [a][2][], where the
        // boolean became an empty string but kept its place.
        g_lua.bindGlobalFunction("echoTexts", [](const std::vector<std::string>& v) {
            std::string all;
            for(const auto& s : v)
                all += "[" + s + "]";
            return all;
        });
        // Joins the numbers without separators, so a dropped element leaves no trace: {0, '1',
        // true, {}, 3} gives 013.
        g_lua.bindGlobalFunction("echoDirections", [](const std::vector<TestDirection>& v) {
            std::string all;
            for(auto d : v)
                all += std::to_string(d);
            return all;
        });
        g_lua.bindGlobalFunction("echoButton", [](const LuaTestButtonPtr& b) { return b ? "button" : "null"; });
        g_lua.bindGlobalFunction("echoWidget", [](const LuaTestWidgetPtr& w) { return w ? "widget" : "null"; });
        g_lua.bindGlobalFunction("echoCallback",
                                 [](const std::function<void()>& f) { return f ? "function" : "empty"; });
        // The only case for this function passes a boolean, which fails in the cast, so the body
        // does not run here.
        g_lua.bindGlobalFunction("echoNode", [](const QZMLNodePtr& node) { return node->emit(); });

        g_lua.pushObject(LuaTestWidgetPtr(new LuaTestWidget));
        g_lua.setGlobal("widget");
        g_lua.pushObject(LuaTestButtonPtr(new LuaTestButton));
        g_lua.setGlobal("button");
    }
};

// One row of a test table. The call is a Lua expression and not a statement, as it is evaluated
// for its value.
struct CastCase
{
    std::string call;
    std::string expected; // the result's text, or "error: <cast message>"
};

} // namespace

// Numbers accept numeric strings and read nil as zero, but refuse booleans and tables. Text does
// not fail on a table or a boolean; it arrives empty. Colours, points, sizes and rectangles have a
// default for nil, while a vector refuses it. An object pointer becomes null for nil or an object
// of another kind, yet a table or a number is an error. A callback takes Lua and C functions, but
// not a table with a __call metamethod.
TEST_F(LuaValueCastTest, ArgumentsConvertByTheirTypesRule)
{
    // Asked from stdext because the spelling of this type's name can differ between platforms; the
    // expected message has to match it exactly.
    const std::string uint64Name = stdext::class_name<uint64>();
    // Fractions are cut towards zero, so -3.7 gives -3, and the rest wraps to the width of the
    // target: 300 - 256 = 44 for uint8, 2^32 + 1 gives 1 and 2^31 gives -2147483648 for int. The
    // rectangle text '1 2 3 4' is x, y, width, height, hence right 1 + 3 - 1 = 3 and bottom 2 + 4
    // - 1 = 5.
    const std::vector<CastCase> cases = {
        {"echoInt(12)", "12"},
        {"echoInt('12')", "12"},
        {"echoInt(nil)", "0"},
        {"echoInt()", "0"},
        {"echoInt(3.9)", "3"},
        {"echoInt(-3.7)", "-3"},
        {"echoInt('0')", "0"},
        {"echoInt(2^32 + 1)", "1"},
        {"echoInt(2^31)", "-2147483648"},
        {"echoInt('abc')", "error: attempt to cast a 'string' lua value to 'int'"},
        {"echoInt(true)", "error: attempt to cast a 'boolean' lua value to 'int'"},
        {"echoInt({})", "error: attempt to cast a 'table' lua value to 'int'"},
        {"echoUInt8(300)", "44"},
        {"echoUInt8(-1)", "255"},
        {"echoUInt8(256)", "0"},
        {"echoUInt8({})", "error: attempt to cast a 'table' lua value to 'unsigned char'"},
        {"echoUInt16(-1)", "65535"},
        {"echoUInt32(4294967295)", "4294967295"},
        {"echoUInt32(-1)", "4294967295"},
        {"echoUInt32(2^32)", "0"},
        {"echoUInt32(3000000000)", "3000000000"},
        {"echoUInt32(false)", "error: attempt to cast a 'boolean' lua value to 'unsigned int'"},
        {"echoUInt64(-1)", "18446744073709551615"},
        {"echoUInt64(2^63)", "9223372036854775808"},
        {"echoUInt64('x')", "error: attempt to cast a 'string' lua value to '" + uint64Name + "'"},
        {"echoFloat(0.1)", "0.10000000149012"},
        {"echoFloat({})", "error: attempt to cast a 'table' lua value to 'float'"},
        {"echoDouble(2.5)", "2.5"},
        {"echoDouble(nil)", "0"},
        {"echoDouble(print)", "error: attempt to cast a 'function' lua value to 'double'"},
        {"echoBool(0)", "true"},
        {"echoBool('')", "true"},
        {"echoBool(nil)", "false"},
        {"echoBool(false)", "false"},
        {"echoText(12)", "12"},
        {"echoText(2.5)", "2.5"},
        {"echoText(1e15)", "1e+15"},
        {"echoText({})", ""},
        {"echoText(true)", ""},
        {"string.len(echoText('a\\0b'))", "3"},
        {"echoKey(257)", "1"},
        {"echoDirection(99)", "99"},
        {"echoColor({r = 255, g = 127, b = 0})", "255 127 0 0"},
        {"echoColor(nil)", "255 255 255 255"},
        {"echoColor('#ff000080')", "255 0 0 128"},
        {"echoColor('red')", "255 0 0 255"},
        {"echoColor('not a colour')", "error: attempt to cast a 'string' lua value to 'Color'"},
        {"echoColor(5)", "error: attempt to cast a 'number' lua value to 'Color'"},
        {"echoColor(true)", "error: attempt to cast a 'boolean' lua value to 'Color'"},
        {"echoRect({x = 10, y = 20, width = 30, height = 40})", "10 20 39 59"},
        {"echoRect(nil)", "0 0 -1 -1"},
        {"echoRect('1 2 3 4')", "1 2 3 5"},
        {"echoRect(false)", "error: attempt to cast a 'boolean' lua value to 'TRect<int>'"},
        {"echoPoint({x = 3})", "3 0"},
        {"echoPoint(nil)", "0 0"},
        {"echoPoint('5 6')", "5 6"},
        {"echoPoint(7)", "error: attempt to cast a 'number' lua value to 'TPoint<int>'"},
        {"echoSize(nil)", "-1 -1"},
        {"echoSize({width = 4, height = 5})", "4 5"},
        {"echoTexts({'a', 2, true})", "[a][2][]"},
        {"echoTexts({})", ""},
        {"echoDirections({0, '1', true, {}, 3})", "013"},
        {"echoDirections({})", ""},
        {"echoDirections(nil)",
         "error: attempt to cast a 'nil' lua value to '" + stdext::class_name<std::vector<TestDirection>>() + "'"},
        {"echoButton(button)", "button"},
        {"echoButton(widget)", "null"},
        {"echoWidget(button)", "widget"},
        {"echoButton(nil)", "null"},
        {"echoButton(io.stdout)", "null"},
        {"echoWidget({})", "error: attempt to cast a 'table' lua value to 'stdext::shared_object_ptr<LuaTestWidget>'"},
        {"echoWidget(5)", "error: attempt to cast a 'number' lua value to 'stdext::shared_object_ptr<LuaTestWidget>'"},
        {"echoCallback(function() end)", "function"},
        {"echoCallback(print)", "function"},
        {"echoCallback(nil)", "empty"},
        {"echoCallback(5)",
         "error: attempt to cast a 'number' lua value to '" + stdext::class_name<std::function<void()>>() + "'"},
        {"echoCallback(setmetatable({}, {__call = print}))", "error: attempt to cast a 'table' lua value"},
        {"echoNode(true)", "error: attempt to cast a 'boolean' lua value to 'stdext::shared_object_ptr<QZMLNode>'"},
    };
    for(const CastCase& c : cases) {
        // With position 0, rfind can match only at the very start, so this is a prefix test.
        if(c.expected.rfind("error: ", 0) == 0) {
            // The call sits inside a function so that pcall catches the cast error; select(2, ...)
            // then skips pcall's false and leaves the message.
            const std::string message = eval("select(2, pcall(function() return " + c.call + " end))");
            // substr(7) drops the "error: " marker. Only the start of the message is compared, so
            // whatever follows it is ignored, and a row may stop early, as the __call row does
            // after "lua value".
            EXPECT_EQ(message.rfind("C++ call failed: LUA ERROR: " + c.expected.substr(7), 0), 0u)
                << c.call << " gave " << message;
        } else {
            EXPECT_EQ(eval(c.call), c.expected) << c.call;
        }
    }
}

// castValue reads and leaves the value in place, while popValue removes it only when the cast
// succeeds. A caller that catches the exception must still pop the value itself.
TEST_F(LuaValueCastTest, CastsNeverPopAndFailuresLeaveTheStack)
{
    g_lua.pushString("abc");
    EXPECT_THROW(g_lua.castValue<int>(), LuaBadValueCastException);
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_EQ(g_lua.castValue<std::string>(), "abc");
    // The failed pop has to keep "abc", or the next line would have nothing to read.
    EXPECT_THROW(g_lua.popValue<int>(), LuaBadValueCastException);
    EXPECT_EQ(g_lua.popValue<std::string>(), "abc");
    EXPECT_EQ(g_lua.stackSize(), 0);

    g_lua.pushNil();
    g_lua.pushNumber(5);
    g_lua.pushString("x");
    // Index -2 is the number 5, below "x" and above nil. A vector cannot be made from it, and all
    // three values must still be there afterwards.
    EXPECT_THROW(g_lua.castValue<std::vector<std::string>>(-2), LuaBadValueCastException);
    EXPECT_EQ(g_lua.stackSize(), 3);
    g_lua.pop(3);

    // An event callback makes a new weak entry per cast; a failed cast makes none.
    run("f = function() end");
    g_lua.getGlobal("f");
    auto first = g_lua.castValue<std::function<void()>>();
    auto second = g_lua.castValue<std::function<void()>>();
    // target returns null unless the callback holds exactly this type, so the test also depends on
    // the cast wrapping the Lua function in HeldLuaFunction.
    const int firstId = first.target<HeldLuaFunction<>>()->weakRefId();
    // Two casts of one function must not share an entry. The + 1 holds only while nothing else
    // takes a weak reference between the two casts.
    EXPECT_EQ(second.target<HeldLuaFunction<>>()->weakRefId(), firstId + 1);
    g_lua.pop();
}

// Covers the other direction: each bound function returns a C++ value, and the Lua expressions
// below look at the form it took.
TEST_F(LuaValueCastTest, PushedValuesAndResults)
{
    // A half channel is cut and not rounded: 0.5 * 255 = 127.5 becomes 127.
    g_lua.bindGlobalFunction("color", [] { return Color(1.0f, 0.5f, 0.0f, 1.0f); });
    // Made from two inclusive corners, so the width is 19 - 10 + 1 = 10.
    g_lua.bindGlobalFunction("rect", [] { return Rect(Point(10, 20), Point(19, 29)); });
    // All 32 bits set would show as -1 if the value passed through a signed int.
    g_lua.bindGlobalFunction("allBits", [] { return uint32(0xFFFFFFFF); });
    // 2^63 would turn negative through a signed 64-bit type, so its row checks the sign and not
    // the digits.
    g_lua.bindGlobalFunction("topBit", [] { return uint64(1) << 63; });
    g_lua.bindGlobalFunction("tenth", [] { return 0.1f; });
    g_lua.bindGlobalFunction("narrow", [] { return uint8(200); });
    // The explicit length keeps the zero byte and what follows it; from the literal alone the
    // string would end after "a".
    g_lua.bindGlobalFunction("text", [] { return std::string("a\0b", 3); });
    // A null pointer must still count as one result, nil, and not as no result; the select('#',
    // ...) row tells the two apart.
    g_lua.bindGlobalFunction("null", [] { return LuaTestWidgetPtr(); });
    // The null in the middle must keep its index, so that the third widget stays at t[3].
    g_lua.bindGlobalFunction("holes", [] {
        return std::vector<LuaTestWidgetPtr>{LuaTestWidgetPtr(new LuaTestWidget), nullptr,
                                             LuaTestWidgetPtr(new LuaTestWidget)};
    });
    g_lua.bindGlobalFunction("names", [] { return std::deque<std::string>{"a", "b"}; });
    g_lua.bindGlobalFunction("map", [] { return std::map<std::string, int>{{"one", 1}, {"two", 2}}; });
    g_lua.bindGlobalFunction("empty", [] { return std::list<int>(); });
    // A tuple inside a container becomes a table with indexes from 1, so the name is at
    // vips()[7][1].
    g_lua.bindGlobalFunction("vips", [] {
        return std::map<int, std::tuple<std::string, uint32, bool>>{{7, {"name", 0xFFFFFFFF, true}}};
    });
    // A tuple returned directly becomes several results: the table {1, 2} and then 3. In pair()[2]
    // only the first result is indexed, which gives 2.
    g_lua.bindGlobalFunction("pair", [] { return std::tuple<std::vector<int>, int>({1, 2}, 3); });
    // A key whose Lua form is nil cannot be stored: the entry is skipped.
    g_lua.bindGlobalFunction("nilKey", [] {
        return std::map<LuaTestWidgetPtr, int>{{LuaTestWidgetPtr(), 1}, {LuaTestWidgetPtr(new LuaTestWidget), 2}};
    });
    // The pointer's type is the base class while the object is a button; the class name seen from
    // Lua must follow the object.
    g_lua.bindGlobalFunction("asBase", [] { return LuaTestWidgetPtr(new LuaTestButton); });

    const std::vector<CastCase> cases = {
        {"color().r .. ' ' .. color().g .. ' ' .. color().b .. ' ' .. color().a", "255 127 0 255"},
        {"rect().x .. ' ' .. rect().y .. ' ' .. rect().width .. ' ' .. rect().height", "10 20 10 10"},
        {"allBits()", "4294967295"},
        {"topBit() > 0", "true"},
        {"narrow()", "200"},
        {"tenth()", "0.10000000149012"},
        {"#text()", "3"},
        {"select('#', null())", "1"},
        {"null()", "nil"},
        {"(function(t) return tostring(t[1] ~= nil) .. tostring(t[2]) .. tostring(t[3] ~= nil) end)(holes())", "truenil"
                                                                                                               "true"},
        {"table.concat(names(), ',')", "a,b"},
        {"map().one + map().two", "3"},
        {"next(empty())", "nil"},
        {"vips()[7][1] .. vips()[7][2] .. tostring(vips()[7][3])", "name4294967295true"},
        {"select('#', pair())", "2"},
        {"select(2, pair())", "3"},
        {"pair()[2]", "2"},
        {"asBase():getClassName()", "LuaTestButton"},
        {"(function(t) local n = 0 for k, v in pairs(t) do n = n + v end return n end)(nilKey())", "2"},
    };
    for(const CastCase& c : cases)
        EXPECT_EQ(eval(c.call), c.expected) << c.call;
}

// Tagged children become fields and untagged values become array items. Going back, table keys
// become tags.
TEST_F(LuaValueCastTest, MarkupNodesTravelAsTables)
{
    const QZMLNodePtr node = QZMLNode::create();
    node->addChild(QZMLNode::create("size", "5"));
    node->addChild(QZMLNode::create("name", "test"));
    node->addChild(QZMLNode::create("visible", "true"));
    node->appendValue("1.5");
    node->appendValue("x");
    node->addChild(QZMLNode::create()); // no value, no children: a hole at index 3
    node->appendValue("-12");
    // An empty child leaves no hole here, so "a" is at index 1, whereas in the outer node the
    // empty child takes index 3 and "-12" moves to 4.
    const QZMLNodePtr nested = QZMLNode::create("nested", true);
    nested->addChild(QZMLNode::create()); // skipped inside nested tables
    nested->appendValue("a");
    node->addChild(nested);
    node->addChild(QZMLNode::create("emptyNested", true));

    g_lua.polymorphicPush(node);
    g_lua.setGlobal("t");
    // The type is checked along with the size because the text "5" would look the same as a string
    // or a number.
    const std::vector<CastCase> cases = {
        {"type(t.size) .. t.size", "number5"},
        {"t.name", "test"},
        {"t.visible", "true"},
        {"t[1]", "1.5"},
        {"t[2]", "x"},
        {"t[3]", "nil"},
        {"t[4]", "-12"},
        {"t.nested[1]", "a"},
        {"t.nested[2]", "nil"},
        {"t.emptyNested", "nil"},
    };
    for(const CastCase& c : cases)
        EXPECT_EQ(eval(c.call), c.expected) << c.call;

    // An empty node is still a table at the top level, though the empty nested one above reads as
    // nil; only a null pointer is pushed as nil.
    g_lua.polymorphicPush(QZMLNode::create());
    EXPECT_TRUE(g_lua.isTable());
    g_lua.pop();
    g_lua.polymorphicPush(QZMLNodePtr());
    EXPECT_TRUE(g_lua.isNil());
    g_lua.pop();

    // A Lua array becomes unique children tagged 1 and 2.
    g_lua.loadBuffer("return {1, 2, inner = {flag = true}, 'list'}", "=test");
    // Runs the chunk with no arguments and keeps one result, the table that the next line pops as
    // a node.
    g_lua.safeCall(0, 1);
    const QZMLNodePtr fromTable = g_lua.popValue<QZMLNodePtr>();
    EXPECT_EQ(fromTable->valueAt<std::string>("1"), "1");
    EXPECT_EQ(fromTable->valueAt<std::string>("2"), "2");
    // 'list' is the third positional item even though the named field stands before it, as named
    // fields take no index.
    EXPECT_EQ(fromTable->valueAt<std::string>("3"), "list");
    // Stops the test here if the child is missing, since the next line dereferences it.
    ASSERT_TRUE(fromTable->get("inner"));
    EXPECT_EQ(fromTable->get("inner")->valueAt<std::string>("flag"), "true");
}
