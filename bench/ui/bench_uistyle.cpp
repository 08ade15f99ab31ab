/*
 * Times loading a generated style sheet with 300 rows and toggling the hover state of one row.
 * StyleBench writes the sheet to a temporary directory, adds that as a resource search path and
 * starts the Lua, resource and UI globals, then undoes it all in its destructor. Each benchmark
 * declares the fixture first, so its widget pointers are released before the globals go down.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <framework/core/eventdispatcher.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>

namespace {

// A style sheet whose window holds 300 rows, each anchored below the one before it and styled
// with hover, pressed and checked blocks.
std::string windowSheet()
{
    std::string sheet = R"(Row < UIWidget
  height: 20
  margin-top: 1
  color: white
  background-color: #202020
  border: 1 #404040
  $hover:
    background-color: #303030
    color: yellow
  $pressed:
    background-color: #505050
  $checked !disabled:
    border-color: #c0c000

Window < UIWidget
  size: 400 7000

Window
  id: window
)";
    // Two spaces nest a Row under the closing Window block and four make the next lines its
    // properties; the ids run from row0 to row299.
    for(int i = 0; i < 300; ++i) {
        sheet += "  Row\n    id: row" + std::to_string(i) +
                 "\n    anchors.top: prev.bottom\n    anchors.left: parent.left\n    anchors.right: parent.right\n";
    }
    return sheet;
}

// The manager and a resource directory holding the sheet for the benchmark's lifetime.
class StyleBench
{
public:
    StyleBench()
    {
        // The process id keeps concurrent runs out of each other's directory, which the destructor
        // deletes.
        m_dir = std::filesystem::temp_directory_path() / ("zx-bench-uistyle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // The temporary stream closes at the end of this statement, so the sheet is on disk before
        // anything loads it.
        std::ofstream(m_dir / "window.qzui") << windowSheet();
        g_lua.init();
        registerUiLuaFunctions();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string() + "/");
        g_ui.init();
        g_ui.getRootWidget()->setRect(Rect(0, 0, 400, 7000));
    }
    ~StyleBench()
    {
        // Events still queued run while the UI and Lua are up.
        g_dispatcher.poll();
        g_ui.terminate();
        g_resources.removeSearchPath(m_dir.string() + "/");
        g_resources.terminate();
        g_lua.closeLuaState();
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
};

void BM_LoadUIOf300WidgetsWithStateBlocksAndAnchors(benchmark::State& state)
{
    StyleBench bench;
    for(auto _ : state) {
        const UIWidgetPtr window = g_ui.loadUI("/window", g_ui.getRootWidget());
        // Only loadUI is timed; the check and the teardown run with the clock stopped.
        state.PauseTiming();
        // SkipWithError does not leave the loop body, hence the second null test before destroy.
        if(!window || window->getChildCount() != 300)
            state.SkipWithError("the window was not made");
        g_dispatcher.poll();
        if(window)
            window->destroy();
        g_dispatcher.poll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadUIOf300WidgetsWithStateBlocksAndAnchors)->Unit(benchmark::kMillisecond);

// One row's hover turning on and off: the reset and the merge of the matching blocks.
void BM_UpdateStyleOnAHoverChange(benchmark::State& state)
{
    StyleBench bench;
    const UIWidgetPtr window = g_ui.loadUI("/window", g_ui.getRootWidget());
    const UIWidgetPtr row = window ? window->getChildById("row150") : nullptr;
    // A failed load also leaves row null, so one test covers both cases.
    if(!row) {
        state.SkipWithError("the window was not made");
        return;
    }
    bool hovered = false;
    for(auto _ : state) {
        // Flipping on each pass makes every setState a real change; the reported time averages
        // turning on and turning off.
        hovered = !hovered;
        row->setState(Fw::HoverState, hovered);
    }
    window->destroy();
}
BENCHMARK(BM_UpdateStyleOnAHoverChange);

} // namespace
