#pragma once

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/netluafunctions.h>
#include <tests/net/nettestsupport.h>
#include <tests/support/tempdir.h>

/// Captures what the logger writes to standard output while it lives.
class StdoutCapture
{
public:
    StdoutCapture() : m_previous(std::cout.rdbuf(m_buffer.rdbuf())) {}
    ~StdoutCapture() { std::cout.rdbuf(m_previous); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string text() const { return m_buffer.str(); }
    size_t count(const std::string& needle) const
    {
        const std::string all = text();
        size_t n = 0;
        for(size_t pos = all.find(needle); pos != std::string::npos; pos = all.find(needle, pos + 1))
            ++n;
        return n;
    }

private:
    std::stringstream m_buffer;
    std::streambuf* m_previous;
};

/// A work directory holding "transport-ca.pem" from a CA made for the test suite, mounted as
/// the resource manager's work directory.
class NetTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_pki = new nettest::TestPki; }
    static void TearDownTestSuite()
    {
        delete s_pki;
        s_pki = nullptr;
    }
    static const nettest::TestPki& pki() { return *s_pki; }

    void SetUp() override
    {
        ASSERT_TRUE(pki().ok()) << "the openssl command could not make the test certificates";
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(m_workDir.path());
        m_workDir.write("net-test-marker", "work dir");
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.findWorkDir("net-test-marker"));
        installCa(pki().caFile());
    }
    void TearDown() override
    {
        nettest::pumpFor(20);
        Connection::setTimeoutMillisForTesting(0);
        g_resources.terminate();
        std::filesystem::current_path(m_previousDir);
    }

    void installCa(const std::string& file)
    {
        std::filesystem::copy_file(file, m_workDir.file("transport-ca.pem"), std::filesystem::copy_options::overwrite_existing);
    }
    void removeCa() { std::filesystem::remove(m_workDir.file("transport-ca.pem")); }

    nettest::LoopbackServer::Options tls(const std::string& leaf) const
    {
        nettest::LoopbackServer::Options options;
        options.certFile = pki().certFile(leaf);
        options.keyFile = pki().keyFile(leaf);
        return options;
    }

    static inline nettest::TestPki* s_pki = nullptr;
    test::TempDir m_workDir;
    std::filesystem::path m_previousDir;
};

/// NetTest with a fresh Lua state that knows the network classes.
class NetLuaTest : public NetTest
{
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        g_lua.init();
        registerNetLuaFunctions();
    }
    void TearDown() override
    {
        nettest::pumpFor(20);
        EXPECT_EQ(g_lua.stackSize(), 0);
        g_lua.closeLuaState();
        NetTest::TearDown();
    }

    void run(const std::string& code)
    {
        try {
            g_lua.loadBuffer(code, "=test");
            g_lua.safeCall(0, 0);
        } catch(const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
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
    bool evalTrue(const std::string& expression) { return eval(expression) == "true"; }
};
