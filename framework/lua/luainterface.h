#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include <framework/lua/declarations.h>

struct lua_State;

/// Owner of the client's one Lua state, reached through g_lua on the main thread only.
/// Scripts are virtual-file-system paths; every engine function that Lua calls runs through
/// the trampoline of pushCppFunction, which turns engine failures into Lua errors.
class LuaInterface
{
public:
    LuaInterface() = default;
    // The state is closed by closeLuaState, never here.
    ~LuaInterface() = default;
    LuaInterface(const LuaInterface&) = delete;
    LuaInterface& operator=(const LuaInterface&) = delete;

    void init();
    void closeLuaState();
    /// Two full collections; a call made from a finaliser during one returns at once.
    void collectGarbage();

    // Registration (Lua tables of classes, singletons and globals).
    void registerSingletonClass(const std::string& className);
    void registerClass(const std::string& className, const std::string& baseClass = "LuaObject");
    void registerClassStaticFunction(const std::string& className, const std::string& functionName,
                                     const LuaCppFunction& function);
    void registerClassMemberFunction(const std::string& className, const std::string& functionName,
                                     const LuaCppFunction& function);
    void registerClassMemberField(const std::string& className, const std::string& field,
                                  const LuaCppFunction& getFunction, const LuaCppFunction& setFunction);
    void registerGlobalFunction(const std::string& functionName, const LuaCppFunction& function);

    // Binding templates (the Lua name of a class is its demangled type name).
    template<class C, class B = LuaObject>
    void registerClass();
    template<class C>
    void registerClassStaticFunction(const std::string& functionName, const LuaCppFunction& function);
    template<class C>
    void registerClassMemberFunction(const std::string& functionName, const LuaCppFunction& function);
    template<class C, typename F>
    void bindClassStaticFunction(const std::string& functionName, const F& function);
    /// A member of C or of a base of C, called on the object passed first.
    template<class C, typename M>
    void bindClassMemberFunction(const std::string& functionName, M member);
    /// A member that reads its own arguments from the stack and returns its result count.
    template<class C, class D>
    void bindClassMemberFunction(const std::string& functionName, int (D::*member)(LuaInterface*));
    template<typename M, class C>
    void bindSingletonFunction(const std::string& globalName, const std::string& functionName, M member, C* instance);
    template<typename F>
    void bindGlobalFunction(const std::string& functionName, const F& function);

    // Values.
    /// The value at the index as T; throws LuaBadValueCastException when T's rule rejects it.
    /// Never pops.
    template<typename T>
    T castValue(int index = -1);
    /// castValue of the top value, then pops it (nothing is popped when the cast throws).
    template<typename T>
    T popValue();
    /// Pushes every value with its own push and returns how many values were pushed.
    template<typename... T>
    int polymorphicPush(const T&... values);

    /// Raises an event on a field of a global table: nothing when the field is nil, else
    /// signalCall with the arguments. With R, the topmost result as R (R's zero value when
    /// there is none).
    template<typename R = void, typename... T>
    R callGlobalField(const std::string& global, const std::string& field, const T&... args);
    /// The last step of callGlobalField, on the value on top: a nil is popped and nothing is
    /// called; anything else is called through signalCall with the arguments.
    template<typename R = void, typename... T>
    R callTop(const T&... args);

    // Scripts.
    void loadScript(const std::string& fileName);
    void runScript(const std::string& fileName);
    bool safeRunScript(const std::string& fileName);
    void loadBuffer(const std::string& buffer, const std::string& source);
    void loadFunction(const std::string& buffer, const std::string& source = "lua function buffer");
    void evaluateExpression(const std::string& expression, const std::string& source = "lua expression");
    void loadFiles(const std::string& directory, bool recursive = false, const std::string& contains = "");

    /// Pops the function on top and returns the directory of the script that defined it.
    std::string functionSourcePath();
    /// The directory of the innermost running Lua function at or above the level.
    std::string getCurrentSourcePath(int level = 0);

    // Calls into Lua and errors.
    int safeCall(int numArgs = 0, int numRets = -1);
    int signalCall(int numArgs = 0, int numRets = -1);
    /// lua_pcall that restores the engine's bookkeeping of the Lua stack afterwards; returns
    /// Lua's status code.
    int protectedCall(int numArgs, int numRets, int errorHandlerIndex = 0);
    std::string traceback(const std::string& errorMessage = "", int level = 0);

    // References.
    int ref();
    int weakRef();
    void unref(int ref);
    void getRef(int ref);
    void getWeakRef(int weakRef);

    // Environments.
    int getGlobalEnvironment() const { return m_globalEnvRef; }
    int newSandboxEnv();
    void setGlobalEnvironment(int env);
    void clearTable(int index = -1);

    // Objects.
    void pushObject(const LuaObjectPtr& object);
    /// The engine object held by the value at the index; null for anything that is not the
    /// userdata of an engine object.
    LuaObjectPtr toObject(int index = -1);
    /// True when the value at the index is a userdata made by pushObject.
    bool isObject(int index = -1);
    /// The engine object held by the value at the index, without taking a reference (the value
    /// holds one); null where toObject gives null.
    LuaObject* objectPointer(int index = -1);
    /// The object-argument rule in one step: a userdata gives its engine object (null for any
    /// other userdata), nil gives null; false for every other value.
    bool objectArgument(int index, LuaObject*& object);

    // Globals.
    void getGlobal(const std::string& key);
    /// Pushes global.key (nil when the global is nil); false, with an error logged and nil
    /// pushed, when the global cannot be indexed.
    bool getGlobalField(const std::string& globalKey, const std::string& key);
    void setGlobal(const std::string& key);

    // Stack.
    int stackSize();
    void pop(int n = 1);
    /// Pushes nils or pops until the stack has n values.
    void fitStack(int n);
    void clearStack() { pop(stackSize()); }
    void insert(int index);
    void remove(int index);
    void pushValue(int index = -1);
    bool next(int index = -2);

    void pushNil();
    void pushInteger(long v);
    void pushNumber(double v);
    void pushBoolean(bool v);
    void pushCString(const char* v);
    void pushString(const std::string& v);
    void pushLightUserdata(void* pointer);
    void pushThread();
    void pushCppFunction(const LuaCppFunction& func);

    bool isNil(int index = -1);
    bool isBoolean(int index = -1);
    bool isNumber(int index = -1);
    bool isString(int index = -1);
    bool isTable(int index = -1);
    bool isFunction(int index = -1);
    bool isCFunction(int index = -1);
    bool isLuaFunction(int index = -1) { return isFunction(index) && !isCFunction(index); }
    bool isUserdata(int index = -1);
    /// A table, or a value whose metatable has "__index".
    bool isIndexable(int index = -1);

    bool toBoolean(int index = -1);
    int toInteger(int index = -1);
    double toNumber(int index = -1);
    std::string toString(int index = -1);
    void* toUserdata(int index = -1);
    std::string typeName(int index = -1);

    int popInteger();
    bool popBoolean();
    std::string popString();

    void getField(const char* key, int index = -1);
    void getField(const std::string& key, int index = -1) { getField(key.c_str(), index); }
    void setField(const char* key, int index = -2);
    void setField(const std::string& key, int index = -2) { setField(key.c_str(), index); }
    void getTable(int index = -2);
    void setTable(int index = -3);
    void rawGet(int index = -2);
    void rawGeti(int n, int index = -1);
    void rawSet(int index = -3);
    void rawSeti(int n, int index = -2);
    void newTable();
    void createTable(int narr, int nrec);
    void* newUserdata(int size);
    bool getMetatable(int index = -1);
    void setMetatable(int index = -2);
    void getEnv(int index = -1);
    void setEnv(int index = -2);

    lua_State* getLuaState() const { return m_luaState; }
    int getCppCallDepth() const { return m_cppCallDepth; }
    int getLiveObjectCount() const { return m_liveObjectCount; }
    int getLiveFunctionCount() const { return m_liveFunctionCount; }
    /// Moves on whenever a script may have run (every call into Lua) or the engine stored a
    /// value in a table through this interface: a look-up of what scripts set gives the same
    /// answer while it holds still, so its answer can be kept until then.
    uint64 getGeneration() const { return m_generation; }
    void advanceGeneration() { ++m_generation; }

    // The binder's typed native functions (luabinder.h): each is a closure over a userdata
    // holding its callable and runs the same trampoline steps as pushCppFunction's.
    /// A new function userdata of `size` bytes past its header, left on the stack with the
    /// collector that runs the destroy function stored in the header (none until it is set).
    void* newBoundFunctionData(int size);
    /// Pops the value on top into the table of the class (a global).
    void setClassField(const std::string& className, const std::string& field);
    /// The start of a native call made on the stack L (a coroutine's own); returns the state
    /// to hand back to leaveCppCall.
    lua_State* enterCppCall(lua_State* L)
    {
        lua_State* const outer = m_luaState;
        m_luaState = L;
        ++m_cppCallDepth;
        return outer;
    }
    void leaveCppCall(lua_State* outer)
    {
        --m_cppCallDepth;
        m_luaState = outer;
    }
    /// Empties the frame and leaves the failure text (null: an unknown exception) on it.
    void setCppCallFailure(const char* what);
    /// Runs an engine call that gives its result count; an exception becomes the failure text
    /// (see setCppCallFailure) and false, so no C++ object is live when the error is raised.
    template<typename Call>
    [[gnu::always_inline]] bool guardCppCall(const Call& call, int& numRets) noexcept
    {
        try {
            numRets = call();
            return true;
        } catch(const std::exception& e) {
            setCppCallFailure(e.what());
        } catch(...) {
            setCppCallFailure(nullptr);
        }
        return false;
    }
    /// Turns the failure text on the stack into the Lua error of the call, after leaveCppCall.
    [[noreturn]] void raiseCppCallFailure(lua_State* L, lua_State* outer);

private:
    void createLuaState();
    void installScriptFunctions();

    // The native functions that replace or extend Lua's own script loading.
    static int luaScriptLoader(lua_State* L);
    static int luaScriptDofile(lua_State* L);
    static int luaScriptLoadfile(lua_State* L);
    static int luaScriptDofiles(lua_State* L);
    // Loads the script named by the value on top (popped) and leaves the chunk, or its failure
    // text, on the stack. No engine object outlives the call, so callers may raise after it.
    static bool loadScriptOrMessage(lua_State* L);
    static bool loadFilesOrMessage(lua_State* L);

    static int luaErrorHandler(lua_State* L);
    static int luaCppFunctionCallback(lua_State* L);
    static int luaCollectCppFunction(lua_State* L);
    static int luaCollectBoundFunction(lua_State* L);
    static bool callCppFunction(const LuaCppFunction& function, int& numRets);

    // The userdata of an engine object: the object (null once collected) and a tag that only
    // this state computes, from the block's own address and a random secret. Scripts cannot
    // write a userdata's bytes and a copied block sits at another address, so the contents
    // alone tell an engine object, whatever metatable a script gives it or any other userdata.
    struct ObjectBlock
    {
        LuaObject* object;
        std::uintptr_t tag;
    };
    std::uintptr_t objectTag(const ObjectBlock* block) const
    {
        return reinterpret_cast<std::uintptr_t>(block) ^ m_objectTagSecret;
    }
    void newObjectTagSecret();
    // The block of the value at the index when it is an engine object's, else null.
    ObjectBlock* objectBlock(int index);
    // The same for the value's userdata pointer, already read.
    ObjectBlock* objectBlock(void* data, int index);
    // objectArgument's answer for a value without a userdata pointer (a light null one too).
    bool nonObjectArgument(int index);

    // The four metamethods of every class metatable.
    int luaObjectGetEvent(LuaInterface* lua);
    int luaObjectSetEvent(LuaInterface* lua);
    int luaObjectEqualEvent(LuaInterface* lua);
    int luaObjectCollectEvent(LuaInterface* lua);
    // Pushes prefix .. the string at keyIndex, kept interned in a registry table from call to call.
    void pushPrefixedKey(int& cacheRef, int& cacheCount, const char* prefix, int keyIndex);
    void resetLookupCaches();

    lua_State* m_luaState = nullptr;
    int m_weakTableRef = 0;
    int m_cppCallDepth = 0;
    int m_liveObjectCount = 0;
    int m_liveFunctionCount = 0;
    int m_globalEnvRef = 0;
    // Drawn anew for each state (see ObjectBlock).
    std::uintptr_t m_objectTagSecret = 0;
    // The lookup keys of the object events, held as references so that no call builds them:
    // "fieldmethods", "methods", and the tables of "get_"/"set_" keys by field name.
    int m_fieldMethodsKeyRef = -1;
    int m_methodsKeyRef = -1;
    int m_getterKeysRef = -1;
    int m_setterKeysRef = -1;
    int m_getterKeyCount = 0;
    int m_setterKeyCount = 0;
    int m_nextWeakRefId = 0;
    uint64 m_generation = 0;
    bool m_collecting = false;
};

extern LuaInterface g_lua;

#include <framework/lua/luainterface_templates.h>
