/*
 * Checks how declarations become stored styles and how stored styles become widgets. Text is
 * either written to a resource file and imported by name, or parsed by node() and imported
 * directly; getStyle then shows the merged result, and createWidget, loadUI or displayUI build
 * from it. Failures come back as false or null, mostly with a log line, so those tests capture
 * standard output and check both. Styles pile up in the global manager during a test, which is why
 * some steps call clearStyles first.
 */
#include "uistyletestfixture.h"

namespace {

class UIManagerStyleTest : public UIStyleTest
{
protected:
    // The tags of the style's children in order.
    static Lines tags(const QZMLNodePtr& style)
    {
        Lines result;
        for(const QZMLNodePtr& child : style->children())
            result.push_back(child->tag());
        return result;
    }
};

} // namespace

TEST_F(UIManagerStyleTest, ClassStylesAreMadeOnFirstLookupAndOtherNamesAreUnknown)
{
    // A widget class needs no declaration: its style is made at the first lookup and kept, so the
    // second lookup returns the same node.
    const QZMLNodePtr style = g_ui.getStyle("UIWidget");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->tag(), "UIWidget");
    EXPECT_EQ(style->valueAt<std::string>("__class"), "UIWidget");
    EXPECT_EQ(g_ui.getStyle("UIWidget"), style);
    EXPECT_FALSE(g_ui.getStyle("Panel"));
    EXPECT_EQ(g_ui.getStyleClass("Panel"), "");
    EXPECT_EQ(g_ui.getStyleClass("UILabel"), "UILabel");
    g_ui.clearStyles();
    // style still holds the old node, so the new one cannot reuse its address and the comparison
    // does prove a rebuild.
    EXPECT_NE(g_ui.getStyle("UIWidget"), style);
}

TEST_F(UIManagerStyleTest, AStyleCarriesItsBaseChainOverriddenByItsOwn)
{
    writeFile("buttons.qzui", R"(Button < UIWidget
  color: red
  width: 10
  Icon
    id: buttonIcon

OkButton < Button
  color: blue
  Label
    id: okLabel
)");
    // The name may be given without its extension; the import adds it.
    ASSERT_TRUE(g_ui.importStyle("buttons"));
    const QZMLNodePtr ok = g_ui.getStyle("OkButton");
    ASSERT_TRUE(ok);
    EXPECT_EQ(g_ui.getStyleClass("OkButton"), "UIWidget");
    EXPECT_EQ(ok->valueAt<std::string>("color"), "blue");
    EXPECT_EQ(ok->valueAt<int>("width"), 10);
    // Keys from the base come first. OkButton's own color replaces the value in place and so stays
    // second, while its new child Label goes to the end.
    EXPECT_EQ(tags(ok), (Lines{"__class", "color", "width", "Icon", "Label"}));
    // The stored style shares nothing with the base.
    EXPECT_NE(ok->get("Icon"), g_ui.getStyle("Button")->get("Icon"));
}

TEST_F(UIManagerStyleTest, AUniqueStyleGivesWayOnlyToAnotherUniqueDeclaration)
{
    g_ui.importStyleFromQZML(node("Panel < UIWidget\n  color: green\n"));
    g_ui.importStyleFromQZML(node("#Dialog < UIWidget\n  color: red\n"));
    EXPECT_EQ(g_ui.getStyle("Dialog")->valueAt<std::string>("__unique"), "true");
    EXPECT_EQ(g_ui.getStyle("Dialog")->tag(), "Dialog");

    // Without the # the whole declaration is dropped: color stays red, neither this blue nor
    // Panel's green.
    g_ui.importStyleFromQZML(node("Dialog < Panel\n  color: blue\n"));
    EXPECT_EQ(g_ui.getStyle("Dialog")->valueAt<std::string>("color"), "red");

    // With the # the old style is replaced, not merged: color is now Panel's green, where a merge
    // would have kept red. Extra blanks around the names do not matter.
    g_ui.importStyleFromQZML(node("#Dialog  <  Panel \n  opacity: 0.5\n"));
    EXPECT_EQ(g_ui.getStyle("Dialog")->valueAt<std::string>("color"), "green");
    EXPECT_TRUE(g_ui.getStyle("Dialog")->get("opacity"));
    // Inherited uniqueness: a style of a unique base is unique too.
    g_ui.importStyleFromQZML(node("Alert < Dialog\n  color: red\n"));
    // Alert got __unique from Dialog along with the other keys, so this plain declaration is
    // refused. Had it been taken, color would be green.
    g_ui.importStyleFromQZML(node("Alert < Panel\n"));
    EXPECT_EQ(g_ui.getStyle("Alert")->valueAt<std::string>("color"), "red");
}

TEST_F(UIManagerStyleTest, BadDeclarationsFailTheImportAndKeepTheEarlierOnes)
{
    test::StdoutCapture log;
    // The first names two bases and the second none. A bare name asks for a widget in a UI file,
    // but it is no style declaration.
    for(const std::string bad : {"A < B < C", "Window"}) {
        SCOPED_TRACE(bad);
        writeFile("bad.qzui", "Good < UIWidget\n" + bad + "\n  color: red\n");
        // Without this, Good from the first round would satisfy the check in the second.
        g_ui.clearStyles();
        log.clear();
        EXPECT_FALSE(g_ui.importStyle("bad.qzui"));
        EXPECT_EQ(log.count("Failed to import UI styles from 'bad.qzui': "), 1u) << log.text();
        EXPECT_EQ(log.count("not a valid style declaration"), 1u) << log.text();
        EXPECT_TRUE(g_ui.getStyle("Good"));
    }

    log.clear();
    writeFile("undefined.qzui", "Orphan < Nowhere\n");
    EXPECT_FALSE(g_ui.importStyle("undefined"));
    EXPECT_EQ(log.count("Failed to import UI styles from 'undefined.qzui': base style 'Nowhere', is not defined"), 1u)
        << log.text();
    EXPECT_FALSE(g_ui.getStyle("Orphan"));

    log.clear();
    EXPECT_FALSE(g_ui.importStyle("missing"));
    EXPECT_EQ(log.count("Failed to import UI styles from 'missing.qzui': "), 1u) << log.text();
}

TEST_F(UIManagerStyleTest, CreationRunsCreateAttachOnCreateStyleChildrenAndOnSetupInOrder)
{
    // onCreate notes the parent's id because the widget's own id comes from its style, which is
    // applied later. The widget must already be attached by then, or getParent would give nil and
    // the handler would fail.
    run(R"(
        Traced = {}
        function Traced.create()
            local w = UIWidget.create()
            w.onCreate = function(self)
                table.insert(events, 'onCreate under ' .. self:getParent():getId())
            end
            w.onStyleApply = function(self, name)
                table.insert(events, 'style ' .. self:getId() .. ' ' .. name)
            end
            w.onSetup = function(self) table.insert(events, 'onSetup ' .. self:getId()) end
            return w
        end
    )");
    // Box replaces the __class it gets from UIWidget, so the window and the nested boxes are all
    // made by Traced.create.
    writeFile("window.qzui", R"(Box < UIWidget
  __class: Traced

Window < Box
  id: window
  Box
    id: first
    Box
      id: inner
  Box
    id: second

Window
  color: red
)");
    const UIWidgetPtr window = g_ui.displayUI("window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->getParent(), g_ui.getRootWidget());
    EXPECT_EQ(window->getColor(), Color::red);
    // Building goes depth first: inner is set up before first, second is not begun until first is
    // done, and the window's onSetup runs last, when its whole subtree exists.
    EXPECT_EQ(takeEvents(),
              (Lines{"onCreate under root", "style window Window", "onCreate under window", "style first Box",
                     "onCreate under first", "style inner Box", "onSetup inner", "onSetup first",
                     "onCreate under window", "style second Box", "onSetup second", "onSetup window"}));
    // The child declarations left the widget's style; the attributes stayed.
    EXPECT_EQ(tags(window->getStyle()), (Lines{"__class", "id", "color"}));
    EXPECT_EQ(window->getChildCount(), 2);
}

TEST_F(UIManagerStyleTest, LoadUIFailuresAreLoggedAndKeepWhatWasMade)
{
    test::StdoutCapture log;
    // The first line declares a style and the two bare names ask for widgets. One is already under
    // the root when two is refused, and the failed call leaves it there.
    writeFile("two.qzui", "Panel < UIWidget\nPanel\n  id: one\nPanel\n  id: two\n");
    EXPECT_FALSE(g_ui.displayUI("two"));
    EXPECT_EQ(log.count("failed to load UI from 'two.qzui': cannot have multiple main widgets in qzui files"), 1u)
        << log.text();
    EXPECT_TRUE(g_ui.getRootWidget()->getChildById("one"));
    EXPECT_FALSE(g_ui.getRootWidget()->getChildById("two"));

    log.clear();
    writeFile("styles.qzui", "Label < UIWidget\n");
    // A file of styles alone yields no widget, and that is no error: the result is null, the log
    // stays empty and the style is stored.
    EXPECT_FALSE(g_ui.loadUI("styles.qzui", nullptr));
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(g_ui.getStyle("Label"));

    EXPECT_FALSE(g_ui.createWidget("Nowhere", nullptr));
    EXPECT_EQ(log.count("failed to create widget from style 'Nowhere': 'Nowhere' is not a defined style"), 1u)
        << log.text();

    // A class without a create function, made under a parent.
    log.clear();
    // Plain has no create, so there is no widget to attach. Attaching is tried before the result
    // is checked, so the warning comes ahead of the error.
    run("Plain = {}");
    g_ui.importStyleFromQZML(node("Thing < UIWidget\n  __class: Plain\n"));
    EXPECT_FALSE(g_ui.createWidget("Thing", g_ui.getRootWidget()));
    const std::string text = log.text();
    const size_t warning = text.find("attempt to add a null child into a UIWidget");
    const size_t error =
        text.find("failed to create widget from style 'Thing': unable to create widget of type 'Plain'");
    ASSERT_NE(warning, std::string::npos) << text;
    ASSERT_NE(error, std::string::npos) << text;
    EXPECT_LT(warning, error);
}

TEST_F(UIManagerStyleTest, LuaCreatesWidgetsFromStylesAndNodeTables)
{
    g_ui.importStyleFromQZML(node("Panel < UIWidget\n  color: red\n"));
    run("made = g_ui.createWidget('Panel', root)");
    EXPECT_EQ(eval("made:getParent():getId()"), "root");
    EXPECT_EQ(eval("g_ui.getStyleClass('Panel')"), "UIWidget");
    // Scripts see a failure as nil or false, not as a Lua error.
    EXPECT_EQ(eval("tostring(g_ui.createWidget('Nowhere'))"), "nil");
    EXPECT_EQ(eval("g_ui.importStyle('missing')"), "false");
}
