#include <tests/scripts/scripttree.h>

#include <launcher/entry.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// What the launcher itself prints for --help.
std::string launcherUsage()
{
    std::ostringstream out, err;
    EXPECT_EQ(launcher::runLauncher({"--help"}, launcher::BuildSettings{}, out, err), 0);
    return err.str();
}

// --help tells the script's usage and the launcher's own, and neither starts a server nor makes
// an installation folder, a build folder or anything else.
TEST(RunLauncher, HelpPrintsTheLaunchersUsageAndStartsNothing)
{
    const std::string usage = launcherUsage();
    ASSERT_EQ(usage.rfind("Usage of ZorvanexLauncher:\n", 0), 0u) << usage;
    for(const Arguments& arguments :
        {Arguments{"--help"}, Arguments{"--windows", "-h"}, Arguments{"--play", "-help"}}) {
        const std::string output = runTouchingNothing("run-launcher.sh", arguments, 0);
        EXPECT_EQ(output.rfind("Usage: scripts/run-launcher.sh [--windows] [LAUNCHER-FLAG...]\n", 0), 0u) << output;
        ASSERT_GE(output.size(), usage.size());
        EXPECT_EQ(output.substr(output.size() - usage.size()), usage) << output;
    }
}

// What the launcher would refuse is refused before anything is built or started; -root too,
// since the demo gives the launcher the installation folder that it waits on.
TEST(RunLauncher, RefusesAWrongOptionBeforeAnything)
{
    expectRefused("run-launcher.sh",
                  {
                      {{"--instal"}, "unknown option --instal"},
                      {{"--windows", "--verify", "--linux"}, "unknown option --linux"},
                      {{"install"}, "unexpected argument \"install\""},
                      {{"---play"}, "bad flag syntax: ---play"},
                      {{"--install=yes"}, "invalid boolean value \"yes\" for flag --install=yes"},
                      {{"-preview-dpi", "wide"}, "invalid value \"wide\" for flag -preview-dpi"},
                      {{"--result"}, "flag needs an argument: --result"},
                      {{"--root", "/tmp/elsewhere"}, "the installation folder is ZX_DEMO_ROOT's"},
                      {{"--root=/tmp/elsewhere"}, "the installation folder is ZX_DEMO_ROOT's"},
                  },
                  "Usage of ZorvanexLauncher:");
}

} // namespace
