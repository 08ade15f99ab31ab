// The POSIX forms of the directories (the root and the temporary folder from TMPDIR) and the
// processor's name from the proc file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <framework/platform/platform.h>
#include <tests/support/scopedenv.h>

using test::ScopedEnv;

TEST(Platform, RootAndTemporaryFolderEndWithSlash)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path("/");
    EXPECT_EQ(g_platform.getCurrentDir(), "//");
    std::filesystem::current_path(previous);

    {
        ScopedEnv tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(g_platform.getTempPath(), "/var/tmp/");
    }
    {
        ScopedEnv tmp("TMPDIR", nullptr);
        EXPECT_EQ(g_platform.getTempPath(), "/tmp/");
    }
}

// The first "model name" line of /proc/cpuinfo, read here line by line with its own rules.
TEST(Platform, CpuNameIsTheFirstProcessorsModelName)
{
    std::ifstream cpuInfo("/proc/cpuinfo");
    std::string line, expected;
    while(expected.empty() && std::getline(cpuInfo, line)) {
        const size_t colon = line.find(':');
        if(line.rfind("model name", 0) != 0 || colon == std::string::npos)
            continue;
        expected = line.substr(colon + 1);
        if(!expected.empty() && expected.front() == ' ')
            expected.erase(0, 1);
    }
    if(expected.empty())
        GTEST_SKIP() << "this system's /proc/cpuinfo names no model";
    EXPECT_EQ(g_platform.getCPUName(), expected);
}
