#include <tests/scripts/scripttree.h>
#include <tests/support/runprogram.h>
#include <tests/support/tempdir.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Runs the shell commands with scripts/windeps/lib.sh sourced, in a folder of the test's own,
// which they get as $1.
test::ProgramResult withWindepsLib(const test::TempDir& folder, const std::string& commands)
{
    const std::string lib = std::string(ZX_SOURCE_DIR) + "/scripts/windeps/lib.sh";
    return test::runProgram(
        "/bin/bash", {"-c", "set -euo pipefail; source '" + lib + "'; " + commands, "bash", folder.path().string()},
        folder.path().string());
}

// A library's build that prints nothing for a long time is reported as still running at each
// interval while it runs, with its time so far; its own output goes to its log. The stand-in
// build ends once it has seen two such lines, however slow the machine, or after the tests'
// usual two minutes of waiting when none come.
TEST(WindepsProgress, TellsThatALongBuildStillRunsAtEachInterval)
{
    test::TempDir folder;
    const test::ProgramResult result =
        withWindepsLib(folder, "zx_build_reporting openssl \"$1/openssl.log\" 1 bash -c 'echo compiled; "
                               "end=$((SECONDS + 120)); "
                               "until [ \"$(grep -c \"still building openssl\" \"$1/said\")\" -ge 2 ] || "
                               "[ \"$SECONDS\" -ge \"$end\" ]; do sleep 0.1; done' "
                               "build \"$1\" 2>\"$1/said\"; cat \"$1/said\"");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::regex heartbeat("windeps: still building openssl \\([0-9]+ s\\)\n");
    const auto lines = std::distance(std::sregex_iterator(result.output.begin(), result.output.end(), heartbeat),
                                     std::sregex_iterator());
    EXPECT_GE(lines, 2) << result.output;
    EXPECT_EQ(folder.read("openssl.log"), "compiled\n");
}

// A build that fails is reported as failed: its exit status comes back.
TEST(WindepsProgress, ReturnsTheBuildsExitStatus)
{
    test::TempDir folder;
    const test::ProgramResult result =
        withWindepsLib(folder, "status=0; zx_build_reporting curl \"$1/curl.log\" 30 sh -c 'echo broken; exit 3' "
                               "|| status=$?; echo \"status $status\"");
    EXPECT_EQ(result.output, "status 3\n");
    EXPECT_EQ(folder.read("curl.log"), "broken\n");
}

TEST(WindepsProgress, TellsATimeInMinutesAndSeconds)
{
    test::TempDir folder;
    const test::ProgramResult result = withWindepsLib(folder, "for t in 0 45 60 120 150; do zx_duration \"$t\"; done");
    EXPECT_EQ(result.output, "0 s\n45 s\n1 min\n2 min\n2 min 30 s\n");
}

TEST(WindepsCommand, HelpPrintsTheUsageAndBuildsNothing)
{
    for(const char* help : {"--help", "-h"}) {
        const std::string output = runTouchingNothing("windeps.sh", {"--programs", help}, 0);
        EXPECT_EQ(output.rfind("Usage: scripts/windeps.sh [--programs]\n", 0), 0u) << output;
    }
}

// A word it does not take would otherwise start the libraries' cross-build of some minutes.
TEST(WindepsCommand, RefusesAWrongOptionBeforeAnything)
{
    expectRefused("windeps.sh",
                  {
                      {{"--program"}, "unknown option \"--program\""},
                      {{"--programs", "all"}, "unknown option \"all\""},
                  },
                  "Usage: scripts/windeps.sh");
}

} // namespace
