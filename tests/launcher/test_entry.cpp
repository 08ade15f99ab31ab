#include <tests/launcher/releaseserverfixture.h>

#include <sys/stat.h>
#include <sys/wait.h>

namespace launcher {
namespace {

using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

struct ProgramRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the launcher program of a test build against the fake server, without a display (no
// window opens).
class LauncherProgram : public test::ReleaseServerTest
{
protected:
    ProgramRun launch(const std::string& arguments, const std::string& environment = std::string()) const
    {
        const fs::path out = m_work / "out", err = m_work / "err";
        std::string command = "cd '" + m_work.path().string() + "' && env -u DISPLAY " + environment +
                              " ZX_TEST_TRUST_KEY=" + m_generator.publicKeyHex() +
                              " ZX_TEST_UPDATE_BASE=" + m_server.origin() + "/updates/ '" + ZX_LAUNCHER_PROGRAM + "' " +
                              arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(command.c_str());
        ProgramRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFile(out);
        run.err = readFile(err);
        return run;
    }

    std::string root() const { return "'" + m_root.path().string() + "'"; }

    static std::string failed(const std::string& error)
    {
        return "{\n  \"ok\": false,\n  \"reused\": 0,\n  \"error\": \"" + error + "\"\n}";
    }

    test::TempDir m_work;
};

TEST_F(LauncherProgram, UpdatePrintsTheResultAndWritesThePrivateResultFile)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    ProgramRun run = launch("--root " + root() + " --update --result r.json");
    ASSERT_EQ(run.code, 0) << run.err;

    int64_t total = 0;
    std::string downloaded;
    for(const auto& [path, bytes] : release.files) {
        total += static_cast<int64_t>(bytes.size());
        downloaded += (downloaded.empty() ? "\n    \"" : ",\n    \"") + path + "\"";
    }
    const std::string expected =
        "{\n  \"downloadBytes\": " + std::to_string(total) + ",\n  \"diskBytes\": " + std::to_string(total + 16777216) +
        ",\n  \"ok\": true,\n  \"version\": \"1.3.0\",\n" + "  \"manifest\": \"" + release.digest +
        "\",\n  \"downloaded\": [" + downloaded + "\n  ],\n  \"reused\": 0\n}";
    EXPECT_EQ(run.out, expected + "\n");
    EXPECT_EQ(readFile(m_work / "r.json"), expected);
    struct stat st = {};
    ASSERT_EQ(::stat((m_work / "r.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Update takes precedence over play; verify then succeeds.
    EXPECT_EQ(launch("-root=" + root() + " -play -update").out,
              "{\n  \"ok\": true,\n  \"version\": \"1.3.0\",\n  \"manifest\": \"" + release.digest +
                  "\",\n  \"reused\": 0\n}\n");
    EXPECT_EQ(launch("--root " + root() + " --verify").code, 0);
}

TEST_F(LauncherProgram, FailuresExitWithOne)
{
    ProgramRun update = launch("--root " + root() + " --install");
    EXPECT_EQ(update.code, 1);
    EXPECT_EQ(update.out, failed("update server returned HTTP 404") + "\n");

    // The lock is taken before anything else of the root is read.
    auto held = platform::lockRoot(m_root.path().string());
    ASSERT_TRUE(held);
    const std::string busy = failed("another launcher/client is using this installation");
    ProgramRun verify = launch("--root " + root() + " --verify");
    EXPECT_EQ(verify.code, 1);
    EXPECT_EQ(verify.out, busy + "\n");
    EXPECT_FALSE(fs::exists(m_root / "launcher-startup-error.json"));

    ProgramRun window = launch("--root " + root());
    EXPECT_EQ(window.code, 1);
    EXPECT_EQ(window.out, busy + "\n");
    EXPECT_EQ(readFile(m_root / "launcher-startup-error.json"), busy);
    struct stat st = {};
    ASSERT_EQ(::stat((m_root / "launcher-startup-error.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    platform::closeLock(*held);
}

TEST_F(LauncherProgram, FailuresBeforeTheLockFailAScriptedRun)
{
    writeFile(m_work / "file", "x");
    const std::string below = "'" + (m_work / "file/root").string() + "'";
    ProgramRun action = launch("--root " + below + " --verify --result r.json");
    EXPECT_EQ(action.code, 1);
    EXPECT_EQ(action.out, failed("installation path must be a normal directory") + "\n");
    EXPECT_EQ(readFile(m_work / "r.json"), failed("installation path must be a normal directory"));

    ProgramRun window = launch("--root " + below);
    EXPECT_EQ(window.code, 0);
    EXPECT_EQ(window.out, "");
    EXPECT_NE(window.err.find("installation path must be a normal directory"), std::string::npos);

    ProgramRun noHome = launch("--verify", "-u LOCALAPPDATA -u XDG_DATA_HOME -u HOME");
    EXPECT_EQ(noHome.code, 1);
    EXPECT_EQ(noHome.out, failed("per-user application directory is unavailable") + "\n");
}

TEST_F(LauncherProgram, TheDefaultRootLivesInTheDataHome)
{
    const fs::path data = m_work / "data";
    ProgramRun run = launch("--verify", "-u LOCALAPPDATA XDG_DATA_HOME='" + data.string() + "'");
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(fs::is_directory(data / "Programs/Mordun Zorvane"));
    EXPECT_TRUE(fs::exists(data / "Programs/Mordun Zorvane/launcher.lock"));
    struct stat st = {};
    ASSERT_EQ(::stat((data / "Programs/Mordun Zorvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LauncherProgram, CommandLineErrorsAndTheResultFileExitWithTwo)
{
    ProgramRun unknown = launch("--root " + root() + " --bogus");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("-uninstall-cleanup"), std::string::npos);
    EXPECT_NE(unknown.err.find("verify installed signed release"), std::string::npos);
    for(const char* bad : {"--root", "--verify=maybe", "--preview-dpi=x", "stray"})
        EXPECT_EQ(launch(bad).code, 2) << bad;

    ProgramRun help = launch("-h");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.err.find("-preview-dpi int"), std::string::npos);
    EXPECT_EQ(launch("--help").code, 0);

    ProgramRun unwritable = launch("--root " + root() + " --verify --result missing/r.json");
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_NE(unwritable.err.find("missing/r.json"), std::string::npos);
}

} // namespace
} // namespace launcher
