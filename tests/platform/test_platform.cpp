/*
 * Checks the global g_platform object against real files in temporary directories and against
 * facts of the running process. Values that differ between machines are compared with the system's
 * own answer or only checked for their form. The URL test swaps in its own opener, so addresses
 * are collected instead of being opened.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <framework/platform/platform.h>
#include <tests/platform/logcapture.h>
#include <tests/support/filetime.h>
#include <tests/support/tempdir.h>

TEST(Platform, FileExistsOnlyForFiles)
{
    test::TempDir dir;
    const std::string file = dir.write("a.txt", "x");
    dir.makeDir("folder");
    EXPECT_TRUE(g_platform.fileExists(file));
    EXPECT_FALSE(g_platform.fileExists(dir.file("folder")));
    EXPECT_FALSE(g_platform.fileExists(dir.file("missing.txt")));
}

TEST(Platform, RemoveAndCopyFiles)
{
    test::TempDir dir;
    const std::string from = dir.write("from.txt", "new content");
    const std::string to = dir.write("to.txt", "old");
    // The destination already exists, so a copy has to replace its content. The copies below must
    // fail instead, and missing parent directories are not created.
    EXPECT_TRUE(g_platform.copyFile(from, to));
    EXPECT_EQ(dir.read("to.txt"), "new content");
    EXPECT_FALSE(g_platform.copyFile(dir.file("missing"), to));
    EXPECT_FALSE(g_platform.copyFile(from, dir.file("no/such/dir/x")));

    EXPECT_TRUE(g_platform.removeFile(to));
    EXPECT_FALSE(std::filesystem::exists(to));
    // Removing a file that is already gone counts as failure, and so does removing a directory,
    // even an empty one.
    EXPECT_FALSE(g_platform.removeFile(to));
    dir.makeDir("folder");
    EXPECT_FALSE(g_platform.removeFile(dir.file("folder")));
}

TEST(Platform, ModificationTimeInFileTimeUnits)
{
    test::TempDir dir;
    const std::string file = dir.write("dated.txt", "x");
    // 2021-01-01 00:00:00 UTC
    ASSERT_TRUE(test::setModificationTime(file, 1609459200, 0));
    // File time counts 100 ns units from 1601, which is 11644473600 s before 1970: (1609459200 +
    // 11644473600) * 10000000 = 132539328000000000. A missing file gives 0.
    EXPECT_EQ(g_platform.getFileModificationTime(file), 132539328000000000LL);
    EXPECT_EQ(g_platform.getFileModificationTime(dir.file("missing.txt")), 0);
}

TEST(Platform, DirectoriesEndWithSlash)
{
    test::TempDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before the temporary
    // directory goes away. The expected value is read back from the system, because a path may
    // resolve to another spelling.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(g_platform.getCurrentDir(), std::filesystem::current_path().generic_string() + "/");
    std::filesystem::current_path(previous);
    const std::string temp = g_platform.getTempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
}

TEST(Platform, ProcessAndMachineFacts)
{
    EXPECT_EQ(g_platform.getProcessId(), static_cast<int>(getpid()));
    EXPECT_EQ(g_platform.getOSName(), "");
    EXPECT_GT(g_platform.getTotalSystemMemory(), 0.0);
    // The processor's name is compared with the system's own in each system's tests.
    EXPECT_EQ(g_platform.traceback("Texture::load"), "\nat:\n\t[C++]: Texture::load");
}

TEST(Platform, ReadCommandLineReplacesTheList)
{
    // The list starts filled to show that old entries are dropped, not appended to.
    std::vector<std::string> args = {"stale", "list"};
    g_platform.readCommandLine(args);
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(std::filesystem::path(args[0]).stem(), "test_platform");
}

TEST(Platform, OpenUrlHandsOnlyWebAddressesToTheOpener)
{
    std::vector<std::string> opened;
    // The opener refers to a local vector while g_platform outlives this test, so it must be reset
    // before the vector is destroyed.
    g_platform.setUrlOpener([&](const std::string& url) { opened.push_back(url); });
    LogCapture log;
    g_platform.openUrl("https://example.test");
    g_platform.openUrl("example.test/news");
    g_platform.openUrl("file:///etc/passwd#http://");
    g_platform.setUrlOpener(nullptr);

    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test", "http://example.test/news"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("file:///etc/passwd#http://"), std::string::npos) << log.lines()[0];
}
