#pragma once

#include <sstream>
#include <string>

#include "uitestfixture.h"

#include <framework/core/resourcemanager.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/ui/uimanager.h>
#include <tests/support/stdoutcapture.h>
#include <tests/support/tempdir.h>

// The widget fixture with the UI manager and a fresh resource directory for ".qzui" files.
class UIStyleTest : public UIWidgetTest
{
protected:
    void SetUp() override
    {
        UIWidgetTest::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
        g_ui.init();
        g_lua.pushObject(g_ui.getRootWidget());
        g_lua.setGlobal("root");
    }

    void TearDown() override
    {
        pumpDispatcher(2);
        g_ui.terminate();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
        UIWidgetTest::TearDown();
    }

    // The first top-level node of the markup text.
    static QZMLNodePtr node(const std::string& text)
    {
        std::istringstream in(text);
        return QZMLDocument::parse(in, "/test.qzui")->children().front();
    }

    void writeFile(const std::string& name, const std::string& text) { m_dir.write(name, text); }

    test::TempDir m_dir;
};
