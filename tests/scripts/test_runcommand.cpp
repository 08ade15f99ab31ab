#include <tests/scripts/scripttree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The port and the 600-digit login key the sample's game server prints first.
const std::string s_port = "7171";
const std::string s_key = std::string(600, '7');

// The first call whose line starts with the text; "" when there is none.
std::string callStarting(const ScriptTree& tree, const std::string& start)
{
    for(const std::string& call : tree.calls())
        if(call.rfind(start, 0) == 0)
            return call;
    return {};
}

TEST(RunCommand, HelpPrintsTheUsageAndStartsNothing)
{
    for(const std::vector<std::string>& arguments :
        {std::vector<std::string>{"--help"}, {"-h"}, {"--windows", "--help"}}) {
        const std::string output = runTouchingNothing("run.sh", arguments, 0);
        EXPECT_EQ(output.rfind("Usage: scripts/run.sh [--windows] [--quit-after MILLISECONDS]\n", 0), 0u) << output;
    }
}

// A word the script does not take is refused before anything is installed, built or started,
// where the client would take it in silence: --window for --windows started the Linux game.
TEST(RunCommand, RefusesAWrongOptionBeforeAnything)
{
    expectRefused("run.sh",
                  {
                      {{"--window"}, "unknown option \"--window\""},
                      {{"--windows", "--linux"}, "unknown option \"--linux\""},
                      {{"windows"}, "unexpected argument \"windows\""},
                      {{"--quit-after"}, "--quit-after needs a number of milliseconds"},
                      {{"--quit-after", "soon"}, "invalid value \"soon\" for --quit-after"},
                      {{"--quit-after", "-5"}, "invalid value \"-5\" for --quit-after"},
                      {{"--game-rsa", "5"}, "the script gives the client --game-rsa"},
                      {{"--game-port", "7171"}, "the script gives the client --game-port"},
                  },
                  "Usage: scripts/run.sh");
}

// A run builds what its client needs alone, starts the sample's game server and hands its port
// and key to the client out of the client's command line, whose log would show the key's 600
// digits; the client's own options go through.
TEST(RunCommand, StartsTheClientOnTheSampleServerWithTheKeyOutOfSight)
{
    for(const bool windows : {false, true}) {
        ScriptTree tree("run.sh");
        tree.addFolder("sample");
        tree.addProgram("scripts/sample-pki.sh", "mkdir -p \"$1\" && : >\"$1/ca.pem\"");
        for(const char* tool : {"make_sample_world", "make_sample_fonts"})
            tree.addProgram(std::string("build/release/bin/") + tool);
        tree.addProgram("build/release/bin/sample_game_server",
                        "echo port " + s_port + "; echo rsa " + s_key + "; exec sleep 600");
        const std::string given =
            "echo \"given port=$ZX_GAME_PORT rsa=$ZX_GAME_RSA\" >>\"" + tree.file("calls.log") + "\"";
        tree.addProgram("build/release/bin/Zorvanex", given);
        tree.addProgram("tools/wine", "[ \"$1\" = --version ] && echo wine-8.0\n"
                                      "[ \"$1\" = wineboot ] && mkdir -p \"$WINEPREFIX\"\n"
                                      "case $1 in *Zorvanex.exe) " +
                                          given + ";; esac\nexit 0");

        std::vector<std::string> arguments = {"--quit-after", "500"};
        if(windows)
            arguments.insert(arguments.begin(), "--windows");
        const test::ProgramResult result = tree.run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string build = "cmake --build " + tree.file("build/release") + " -j 2 --target ";
        // The Windows client's run builds no Linux client.
        EXPECT_EQ(callStarting(tree, build),
                  build + "make_sample_world make_sample_fonts sample_game_server" + (windows ? "" : " Zorvanex"));
        const std::string client =
            windows ? "wine " + tree.file("build/windows-release/bin/Zorvanex.exe") : std::string("Zorvanex");
        EXPECT_EQ(callStarting(tree, client), client + " --quit-after 500") << result.output;
        EXPECT_EQ(callStarting(tree, "given "), "given port=" + s_port + " rsa=" + s_key);
        // The libraries of the Windows programs alone, without the tests' and benchmarks'.
        EXPECT_EQ(callStarting(tree, "windeps.sh"), windows ? "windeps.sh --programs" : "");
        EXPECT_EQ(result.output.find(s_key), std::string::npos) << result.output;
    }
}

} // namespace
