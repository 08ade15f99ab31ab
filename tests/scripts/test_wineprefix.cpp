#include <tests/support/runprogram.h>
#include <tests/support/scopedenv.h>
#include <tests/support/tempdir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A copy of scripts/lib beside stand-ins for wine and wineserver, which log their calls; wine
// tells the version in WINE_VERSION, and its first start makes the prefix's registry, or fails
// when WINEBOOT_FAILS is set. Each call of make() runs the rule on the folder "wine".
class WinePrefixRule : public ::testing::Test
{
protected:
    WinePrefixRule()
    {
        fs::copy(fs::path(ZX_SOURCE_DIR) / "scripts" / "lib", m_tree.file("lib"), fs::copy_options::recursive);
        tool("wine", "[ \"$1\" = --version ] && { echo \"$WINE_VERSION\"; exit 0; }\n"
                     "echo \"wine $*\" >>\"$CALLS\"\n"
                     "[ -n \"${WINEBOOT_FAILS:-}\" ] && [ \"$1\" = wineboot ] && exit 1\n"
                     "[ \"$1\" = wineboot ] && mkdir -p \"$WINEPREFIX\" && : >\"$WINEPREFIX/system.reg\"\n"
                     "exit 0\n");
        tool("wineserver", "echo \"wineserver $*\" >>\"$CALLS\"\n");
    }

    // The rule's result; the calls it made are in calls(), cleared on each run.
    test::ProgramResult make()
    {
        fs::remove(m_tree.file("calls"));
        const std::string path = m_tree.file("tools") + ":" + std::getenv("PATH");
        test::ScopedEnv searched("PATH", path.c_str());
        test::ScopedEnv calls("CALLS", m_tree.file("calls").c_str());
        return test::runProgram(
            "/bin/sh",
            {"-c", "zx_lib=$1/lib; . \"$zx_lib/wine.sh\"; zx_wine_prefix \"$1/wine\"", "sh", m_tree.path().string()},
            m_tree.path().string());
    }

    std::string calls() const { return m_tree.read("calls"); }
    std::string file(const std::string& relative) const { return m_tree.file(relative); }
    void append(const std::string& relative, const std::string& text) const
    {
        std::ofstream(m_tree.file(relative), std::ios::app) << text;
    }

private:
    void tool(const std::string& name, const std::string& body) const
    {
        const std::string file = m_tree.write("tools/" + name, "#!/bin/sh\n" + body);
        fs::permissions(file, fs::perms::owner_all);
    }

    test::TempDir m_tree;
};

// A prefix is made once, with the crash dialog off, and kept while Wine's version and the
// environment file hold; a change to either makes it again from nothing.
TEST_F(WinePrefixRule, IsMadeAgainOnlyWhenWinesVersionOrTheEnvironmentChanges)
{
    test::ScopedEnv version("WINE_VERSION", "wine-8.0");
    ASSERT_EQ(make().exitCode, 0) << calls();
    EXPECT_EQ(calls(), "wine wineboot --init\n"
                       "wine reg add HKCU\\Software\\Wine\\WineDbg /v ShowCrashDialog /t REG_DWORD /d 0 /f\n"
                       "wineserver -w\n");
    EXPECT_TRUE(fs::exists(file("wine/prefix/system.reg")));
    EXPECT_TRUE(fs::is_directory(file("wine/home")));

    const std::string left = file("wine/prefix/left-by-a-run");
    std::ofstream(left) << "kept";
    ASSERT_EQ(make().exitCode, 0);
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(fs::exists(left));

    test::ScopedEnv newer("WINE_VERSION", "wine-9.0");
    ASSERT_EQ(make().exitCode, 0);
    EXPECT_NE(calls().find("wine wineboot --init"), std::string::npos) << calls();
    EXPECT_FALSE(fs::exists(left));

    std::ofstream(left) << "kept";
    append("lib/wine.env", "WINEESYNC=0\n");
    ASSERT_EQ(make().exitCode, 0);
    EXPECT_NE(calls().find("wine wineboot --init"), std::string::npos) << calls();
    EXPECT_FALSE(fs::exists(left));
}

// A first start that fails leaves no prefix that counts as made: the rule says so, and the next
// use tries again.
TEST_F(WinePrefixRule, AFailedFirstStartIsToldAndTriedAgain)
{
    test::ScopedEnv version("WINE_VERSION", "wine-8.0");
    {
        test::ScopedEnv fails("WINEBOOT_FAILS", "1");
        const test::ProgramResult failed = make();
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.output.find("no Wine prefix could be made (see " + file("wine/wineboot.log") + ")"),
                  std::string::npos)
            << failed.output;
    }
    ASSERT_EQ(make().exitCode, 0);
    EXPECT_NE(calls().find("wine wineboot --init"), std::string::npos) << calls();
    EXPECT_TRUE(fs::exists(file("wine/prefix/system.reg")));
}

// Without Wine there is no prefix, and the rule tells which packages bring it.
TEST_F(WinePrefixRule, RefusesWithoutWine)
{
    test::ScopedEnv version("WINE_VERSION", "");
    const test::ProgramResult result = make();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("Wine is not installed"), std::string::npos) << result.output;
    EXPECT_EQ(calls(), "");
}

} // namespace
