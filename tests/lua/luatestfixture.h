/*
 * Gives each test a Lua interpreter of its own and checks that the test returns what it took. The
 * data directory is mounted once for the suite, while the state is opened and closed around each
 * test. A derived fixture that overrides SetUp has to call this one before it touches g_lua.
 */
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>

using LogCapture = test::StdoutCapture;

/// A fresh Lua state over the test work directory (tests/lua/data mounted at the root).
class LuaTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(ZX_LUA_DATA_DIR));
    }
    static void TearDownTestSuite()
    {
        g_resources.removeSearchPath(ZX_LUA_DATA_DIR);
        g_resources.terminate();
    }

    void SetUp() override
    {
        // Counted before init, so objects and functions that init itself creates must also be gone
        // after the state closes.
        m_baseObjects = g_lua.getLiveObjectCount();
        m_baseFunctions = g_lua.getLiveFunctionCount();
        g_lua.init();
    }
    void TearDown() override
    {
        EXPECT_EQ(g_lua.stackSize(), 0) << "the test left values on the Lua stack";
        g_lua.closeLuaState();
        // Closing the state collects every userdata.
        EXPECT_EQ(g_lua.getLiveObjectCount(), m_baseObjects);
        EXPECT_EQ(g_lua.getLiveFunctionCount(), m_baseFunctions);
    }

    void run(const std::string& code) { test::runLua(code); }

    std::string eval(const std::string& expression) { return test::evalLua(expression); }

    int m_baseObjects = 0;
    int m_baseFunctions = 0;
};
