#include <tests/scripts/scripttree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The ctest calls of a run: the suites' test runs and the Windows suite's listing.
std::vector<std::string> ctestCalls(const ScriptTree& tree)
{
    std::vector<std::string> found;
    for(const std::string& call : tree.calls())
        if(call.rfind("ctest ", 0) == 0)
            found.push_back(call);
    return found;
}

TEST(TestCommand, HelpPrintsTheUsageAndRunsNothing)
{
    for(const char* help : {"--help", "-h"}) {
        const std::string output = runTouchingNothing("test.sh", {"--linux", help}, 0);
        EXPECT_EQ(output.rfind("Usage: scripts/test.sh [--linux | --windows | --all] [CTEST-OPTION...]\n", 0), 0u)
            << output;
    }
}

// A word that neither the script nor ctest takes is refused before anything is installed,
// formatted or built, where ctest itself would pass over it and run every test.
TEST(TestCommand, RefusesWhatNeitherItNorCtestKnowsBeforeAnything)
{
    expectRefused("test.sh",
                  {
                      {{"--linx"}, "unknown option \"--linx\""},
                      {{"--linux", "-R", "core", "--verbos"}, "unknown option \"--verbos\""},
                      {{"linux"}, "unexpected argument \"linux\""},
                      {{"-R"}, "ctest's -R needs a value"},
                      {{"-Rcore"}, "ctest's -R takes its value as the next word: \"-Rcore\""},
                      {{"--tests-regex=core"}, "ctest's --tests-regex takes its value as the next word"},
                      {{"--linux", "--windows"}, "choose one of --linux, --windows and --all"},
                      // A dashboard run is not a test run of this tree's.
                      {{"-S", "dashboard.cmake"}, "unknown option \"-S\""},
                  },
                  "Usage: scripts/test.sh");
}

// CTest's own options reach every ctest call of both suites, in their order, values and all;
// the script's choice of suite may stand anywhere among them.
TEST(TestCommand, PassesCtestsOptionsToEachSuite)
{
    const Arguments ctest = {"-R",
                             "core|net",
                             "-E",
                             "-slow",
                             "-j3",
                             "--output-on-failure",
                             "-I",
                             "1,9",
                             "--repeat",
                             "until-fail:2",
                             "--show-only=json-v1",
                             "-V"};
    ScriptTree tree("test.sh");
    Arguments arguments = ctest;
    arguments.insert(arguments.begin() + 4, "--all");
    const test::ProgramResult result = tree.run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::string passed;
    for(const std::string& argument : ctest)
        passed += " " + argument;
    const std::vector<std::string> calls = ctestCalls(tree);
    // The Linux suite's run, the Windows suite's run and its listing of the programs.
    ASSERT_EQ(calls.size(), 3u) << result.output;
    for(const std::string& call : calls)
        EXPECT_TRUE(endsWith(call, passed)) << call;
    EXPECT_EQ(calls[0], "ctest -j 2 --output-on-failure" + passed);
}

// The Windows suite alone says first that its played-sample tests will be skipped when the
// Linux build holds no sample game server for them.
TEST(TestCommand, RunsTheChosenSuiteAlone)
{
    const struct
    {
        const char* choice;
        const char* ran;
        const char* notRan;
        bool toldSkipped;
    } cases[] = {
        {"--linux", "/build/test", "windeps.sh", false},
        {"--windows", "windeps.sh", "/build/test -G Ninja", true},
    };
    for(const auto& suite : cases) {
        ScriptTree tree("test.sh");
        const test::ProgramResult result = tree.run({suite.choice, "-R", "core"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::string calls;
        for(const std::string& call : tree.calls())
            calls += call + "\n";
        EXPECT_NE(calls.find(suite.ran), std::string::npos) << calls;
        EXPECT_EQ(calls.find(suite.notRan), std::string::npos) << calls;
        const std::string skipped = "windows: the played-sample tests will be skipped";
        EXPECT_EQ(result.output.rfind(skipped, 0) == 0, suite.toldSkipped) << result.output;
    }
}

} // namespace
