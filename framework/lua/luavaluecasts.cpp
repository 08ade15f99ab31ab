/*
 * Moves engine values to and from the shared g_lua stack: each push_luavalue leaves one Lua value,
 * and each luavalue_cast reads one and tells whether its form was accepted. The value types share
 * one template that takes a table, a text or nil, while markup trees are walked recursively in
 * both directions. Helpers that push for their own use take it off again, because the caller's
 * index may count from the top.
 */
#include <framework/lua/luainterface.h>

#include <cstdlib>

#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/stdext/cast.h>

// Booleans, numbers and text

int push_luavalue(bool b)
{
    g_lua.pushBoolean(b);
    return 1;
}

int push_luavalue(int i)
{
    g_lua.pushInteger(i);
    return 1;
}

int push_luavalue(double d)
{
    g_lua.pushNumber(d);
    return 1;
}

int push_luavalue(const std::string& str)
{
    g_lua.pushString(str);
    return 1;
}

int push_luavalue(const char* cstr)
{
    g_lua.pushCString(cstr);
    return 1;
}

int push_luavalue(const LuaCppFunction& func)
{
    g_lua.pushCppFunction(func);
    return 1;
}

// No type is refused, since every Lua value has a truth value: nil and false give false, and even
// the number 0 gives true.
bool luavalue_cast(int index, bool& b)
{
    b = g_lua.toBoolean(index);
    return true;
}

bool luavalue_cast(int index, int& i)
{
    i = g_lua.toInteger(index);
    // A non-zero result is proof enough. Zero counts only for a number or nil, so nil reads as 0
    // while a value of another type that merely converts to 0 is refused.
    return i != 0 || g_lua.isNumber(index) || g_lua.isNil(index);
}

bool luavalue_cast(int index, double& d)
{
    d = g_lua.toNumber(index);
    return d != 0 || g_lua.isNumber(index) || g_lua.isNil(index);
}

// Reports success for every type, so a caller that must tell text from other values has to test
// the type itself.
bool luavalue_cast(int index, std::string& str)
{
    str = g_lua.toString(index);
    return true;
}

// Value types

namespace {

// Leaves the stack as it found it, so an index such as -1 still means the table when the next
// field is read.
int integerField(int index, const char* key)
{
    g_lua.getField(key, index);
    return g_lua.popInteger();
}

// A value type from a table (fields), a text (its text form) or nil (the default).
template<typename T, typename FromTable>
bool castValueType(int index, T& out, FromTable fromTable)
{
    if(g_lua.isTable(index)) {
        out = fromTable();
        return true;
    }
    if(g_lua.isString(index)) {
        if(!g_lua.isNumber(index))
            return stdext::try_string_cast(g_lua.toString(index), out);
        // A number is read as text from a copy: converting it in place would turn the
        // argument itself into a string, and a failed cast would then name the wrong type.
        g_lua.pushValue(index);
        const bool cast = stdext::try_string_cast(g_lua.toString(-1), out);
        g_lua.pop();
        return cast;
    }
    if(g_lua.isNil(index)) {
        out = T();
        return true;
    }
    // Any other type, a boolean for one, is refused and leaves the output as it was.
    return false;
}

} // namespace

// The keys here are the ones the matching cast reads back, so both must change together; the same
// goes for the other value types.
int push_luavalue(const Color& color)
{
    g_lua.createTable(0, 4);
    g_lua.pushInteger(color.r());
    g_lua.setField("r");
    g_lua.pushInteger(color.g());
    g_lua.setField("g");
    g_lua.pushInteger(color.b());
    g_lua.setField("b");
    g_lua.pushInteger(color.a());
    g_lua.setField("a");
    return 1;
}

int push_luavalue(const Rect& rect)
{
    g_lua.createTable(0, 4);
    g_lua.pushInteger(rect.x());
    g_lua.setField("x");
    g_lua.pushInteger(rect.y());
    g_lua.setField("y");
    g_lua.pushInteger(rect.width());
    g_lua.setField("width");
    g_lua.pushInteger(rect.height());
    g_lua.setField("height");
    return 1;
}

int push_luavalue(const Point& point)
{
    g_lua.createTable(0, 2);
    g_lua.pushInteger(point.x);
    g_lua.setField("x");
    g_lua.pushInteger(point.y);
    g_lua.setField("y");
    return 1;
}

int push_luavalue(const Size& size)
{
    g_lua.createTable(0, 2);
    g_lua.pushInteger(size.width());
    g_lua.setField("width");
    g_lua.pushInteger(size.height());
    g_lua.setField("height");
    return 1;
}

bool luavalue_cast(int index, Color& color)
{
    return castValueType(index, color, [index] {
        return Color(integerField(index, "r"), integerField(index, "g"), integerField(index, "b"),
                     integerField(index, "a"));
    });
}

bool luavalue_cast(int index, Rect& rect)
{
    return castValueType(index, rect, [index] {
        return Rect(integerField(index, "x"), integerField(index, "y"), integerField(index, "width"),
                    integerField(index, "height"));
    });
}

bool luavalue_cast(int index, Point& point)
{
    return castValueType(index, point, [index] { return Point(integerField(index, "x"), integerField(index, "y")); });
}

bool luavalue_cast(int index, Size& size)
{
    return castValueType(index, size,
                         [index] { return Size(integerField(index, "width"), integerField(index, "height")); });
}

// Objects

bool luavalue_cast(int index, LuaObjectPtr& obj)
{
    if(g_lua.isUserdata(index)) {
        obj = g_lua.toObject(index);
        return true;
    }
    // Nil means no object and is accepted, so a true result may come with a null pointer.
    if(g_lua.isNil(index)) {
        obj = nullptr;
        return true;
    }
    return false;
}

// Markup trees

namespace {

// Also true for an empty text, which both callers rule out beforehand.
bool isIntegerText(const std::string& text)
{
    for(size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if(!((c >= '0' && c <= '9') || (c == '-' && i == 0)))
            return false;
    }
    return true;
}

// Wants exactly one dot with text on both sides: "0.25" and "-1.5" pass, while ".5", "5." and
// "1.2.3" do not and stay strings.
bool isNumberText(const std::string& text)
{
    const size_t dot = text.find('.');
    if(dot == std::string::npos || dot == 0 || dot == text.size() - 1 || text.find('.', dot + 1) != std::string::npos)
        return false;
    return isIntegerText(text.substr(0, dot)) && text.find_first_not_of("0123456789", dot + 1) == std::string::npos;
}

// Leading decimal integer of the text, in 32 bits (wrapping, never overflowing).
int leadingInteger(const std::string& text)
{
    bool negative = false;
    size_t i = 0;
    if(i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Unsigned arithmetic wraps where int would overflow: "4294967297" gives 1. The sign comes
    // last, as 0 - value, so "-5" gives -5.
    uint32 value = 0;
    for(; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32>(text[i] - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

void pushNodeChildren(const QZMLNodePtr& node, bool nested);

// The Lua form of a child; returns false when it is nil.
bool pushChildValue(const QZMLNodePtr& child)
{
    // A node's own value hides its children. Every path pushes exactly one Lua value, nil
    // included, so the caller has one to store or pop.
    const std::string& value = child->rawValue();
    if(!value.empty()) {
        if(value == "true")
            g_lua.pushBoolean(true);
        else if(value == "false")
            g_lua.pushBoolean(false);
        else if(isIntegerText(value))
            g_lua.pushInteger(leadingInteger(value));
        else if(isNumberText(value))
            g_lua.pushNumber(std::strtod(value.c_str(), nullptr));
        else
            g_lua.pushString(value);
        return true;
    }
    if(child->hasChildren()) {
        pushNodeChildren(child, true);
        // The nested call leaves nil in place of an empty table, and such a child then counts as
        // having no value.
        return !g_lua.isNil();
    }
    g_lua.pushNil();
    return false;
}

// The table of a node's children. Inside nested tables nil values take no index and an
// empty table becomes nil.
void pushNodeChildren(const QZMLNodePtr& node, bool nested)
{
    g_lua.newTable();
    int n = 1;
    bool stored = false;
    for(const QZMLNodePtr& child : node->children()) {
        const bool hasValue = pushChildValue(child);
        // Dropped before n moves on. For the list children "a", an empty one and "b", a nested
        // table holds "b" at 2, while the outermost one holds it at 3.
        if(nested && !hasValue) {
            g_lua.pop();
            continue;
        }
        // Unique children are stored under their tag, so a later one with the same tag replaces
        // the earlier. In the outermost table a unique child without a tag joins the indexed ones
        // instead.
        if(child->isUnique() && (nested || !child->tag().empty())) {
            if(nested) {
                g_lua.pushString(child->tag());
                // rawSet wants the key below the value, but the value was pushed first.
                g_lua.insert(-2);
                g_lua.rawSet();
            } else {
                g_lua.setField(child->tag());
            }
        } else {
            g_lua.rawSeti(n++);
        }
        stored = true;
    }
    // The outermost table is kept even when empty, so a node without children reaches scripts as a
    // table and only a null node as nil.
    if(nested && !stored) {
        g_lua.pop();
        g_lua.pushNil();
    }
}

std::string tableKeyName(int index)
{
    return g_lua.isString(index) ? g_lua.toString(index) : std::string();
}

} // namespace

int push_luavalue(const QZMLNodePtr& node)
{
    if(!node) {
        g_lua.pushNil();
        return 1;
    }
    pushNodeChildren(node, false);
    return 1;
}

bool luavalue_cast(int index, QZMLNodePtr& node)
{
    // Replaces whatever the caller's pointer held, even when the value turns out not to be a table
    // and the cast fails.
    node = QZMLNode::create(std::string(), true);
    if(!g_lua.isTable(index))
        return false;
    // The traversal key lies above the table, so an index counted from the top shifts by one, -1
    // becoming -2; an absolute index stays.
    const int tableIndex = index < 0 ? index - 1 : index;
    g_lua.pushNil();
    while(g_lua.next(tableIndex)) {
        // Stack: key, value. Copy the key so that reading it as text never changes the key
        // that the traversal goes on from.
        g_lua.pushValue(-2);
        const std::string name = tableKeyName(-1);
        g_lua.pop();
        if(g_lua.isTable()) {
            QZMLNodePtr child;
            // The result needs no check: the value was just found to be a table, the one form this
            // cast accepts.
            luavalue_cast(-1, child);
            // An unnamed child is marked as not unique, which makes pushNodeChildren give it an
            // index and not a key.
            if(!name.empty())
                child->setTag(name);
            else
                child->setUnique(false);
            node->addChild(child);
        } else {
            std::string text;
            // Booleans are spelled as the two words that pushChildValue turns back into booleans.
            if(g_lua.isBoolean())
                text = g_lua.toBoolean() ? "true" : "false";
            else
                text = g_lua.toString();
            if(!name.empty())
                node->addChild(QZMLNode::create(name, text));
            else
                node->appendValue(text);
        }
        // Removes only the value; next needs the key left on top to find the following entry.
        g_lua.pop();
    }
    return true;
}
