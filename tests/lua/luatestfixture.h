#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>

/// Captures what the logger writes to standard output while it lives.
class LogCapture
{
public:
    LogCapture() : m_previous(std::cout.rdbuf(m_buffer.rdbuf())) {}
    ~LogCapture() { std::cout.rdbuf(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return m_buffer.str(); }
    /// The lines that begin with the error prefix.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> lines;
        std::string all = text();
        size_t pos = 0;
        while((pos = all.find("ERROR: ", pos)) != std::string::npos) {
            const size_t end = all.find("\nERROR: ", pos + 1);
            lines.push_back(all.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            pos = end == std::string::npos ? all.size() : end + 1;
        }
        return lines;
    }
    void clear() { m_buffer.str(std::string()); }

private:
    std::stringstream m_buffer;
    std::streambuf* m_previous;
};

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

    /// Runs a chunk of Lua; a Lua error fails the test.
    void run(const std::string& code)
    {
        try {
            g_lua.loadBuffer(code, "=test");
            g_lua.safeCall(0, 0);
        } catch(const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }

    /// Evaluates an expression and returns its text form (tostring).
    std::string eval(const std::string& expression)
    {
        std::string result;
        try {
            g_lua.loadBuffer("return tostring(" + expression + ")", "=test");
            g_lua.safeCall(0, 1);
            result = g_lua.popString();
        } catch(const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        return result;
    }

    int m_baseObjects = 0;
    int m_baseFunctions = 0;
};
