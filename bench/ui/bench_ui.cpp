/*
 * Times two UI paths on widget trees built by hand: mouse-move dispatch through g_ui, and an
 * anchor layout pass. Each benchmark starts the Lua state and registers the UI functions before
 * creating widgets, and closes that state only after tearing the widgets down.
 */
#include <benchmark/benchmark.h>

#include <framework/lua/luainterface.h>
#include <framework/ui/uianchorlayout.h>
#include <framework/ui/uiluafunctions.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/uiwidget.h>

namespace {

Point s_mouse;

// 2,000 widgets: 40 panels of 49 children each under the root, the pointer moving over them.
void BM_MouseMoveOver2000Widgets(benchmark::State& state)
{
    g_lua.init();
    registerUiLuaFunctions();
    g_ui.setMousePositionSource([] { return s_mouse; });
    g_ui.init();
    const UIWidgetPtr root = g_ui.getRootWidget();
    root->setRect(Rect(0, 0, 1000, 1000));
    for(int p = 0; p < 40; ++p) {
        const UIWidgetPtr panel(new UIWidget);
        root->addChild(panel);
        // The panels form an 8 by 5 grid, 120 apart and 110 wide; p = 13 lands at (600, 120).
        panel->setRect(Rect((p % 8) * 120, (p / 8) * 120, 110, 110));
        for(int c = 0; c < 49; ++c) {
            const UIWidgetPtr child(new UIWidget);
            panel->addChild(child);
            // Seven by seven children, 15 apart: the last one ends at 90 + 14 = 104, inside the
            // panel's 110.
            child->setRect(Rect(panel->getX() + (c % 7) * 15, panel->getY() + (c / 7) * 15, 14, 14));
        }
    }
    int step = 0;
    for(auto _ : state) {
        InputEvent event;
        event.type = Fw::MouseMove;
        // The wrap limits match the grid, 8 * 120 by 5 * 120, so the pointer stays over it; step
        // 1000 gives (40, 400).
        event.mousePos = Point(step % 960, (step * 7) % 600);
        // Set before the dispatch, so that the manager's position source agrees with the event.
        s_mouse = event.mousePos;
        g_ui.inputEvent(event);
        ++step;
    }
    g_ui.terminate();
    g_ui.setMousePositionSource(nullptr);
    g_lua.closeLuaState();
}
BENCHMARK(BM_MouseMoveOver2000Widgets);

// 300 siblings, each anchored below the one before it.
void BM_AnchorLayoutOf300ChainedSiblings(benchmark::State& state)
{
    g_lua.init();
    registerUiLuaFunctions();
    const UIWidgetPtr parent(new UIWidget);
    parent->setRect(Rect(0, 0, 400, 10000));
    for(int i = 0; i < 300; ++i) {
        const UIWidgetPtr child(new UIWidget);
        parent->addChild(child);
        child->setSize(Size(100, 20));
    }
    const UILayoutPtr layout = parent->getLayout();
    // Held off while the 600 anchors are added, so that setup does not pay for a layout pass per
    // anchor.
    layout->disableUpdates();
    const auto anchors = stdext::static_pointer_cast<UIAnchorLayout>(layout);
    for(const UIWidgetPtr& child : parent->getChildren()) {
        anchors->addAnchor(child, Fw::AnchorTop, "prev", Fw::AnchorBottom);
        anchors->addAnchor(child, Fw::AnchorLeft, "parent", Fw::AnchorLeft);
    }
    layout->enableUpdates();
    for(auto _ : state)
        layout->update();
    parent->destroy();
    g_lua.closeLuaState();
}
BENCHMARK(BM_AnchorLayoutOf300ChainedSiblings);

} // namespace
