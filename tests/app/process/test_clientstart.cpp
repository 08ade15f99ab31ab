// The client's start on every system: the single-instance limit and the fatal error without a
// work directory, before any window exists.
#include <gtest/gtest.h>

#include <framework/core/instancelock.h>
#include <tests/app/process/clientprocess.h>
#include <tests/app/process/clienttest.h>
#include <tests/support/runprogram.h>
#include <tests/support/tempdir.h>

// The second client tells the user in its box and leaves once the box is closed.
TEST_F(ClientProcessTest, SecondInstanceExitsWithZeroBeforeStartingAnything)
{
    InstanceLock running;
    ASSERT_EQ(running.create(kLockName), InstanceLock::Result::Created);
    test::TempDir dir;
    writeFile(dir.file("init.lua"), "print('script ran')\n");

    ClientProcess client({{}, dir.path().string(), {}, false});
    closeBox("Zorvanex", "Return");
    EXPECT_EQ(client.finish(), 0);
    EXPECT_EQ(client.output(), "Zorvanex: Zorvanex client is already running.\n");
}

// The lock is the running client's: a client started meanwhile leaves, one started after the
// first has ended runs.
TEST_F(ClientProcessTest, AClientStartsOnceTheRunningOneHasEnded)
{
    test::TempDir dir;
    writeFile(dir.file("init.lua"), R"(
        g_window.setTitle("ZorvanexLockTest")
        print("running") io.stdout:flush()
    )" + std::string(kEndsOnStopFile));
    ClientProcess first({{}, dir.path().string(), {}, false});
    ASSERT_TRUE(first.waitForLine("running")) << first.output();

    ClientProcess second({{}, dir.path().string(), {}, false});
    closeBox("Zorvanex", "Return");
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(second.output(), "Zorvanex: Zorvanex client is already running.\n");

    writeFile(dir.file("stop"), "");
    EXPECT_EQ(first.finish(), 0) << first.output();
    // The stop is still there: the next client runs its script and ends.
    ClientProcess next({{}, dir.path().string(), {}, false});
    EXPECT_EQ(next.finish(), 0) << next.output();
    EXPECT_NE(next.output().find("running"), std::string::npos) << next.output();
    EXPECT_EQ(next.output().find("already running"), std::string::npos) << next.output();
}

// A fatal error shows its box, which holds the client until the user closes it; the box's text
// goes to standard error too.
TEST_F(ClientProcessTest, NoWorkDirectoryIsFatal)
{
    test::TempDir dir;
    ClientProcess client({{}, dir.path().string(), {}, false});
    const std::string text = "Unable to find work directory, the application cannot be initialized.";
    ASSERT_TRUE(client.waitForLine("FATAL ERROR: " + text)) << client.output();
    closeFatalBox("Return");
    EXPECT_EQ(client.finish(), test::kFatalExitCode);
    EXPECT_EQ(countOf(client.output(), text), 2) << "the log line and the box's text: " << client.output();
}
