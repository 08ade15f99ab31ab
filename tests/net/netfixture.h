/*
 * Gives each network test a temporary current directory that holds a test CA file, and restores
 * the previous directory afterwards. Certificates are made once for a test suite, while the
 * directory and the resource manager are set up anew for each test. The Lua fixture wraps this,
 * opening its state after the base setup and closing it before the base teardown.
 */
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
#include <tests/support/luarunner.h>
#include <tests/support/stdoutcapture.h>

using StdoutCapture = test::StdoutCapture;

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
        ASSERT_TRUE(pki().ok()) << "the test certificates could not be made";
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(m_workDir.path());
        // The marker must exist before findWorkDir, which is given its name to look for.
        m_workDir.write("net-test-marker", "work dir");
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.findWorkDir("net-test-marker"));
        installCa(pki().caFile());
    }
    void TearDown() override
    {
        // Lets connections finish pending work while the resource manager is still running.
        nettest::pumpFor(20);
        // A static setting, which would otherwise carry over to the next test.
        Connection::setTimeoutMillisForTesting(0);
        g_resources.terminate();
        std::filesystem::current_path(m_previousDir);
    }

    // Overwriting lets a test replace the CA that SetUp has already copied; without it the copy
    // would throw.
    void installCa(const std::string& file)
    {
        std::filesystem::copy_file(file, m_workDir.file("transport-ca.pem"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void removeCa() { std::filesystem::remove(m_workDir.file("transport-ca.pem")); }

    // The leaf must be a name TestPki has made, such as good.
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
        // Whatever the test ran must have left the Lua stack balanced.
        EXPECT_EQ(g_lua.stackSize(), 0);
        g_lua.closeLuaState();
        NetTest::TearDown();
    }

    void run(const std::string& code) { test::runLua(code); }
    std::string eval(const std::string& expression) { return test::evalLua(expression); }
    bool evalTrue(const std::string& expression) { return eval(expression) == "true"; }
};
