#include <tests/scripts/scripttree.h>

#include <launcher/entry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// Stand-ins for the programs a run builds: the sample's tools, its game server and the release
// server, which print what the script reads from their logs, and the launcher, which logs its
// call and whether the installation folder it is given is there.
void addDemoPrograms(ScriptTree& tree)
{
    tree.addFolder("sample");
    tree.addProgram("scripts/sample-pki.sh", "mkdir -p \"$1\" && : >\"$1/ca.pem\"");
    const std::string bin = "build/launcher-demo/bin/";
    for(const char* program : {"make_sample_world", "make_sample_fonts", "Zorvanex"})
        tree.addProgram(bin + program);
    tree.addProgram(bin + "sample_game_server", "echo port 7171; echo rsa 7777; exec sleep 600");
    tree.addProgram(bin + "fake_release_server",
                    "echo port 4443; echo authority \"$1/ca.pem\"; echo key 00ff; exec sleep 600");
    tree.addProgram(bin + "ZorvanexLauncher",
                    "[ -d \"${1#--root=}\" ] && echo \"root there\" >>\"" + tree.file("calls.log") + "\"\nexit 0");
}

// The folder a run gave the launcher in --root; "" when it started none.
std::string givenRoot(const ScriptTree& tree)
{
    const std::string launcher = "ZorvanexLauncher --root=";
    for(const std::string& call : tree.calls())
        if(call.rfind(launcher, 0) == 0)
            return call.substr(launcher.size(), call.find(' ', launcher.size()) - launcher.size());
    return {};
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

// Without ZX_DEMO_ROOT a run installs into a fresh folder of its own, which goes when the run
// ends: runs leave none behind.
TEST(RunLauncher, RemovesTheFreshInstallationFolderItMadeAtTheEnd)
{
    ScriptTree tree("run-launcher.sh");
    addDemoPrograms(tree);
    const test::ProgramResult result = tree.run({"--install"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string root = givenRoot(tree);
    EXPECT_EQ(root.rfind(tree.file("build/launcher-demo/demo/root."), 0), 0u) << root;
    EXPECT_NE(result.output.find("Installing into " + root + "\n"), std::string::npos) << result.output;
    const std::vector<std::string> calls = tree.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "root there"), calls.end()) << result.output;
    EXPECT_FALSE(std::filesystem::exists(root));
}

// The run says what it does to the folder of ZX_DEMO_ROOT, which it keeps: it installs into a
// fresh one and updates one that holds a release, by --update or by the window's UPDATE.
TEST(RunLauncher, SaysWhetherItInstallsOrUpdatesTheFolder)
{
    const struct
    {
        bool holdsRelease;
        std::vector<std::string> flags;
        const char* told;
    } cases[] = {
        {false, {}, "Installing into "},
        {false, {"--install"}, "Installing into "},
        {true, {}, "Updating "},
        {true, {"--update"}, "Updating "},
        {true, {"--play"}, "Installation folder: "},
        {true, {"--update", "--uninstall-cleanup"}, "Installation folder: "},
    };
    for(const auto& run : cases) {
        ScriptTree tree("run-launcher.sh");
        addDemoPrograms(tree);
        const std::string root = tree.addFolder("installation");
        if(run.holdsRelease)
            std::ofstream(root + "/current.json") << "{}";
        const test::ProgramResult result = tree.run(run.flags, {{"ZX_DEMO_ROOT", root}});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(givenRoot(tree), root);
        EXPECT_NE(result.output.find(run.told + root + "\n"), std::string::npos) << run.told << "\n" << result.output;
        EXPECT_TRUE(std::filesystem::exists(root));
    }
}

} // namespace
