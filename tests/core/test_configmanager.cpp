/*
 * Tests the manager that hands out Config objects by file name and treats one of them, the
 * settings, differently. The settings object exists from init() on and is written to its file by
 * terminate(), whereas other configs are dropped without saving. A file that cannot be parsed is
 * copied to a .bak file before it is overwritten. The fixture runs its own manager, while the
 * script test drives the global g_configs through Lua and has to start and stop it itself.
 */
#include <framework/core/configmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/core/resourcemanager.h>

#include <tests/support/moduletree.h>
#include <tests/support/resourcedirtest.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

// Counts overlapping matches too, as the search resumes one character after the last hit: "aa"
// occurs twice in "aaa".
int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for(size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

class ConfigManagerTest : public test::ResourceDirTest
{
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, because terminate() may still write
        // the settings into the directory.
        ResourceDirTest::SetUp();
        m_configs.init();
    }
    void TearDown() override
    {
        // Some tests have already called terminate() themselves, so it must tolerate a second
        // call.
        m_configs.terminate();
        ResourceDirTest::TearDown();
    }

    ConfigManager m_configs;
};

TEST_F(ConfigManagerTest, MissingSettingsFileIsWrittenAtTerminate)
{
    ASSERT_TRUE(m_configs.getSettings());
    // A null result means that no file was read. The settings object stays usable and remembers
    // the name for terminate().
    EXPECT_FALSE(m_configs.loadSettings("/settings.qzml"));
    m_configs.getSettings()->setValue("volume", "80");

    m_configs.terminate();
    EXPECT_FALSE(m_configs.getSettings());
    EXPECT_EQ(m_dir.read("settings.qzml"), "volume: 80\n");

    m_configs.init();
    const ConfigPtr settings = m_configs.loadSettings("/settings.qzml");
    ASSERT_TRUE(settings);
    // Loading hands back the manager's own settings object, so changes made through either pointer
    // are saved.
    EXPECT_EQ(settings, m_configs.getSettings());
    EXPECT_EQ(settings->getValue("volume"), "80");
}

TEST_F(ConfigManagerTest, BrokenSettingsStartEmptyAndAreKeptAsBackupAtTerminate)
{
    // The tab and the \r\n make the later comparison strict: the backup must hold the same bytes,
    // with no newline conversion.
    const std::string broken = "a: 1\n\tb: 2\r\n";
    m_dir.write("settings.qzml", broken);
    // An existing backup gets replaced by the newer broken file.
    m_dir.write("settings.qzml.bak", "an older backup\n");
    test::StdoutCapture log;
    EXPECT_FALSE(m_configs.loadSettings("/settings.qzml"));
    EXPECT_THAT(log.text(), HasSubstr("ERROR: Unable to parse configuration file '/settings.qzml': "));
    EXPECT_FALSE(m_configs.getSettings()->exists("a"));

    m_configs.getSettings()->setValue("fresh", "yes");
    m_configs.terminate();
    EXPECT_EQ(m_dir.read("settings.qzml"), "fresh: yes\n");
    EXPECT_EQ(m_dir.read("settings.qzml.bak"), broken);
    // The warning names the backup by its path on disk, not by the path inside the mounted tree.
    EXPECT_THAT(log.text(),
                HasSubstr("WARNING: Configuration file '/settings.qzml' could not be loaded; it was kept as '" +
                          m_dir.dir() + "/settings.qzml.bak'"));

    // Only the file that failed is kept: later saves leave the backup alone.
    m_configs.init();
    ASSERT_TRUE(m_configs.loadSettings("/settings.qzml"));
    m_configs.getSettings()->setValue("fresh", "again");
    m_configs.terminate();
    EXPECT_EQ(m_dir.read("settings.qzml"), "fresh: again\n");
    EXPECT_EQ(m_dir.read("settings.qzml.bak"), broken);
}

TEST_F(ConfigManagerTest, EmptyNamesAreRefused)
{
    test::StdoutCapture log;
    EXPECT_FALSE(m_configs.loadSettings(""));
    EXPECT_FALSE(m_configs.load(""));
    // Each of the two refused calls logs the message once.
    EXPECT_EQ(countOf(log.text(), "ERROR: Must provide a configuration file to load.\n"), 2);

    // create goes on without a name: a config whose save fails.
    const ConfigPtr nameless = m_configs.create("");
    ASSERT_TRUE(nameless);
    EXPECT_FALSE(nameless->save());
}

TEST_F(ConfigManagerTest, LoadReturnsTheLoadedObjectWithoutReadingAgain)
{
    m_dir.write("other.qzml", "key: first\n");
    m_dir.write("settings.qzml", "key: s\n");
    ASSERT_TRUE(m_configs.loadSettings("/settings.qzml"));

    const ConfigPtr other = m_configs.load("/other.qzml");
    ASSERT_TRUE(other);
    // The changed file shows whether load() reads again: it returns the first object, still with
    // "first".
    m_dir.write("other.qzml", "key: second\n");
    EXPECT_EQ(m_configs.load("/other.qzml"), other);
    EXPECT_EQ(m_configs.load("/other.qzml")->getValue("key"), "first");
    EXPECT_EQ(m_configs.get("/other.qzml"), other);

    // The settings are kept apart from the other configs, so get() does not find them even though
    // they are loaded.
    EXPECT_FALSE(m_configs.get("/settings.qzml"));
    EXPECT_FALSE(m_configs.load("/absent.qzml"));
    // A failed load() leaves no entry behind.
    EXPECT_FALSE(m_configs.get("/absent.qzml"));
}

TEST_F(ConfigManagerTest, CreateOverExistingMissingAndBrokenFiles)
{
    m_dir.write("valid.qzml", "key: kept\n");
    const ConfigPtr valid = m_configs.create("/valid.qzml");
    ASSERT_TRUE(valid);
    EXPECT_EQ(valid->getValue("key"), "kept");
    // An existing file that parses is loaded and left as it was.
    EXPECT_EQ(m_dir.read("valid.qzml"), "key: kept\n");

    const ConfigPtr fresh = m_configs.create("/fresh.qzml");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(m_configs.get("/fresh.qzml"), fresh);
    // The file is written during create(), and an empty document is saved as a single newline.
    EXPECT_EQ(m_dir.read("fresh.qzml"), "\n");

    m_dir.write("broken.qzml", "key: [a\\q]\n");
    test::StdoutCapture log;
    const ConfigPtr broken = m_configs.create("/broken.qzml");
    ASSERT_TRUE(broken);
    // One create() call logs the parse error twice, so the exact count is checked.
    EXPECT_EQ(countOf(log.text(), "ERROR: Unable to parse configuration file '/broken.qzml': "), 2);
    EXPECT_EQ(m_dir.read("broken.qzml"), "\n");
    // The unreadable text survives in the backup, while the file itself now holds the new, empty
    // document.
    EXPECT_EQ(m_dir.read("broken.qzml.bak"), "key: [a\\q]\n");
    EXPECT_EQ(m_configs.get("/broken.qzml"), broken);
}

TEST_F(ConfigManagerTest, UnloadAndTerminateDoNotSaveOtherConfigs)
{
    m_dir.write("a.qzml", "key: a\n");
    m_dir.write("b.qzml", "key: b\n");
    EXPECT_FALSE(m_configs.unload("/a.qzml"));

    const ConfigPtr a = m_configs.load("/a.qzml");
    const ConfigPtr b = m_configs.load("/b.qzml");
    ASSERT_TRUE(a && b);
    a->setValue("key", "changed");
    b->setValue("key", "changed");

    EXPECT_TRUE(m_configs.unload("/a.qzml"));
    EXPECT_FALSE(m_configs.get("/a.qzml"));
    // The pointer held here keeps the object alive, but the manager has unloaded it, so it has no
    // document.
    EXPECT_FALSE(a->isLoaded());
    EXPECT_FALSE(m_configs.unload("/a.qzml"));

    // This unloads b as well. Neither change reaches the disk, since save() was not called.
    m_configs.terminate();
    EXPECT_FALSE(b->isLoaded());
    EXPECT_EQ(m_dir.read("a.qzml"), "key: a\n");
    EXPECT_EQ(m_dir.read("b.qzml"), "key: b\n");
}

// The functions the next test calls, bound as the client binds them.
void bindForScripts()
{
    g_lua.registerSingletonClass("g_configs");
    // Scripts work on the global manager, not on the fixture's m_configs.
    g_lua.bindSingletonFunction("g_configs", "getSettings", &ConfigManager::getSettings, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "get", &ConfigManager::get, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "loadSettings", &ConfigManager::loadSettings, &g_configs);
    g_lua.bindSingletonFunction("g_configs", "load", &ConfigManager::load, &g_configs);
    g_lua.registerClass<Config>();
    g_lua.bindClassMemberFunction<Config>("save", &Config::save);
    g_lua.bindClassMemberFunction<Config>("setValue", &Config::setValue);
    g_lua.bindClassMemberFunction<Config>("setList", &Config::setList);
    g_lua.bindClassMemberFunction<Config>("setNode", &Config::setNode);
    g_lua.bindClassMemberFunction<Config>("getNode", &Config::getNode);
    g_lua.bindClassMemberFunction<Config>("mergeNode", &Config::mergeNode);
}

// The way the client's scripts use the settings and other configs.
TEST_F(ConfigManagerTest, ScriptsKeepSettingsAndNodesAsTables)
{
    g_lua.init();
    bindForScripts();
    g_configs.init();
    m_dir.write("window.qzml", "window:\n  width: 800\n  title: \"main window\"\n");

    // Evaluates an expression in a chunk of its own. tostring() turns nil and booleans into text,
    // so one string popped from the stack covers every case.
    const auto eval = [](const std::string& expression) {
        g_lua.loadBuffer("return tostring(" + expression + ")", "=test");
        g_lua.safeCall(0, 1);
        return g_lua.popString();
    };
    // The results are Lua globals because eval() runs separate chunks, which cannot see the locals
    // window and node.
    g_lua.loadBuffer(R"(
        settings = g_configs.loadSettings('/settings.qzml')
        g_configs.getSettings():setValue('volume', '80')
        g_configs.getSettings():setList('recent', {'a', 'b'})
        local window = g_configs.load('/window.qzml')
        local node = window:getNode('window')
        node.height = 600
        window:setNode('window', node)
        window:mergeNode('extra', {flag = true})
        saved = window:save()
        sameObject = g_configs.get('/window.qzml') == window
        width = window:getNode('window').width
        missing = window:getNode('nothing')
    )",
                     "=test");
    g_lua.safeCall(0, 0);

    // No settings file exists yet, so loadSettings() gives nil, yet getSettings() accepted the
    // script's writes.
    EXPECT_EQ(eval("settings"), "nil");
    EXPECT_EQ(eval("sameObject"), "true");
    EXPECT_EQ(eval("saved"), "true");
    EXPECT_EQ(eval("width"), "800");
    EXPECT_EQ(eval("missing"), "nil");
    const std::string window = m_dir.read("window.qzml");
    // The script's edit reached the document through setNode(). The number 600 and the boolean
    // true are written as plain text, and the title loses its quotes.
    EXPECT_THAT(window, HasSubstr("  height: 600\n"));
    EXPECT_THAT(window, HasSubstr("  title: main window\n"));
    EXPECT_THAT(window, HasSubstr("extra:\n  flag: true\n"));

    g_configs.terminate();
    g_lua.closeLuaState();
    // The script saved only the window config; terminate() wrote these settings.
    EXPECT_EQ(m_dir.read("settings.qzml"), "volume: 80\nrecent:\n  - a\n  - b\n");
}

} // namespace
