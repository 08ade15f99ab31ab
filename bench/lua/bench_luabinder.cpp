// The binder's cost per call against hand-written native functions doing the same work, and
// the cost of raising an object event.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <framework/lua/luainterface.h>
#include <framework/lua/luaobject.h>

namespace {

// Heap allocations made through operator new, to show that a bound call makes none.
std::atomic<long> s_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    ++s_allocations;
    if(void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

// Global, so that its Lua name is the plain class name.
class BenchWidget : public LuaObject
{
public:
    int getX() const { return m_x; }
    void setX(int x) { m_x = x; }
    int move(int dx, int dy, int dz) { return m_x += dx + dy + dz; }

private:
    int m_x = 0;
};

namespace {

BenchWidget* widgetAt(lua_State* L, int index)
{
    return static_cast<BenchWidget*>(*static_cast<LuaObject**>(lua_touserdata(L, index)));
}

int handGetX(lua_State* L)
{
    lua_pushinteger(L, widgetAt(L, 1)->getX());
    return 1;
}

int handSetX(lua_State* L)
{
    widgetAt(L, 1)->setX(static_cast<int>(lua_tointeger(L, 2)));
    return 0;
}

// A free function bound by its address, as the engine binds most of its global functions.
int boundAdd(int a, int b)
{
    return a + b;
}

int handAdd(lua_State* L)
{
    lua_pushinteger(L, static_cast<int>(lua_tointeger(L, 1)) + static_cast<int>(lua_tointeger(L, 2)));
    return 1;
}

int handMove(lua_State* L)
{
    lua_pushinteger(L,
                    widgetAt(L, 1)->move(static_cast<int>(lua_tointeger(L, 2)), static_cast<int>(lua_tointeger(L, 3)),
                                         static_cast<int>(lua_tointeger(L, 4))));
    return 1;
}

constexpr int kCallsPerLoop = 1000;

class LuaBench
{
public:
    LuaBench()
    {
        g_lua.init();
        g_lua.registerClass<BenchWidget>();
        g_lua.bindClassMemberFunction<BenchWidget>("getX", &BenchWidget::getX);
        g_lua.bindClassMemberFunction<BenchWidget>("setX", &BenchWidget::setX);
        g_lua.bindClassMemberFunction<BenchWidget>("move", &BenchWidget::move);
        lua_State* L = g_lua.getLuaState();
        const std::pair<const char*, lua_CFunction> handWritten[] = {
            {"handGetX", handGetX}, {"handSetX", handSetX}, {"handMove", handMove}};
        for(const auto& [name, function] : handWritten) {
            g_lua.getGlobal("BenchWidget");
            lua_pushcfunction(L, function);
            g_lua.setField(name);
            g_lua.pop();
        }
        g_lua.bindGlobalFunction("boundAdd", boundAdd);
        lua_register(L, "handAdd", handAdd);
        m_widget = stdext::shared_object_ptr<BenchWidget>(new BenchWidget);
        g_lua.pushObject(m_widget);
        g_lua.setGlobal("w");
    }
    ~LuaBench()
    {
        m_widget = nullptr;
        g_lua.closeLuaState();
    }

    /// A function running the call kCallsPerLoop times after the setup; left in the registry.
    int compileLoop(const std::string& call, const std::string& setup = "")
    {
        g_lua.loadBuffer("return function() " + setup + " for i = 1, " + std::to_string(kCallsPerLoop) + " do " + call +
                             " end end",
                         "=bench");
        g_lua.safeCall(0, 1);
        return g_lua.ref();
    }

    void runLoop(int ref)
    {
        g_lua.getRef(ref);
        g_lua.safeCall(0, 0);
    }

    stdext::shared_object_ptr<BenchWidget> m_widget;
};

void runCalls(benchmark::State& state, const std::string& call)
{
    LuaBench bench;
    const int loop = bench.compileLoop(call);
    const long allocationsBefore = s_allocations;
    long iterations = 0;
    for(auto _ : state) {
        bench.runLoop(loop);
        ++iterations;
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
    state.counters["allocs/call"] = static_cast<double>(s_allocations - allocationsBefore) /
                                    static_cast<double>(std::max(1L, iterations) * kCallsPerLoop);
}

void BM_BoundMember0(benchmark::State& state)
{
    runCalls(state, "w:getX()");
}
void BM_HandWritten0(benchmark::State& state)
{
    runCalls(state, "w:handGetX()");
}
void BM_BoundMember1(benchmark::State& state)
{
    runCalls(state, "w:setX(i)");
}
void BM_HandWritten1(benchmark::State& state)
{
    runCalls(state, "w:handSetX(i)");
}
void BM_BoundMember3(benchmark::State& state)
{
    runCalls(state, "w:move(1, 2, i)");
}
void BM_HandWritten3(benchmark::State& state)
{
    runCalls(state, "w:handMove(1, 2, i)");
}

// A bound call and the hand-written one doing the same work, taking turns in the same run;
// "ratio" is the bound call's time over the hand-written one's.
void compareCalls(benchmark::State& state, const std::string& setup, const std::string& boundCall,
                  const std::string& handCall)
{
    LuaBench bench;
    const int bound = bench.compileLoop(boundCall, setup);
    const int hand = bench.compileLoop(handCall, setup);
    using clock = std::chrono::steady_clock;
    clock::duration boundTime{}, handTime{};
    for(auto _ : state) {
        const auto t0 = clock::now();
        bench.runLoop(bound);
        const auto t1 = clock::now();
        bench.runLoop(hand);
        boundTime += t1 - t0;
        handTime += clock::now() - t1;
    }
    state.counters["ratio"] =
        static_cast<double>(boundTime.count()) / static_cast<double>(std::max<clock::rep>(1, handTime.count()));
}

// The whole member call, the method looked up through the object's class on every call.
void BM_MemberCallRatio(benchmark::State& state)
{
    const auto args = state.range(0);
    compareCalls(state, "",
                 args == 0   ? "w:getX()"
                 : args == 1 ? "w:setX(i)"
                             : "w:move(1, 2, i)",
                 args == 0   ? "w:handGetX()"
                 : args == 1 ? "w:handSetX(i)"
                             : "w:handMove(1, 2, i)");
}

// The binder's own cost: the method fetched once, then only called.
void BM_FetchedMethodRatio(benchmark::State& state)
{
    const bool three = state.range(0) == 3;
    compareCalls(state, three ? "local f, h = w.move, w.handMove" : "local f, h = w.getX, w.handGetX",
                 three ? "f(w, 1, 2, i)" : "f(w)", three ? "h(w, 1, 2, i)" : "h(w)");
}

// A free function of the engine called through a local, its result kept.
void BM_GlobalFunctionRatio(benchmark::State& state)
{
    compareCalls(state, "local f, h = boundAdd, handAdd", "s = f(i, 2)", "s = h(i, 2)");
}

void BM_CallLuaField(benchmark::State& state)
{
    LuaBench bench;
    if(state.range(0) != 0) {
        g_lua.loadBuffer("w.onClick = function(self, x) return x end", "=bench");
        g_lua.safeCall(0, 0);
    }
    for(auto _ : state)
        benchmark::DoNotOptimize(bench.m_widget->callLuaField<bool>("onClick", 1));
}

} // namespace

BENCHMARK(BM_BoundMember0);
BENCHMARK(BM_HandWritten0);
BENCHMARK(BM_BoundMember1);
BENCHMARK(BM_HandWritten1);
BENCHMARK(BM_BoundMember3);
BENCHMARK(BM_HandWritten3);
BENCHMARK(BM_MemberCallRatio)->Arg(0)->Arg(1)->Arg(3)->ArgName("args");
BENCHMARK(BM_FetchedMethodRatio)->Arg(0)->Arg(3)->ArgName("args");
BENCHMARK(BM_GlobalFunctionRatio);
BENCHMARK(BM_CallLuaField)->Arg(0)->Arg(1)->ArgName("handler");
