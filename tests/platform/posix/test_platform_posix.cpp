// The POSIX forms of the directories: the root and the temporary folder from TMPDIR.
#include <gtest/gtest.h>

#include <filesystem>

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
