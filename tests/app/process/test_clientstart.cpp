// The client's start on every system: the single-instance limit and the fatal error without a
// work directory, before any window exists.
#include <gtest/gtest.h>

#include <framework/core/instancelock.h>
#include <tests/app/process/clientprocess.h>
#include <tests/app/process/clienttest.h>
#include <tests/support/runprogram.h>
#include <tests/support/tempdir.h>

TEST_F(ClientProcessTest, SecondInstanceExitsWithZeroBeforeStartingAnything)
{
    InstanceLock running;
    ASSERT_EQ(running.create(kLockName), InstanceLock::Result::Created);
    test::TempDir dir;
    writeFile(dir.file("init.lua"), "print('script ran')\n");

    ClientProcess client({{}, dir.path().string(), kNoDisplay, false});
    EXPECT_EQ(client.finish(), 0);
    EXPECT_EQ(client.output(), "Zorvanex: Zorvanex client is already running.\n");
}

// A fatal error shows its box, which holds the client until the user closes it; the box's text
// goes to standard error too.
TEST_F(ClientProcessTest, NoWorkDirectoryIsFatal)
{
    test::TempDir dir;
    ClientProcess client({{}, dir.path().string(), {}, false});
    const std::string text = "Unable to find work directory, the application cannot be initialized.";
    ASSERT_TRUE(client.waitForLine("FATAL ERROR: " + text)) << client.output();
    if(kClientShowsBoxes)
        closeFatalBox("Return");
    EXPECT_EQ(client.finish(), test::kFatalExitCode);
    EXPECT_EQ(countOf(client.output(), text), 2) << "the log line and the box's text: " << client.output();
}
