/*
 * Imports one style sheet and checks that the text edit and particles widgets made from it have
 * taken over the keys of their own classes.
 */
#include "uistyletestfixture.h"

#include <framework/ui/uiparticles.h>
#include <framework/ui/uitextedit.h>

namespace {

using UITextEditStyleTest = UIStyleTest;

} // namespace

// Style sheets make text edits and particles widgets through their Lua classes; the widget's
// own keys come first, then the class's.
TEST_F(UITextEditStyleTest, StyleSheetsMakeTextEditsAndParticlesWidgets)
{
    writeFile("edits.qzui", R"(PasswordEdit < UITextEdit
  width: 80
  height: 20
  text: abc
  text-hidden: true
  max-length: 4
  selection: 0 2

Sparks < UIParticles
  reference-pos: 0.5 1
)");
    ASSERT_TRUE(g_ui.importStyle("edits"));
    const UIWidgetPtr widget = g_ui.createWidget("PasswordEdit", g_ui.getRootWidget());
    // A failed creation gives null here too, so the assertion below reports it before the pointer
    // is used.
    const auto edit = widget ? widget->dynamic_self_cast<UITextEdit>() : nullptr;
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->getText(), "abc");
    EXPECT_EQ(edit->getCursorPos(), 3);
    EXPECT_EQ(edit->getDisplayedText(), "***");
    EXPECT_EQ(edit->getMaxLength(), 4u);
    EXPECT_EQ(edit->getSelection(), "ab");
    EXPECT_EQ(edit->getTextAlign(), Fw::AlignTopLeft);
    // Removing the selected "ab" leaves one character; 1 + 4 = 5 exceeds the limit of 4, so
    // nothing of "defg" goes in and the removal is not undone.
    edit->paste("defg");
    EXPECT_EQ(edit->getText(), "c") << "the selection goes first, then the insertion is refused as too long";

    const UIWidgetPtr sparks = g_ui.createWidget("Sparks", g_ui.getRootWidget());
    const auto particles = sparks ? sparks->dynamic_self_cast<UIParticles>() : nullptr;
    ASSERT_TRUE(particles);
    EXPECT_EQ(particles->getReferencePos(), PointF(0.5f, 1.0f));
    // Child 1 is the edit, the first widget made under the root; its remaining "c" shows as one
    // star.
    EXPECT_EQ(eval("root:getChildByIndex(1):getDisplayedText()"), "*") << "Lua sees the text edit class";
}
