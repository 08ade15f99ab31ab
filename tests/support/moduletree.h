#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <framework/core/modulemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>

#include <tests/support/tempdir.h>
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>

namespace test {

/// What a generated ".qzmod" file holds. Empty lists and code are left out of the file; keys
/// holds further "key: value" lines, written as given (so malformed values can be tried).
struct ModuleDescription
{
    // Default initialisers, so that designated initialisers may leave members out.
    std::string name{};
    std::vector<std::pair<std::string, std::string>> keys{};
    std::vector<std::string> dependencies{};
    std::vector<std::string> scripts{};
    std::vector<std::string> loadLater{};
    std::string onLoad{};
    std::string onUnload{};
};

/// A tree of module folders in a temporary directory, to be mounted at the root of the
/// virtual file system. The description text is written here by hand, not by the engine's
/// own emitter, so that a fault shared by both cannot hide.
class ModuleTree
{
public:
    /// Writes "<folder>/<file>.qzmod" (file defaults to the module's name); returns its
    /// virtual path.
    std::string addModule(const std::string& folder, const ModuleDescription& description,
                          const std::string& file = std::string()) const;
    /// Writes any file of the tree; returns its virtual path.
    std::string addFile(const std::string& relative, const std::string& content) const;

    /// The description text addModule writes.
    static std::string descriptionText(const ModuleDescription& description);

    /// The operating-system directory, in the form the search path takes.
    std::string root() const { return m_dir.dir(); }

private:
    TempDir m_dir;
};

using StdoutCapture = test::StdoutCapture;

/// A fresh Lua state over a module tree mounted at the root; g_modules is emptied after each
/// test. Scripts of the tree append to the global table "events" (see trace()).
class ModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(m_tree.root()));
        g_lua.init();
        run("events = {}");
    }
    void TearDown() override
    {
        g_modules.clear();
        EXPECT_EQ(g_lua.stackSize(), 0) << "the test left values on the Lua stack";
        g_lua.closeLuaState();
        g_resources.removeSearchPath(m_tree.root());
        g_resources.terminate();
    }

    void run(const std::string& code) { test::runLua(code); }

    std::string eval(const std::string& expression) { return test::evalLua(expression); }

    /// The entries of "events", joined by spaces.
    std::string trace() { return eval("table.concat(events, ' ')"); }

    /// Lua code that appends the text to "events".
    static std::string note(const std::string& text) { return "table.insert(events, '" + text + "')"; }

    ModuleTree m_tree;
};

} // namespace test
