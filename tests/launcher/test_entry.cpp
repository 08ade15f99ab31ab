#include <tests/launcher/backgroundprogram.h>
#include <tests/launcher/releaseserverfixture.h>

#include <tests/support/posixonly.h>

#include <thread>

namespace launcher {
namespace {

using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// Without a display (the Linux runs) the window cannot open. Windows' desktop is always there:
// the window opens, shows what it was given and is closed as a user would close it.
const bool s_windowOpens = ::test::onWindows();

// Where a program starts only from a path of at most 259 characters, whatever short names a
// volume may keep: on Windows.
bool limitsProgramPaths()
{
    return ::test::onWindows();
}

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
    // The words of a text as a shell splits it: spaces part them, single quotes hold spaces.
    static std::vector<std::string> words(const std::string& text)
    {
        std::vector<std::string> list;
        std::string word;
        bool quoted = false, any = false;
        for(char c : text) {
            if(c == '\'') {
                quoted = !quoted;
                any = true;
            } else if(c == ' ' && !quoted) {
                if(any)
                    list.push_back(word);
                word.clear();
                any = false;
            } else {
                word += c;
                any = true;
            }
        }
        if(any)
            list.push_back(word);
        return list;
    }

    static std::string withoutCarriageReturns(std::string text)
    {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

    // The program's settings, without a display (no window opens), and the changes that the
    // words of environment make: "-u NAME" removes a variable, "NAME=value" sets one.
    void prepare(test::Environment& env, const std::string& environment) const
    {
        env.unset("DISPLAY");
        env.set("ZX_TEST_TRUST_KEY", m_generator.publicKeyHex());
        env.set("ZX_TEST_UPDATE_BASE", m_server.origin() + "/updates/");
        const std::vector<std::string> changes = words(environment);
        for(size_t i = 0; i < changes.size(); ++i) {
            if(changes[i] == "-u" && i + 1 < changes.size()) {
                env.unset(changes[++i].c_str());
                continue;
            }
            size_t equals = changes[i].find('=');
            ASSERT_NE(equals, std::string::npos) << changes[i];
            env.set(changes[i].substr(0, equals).c_str(), changes[i].substr(equals + 1));
        }
    }

    ProgramRun launch(const std::string& arguments, const std::string& environment = std::string()) const
    {
        const fs::path out = m_work / "out", err = m_work / "err";
        ProgramRun run;
        {
            test::Environment env;
            prepare(env, environment);
            test::BackgroundProgram program(ZX_LAUNCHER_PROGRAM, words(arguments), m_work.path().string(), out.string(),
                                            err.string());
            run.code = program.waitClosingWindows();
        }
        // Windows' standard output ends lines with CR LF.
        run.out = withoutCarriageReturns(readFile(out));
        run.err = withoutCarriageReturns(readFile(err));
        return run;
    }

    // Starts the program and returns at once; its output is dropped.
    std::unique_ptr<test::BackgroundProgram> start(const std::string& arguments) const
    {
        test::Environment env;
        prepare(env, "");
        return std::make_unique<test::BackgroundProgram>(ZX_LAUNCHER_PROGRAM, words(arguments), m_work.path().string());
    }

    std::string root() const { return "'" + m_root.path().string() + "'"; }

    // Runs the shell script in a mount namespace of its own, where it may mount file systems
    // that nobody else sees; the shell function "launcher" runs the program as launch() does.
    // False when no such namespace can be made here.
    bool runIsolated(const std::string& script) const
    {
        std::string unshare;
        for(const char* command : {"unshare -m", "unshare -rm"})
            if(unshare.empty() && std::system((std::string(command) + " true 2>/dev/null").c_str()) == 0)
                unshare = command;
        if(unshare.empty())
            return false;
        const fs::path file = m_work / "isolated.sh";
        writeFile(file, "launcher() { env -u DISPLAY ZX_TEST_TRUST_KEY=" + m_generator.publicKeyHex() +
                            " ZX_TEST_UPDATE_BASE=" + m_server.origin() + "/updates/ '" + ZX_LAUNCHER_PROGRAM +
                            "' \"$@\"; }\ncd '" + m_work.path().string() + "'\n" + script);
        return std::system((unshare + " sh '" + file.string() + "'").c_str()) == 0;
    }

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
    ASSERT_EQ(run.code, 0) << run.out << run.err;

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
    EXPECT_EQ(test::modeBits(m_work / "r.json").value_or(0600), 0600u);

    // Update takes precedence over play; verify then succeeds.
    EXPECT_EQ(launch("-root=" + root() + " -play -update").out,
              "{\n  \"ok\": true,\n  \"version\": \"1.3.0\",\n  \"manifest\": \"" + release.digest +
                  "\",\n  \"reused\": 0\n}\n");
    EXPECT_EQ(launch("--root " + root() + " --verify").code, 0);
}

// Roots that the system's older interfaces cannot take: characters beyond ASCII, and a path
// beyond the old length limit. Each installs, verifies and plays.
// A root beyond that limit is refused before anything is installed where programs start only
// from shorter paths.
TEST_F(LauncherProgram, RootsBeyondASCIIAndBeyondTheOldPathLimitWorkOrAreRefused)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    std::string longRoot = m_root.path().string();
    while(longRoot.size() < 300)
        longRoot += "/a folder with a rather long name";
    const std::string played = "{\n  \"ok\": true,\n  \"version\": \"1.3.0\",\n  \"manifest\": \"" + release.digest +
                               "\",\n  \"reused\": 0\n}\n";
    for(const std::string& root :
        {m_root.path().string() + "/Zorvan\u00e9x \u00fcn\u00efc\u00f6de \u904a\u6232", longRoot}) {
        SCOPED_TRACE(root);
        ProgramRun install = launch("--root '" + root + "' --install");
        if(root == longRoot && limitsProgramPaths()) {
            EXPECT_EQ(install.code, 1) << install.out << install.err;
            EXPECT_NE(install.out.find("is too long for the client to start"), std::string::npos) << install.out;
            EXPECT_FALSE(fs::exists(fs::path(root) / "releases"));
            EXPECT_FALSE(fs::exists(fs::path(root) / "trusted-release.json"));
            continue;
        }
        EXPECT_EQ(install.code, 0) << install.out << install.err;
        ProgramRun verify = launch("--root '" + root + "' --verify");
        EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
        ProgramRun play = launch("--root '" + root + "' --play", "ZX_FAKE_CLIENT=run:100");
        EXPECT_EQ(play.out, played) << play.err;
    }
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
    ASSERT_TRUE(fs::exists(m_root / "launcher-startup-error.json"));
    EXPECT_EQ(test::modeBits(m_root / "launcher-startup-error.json").value_or(0600), 0600u);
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

    // A window that showed the error has done what it was started for.
    ProgramRun window = launch("--root " + below);
    EXPECT_EQ(window.code, s_windowOpens ? 0 : 1);
    EXPECT_EQ(window.out, "");
    EXPECT_NE(window.err.find("installation path must be a normal directory"), std::string::npos);
}

TEST_F(LauncherProgram, TheDefaultRootLivesInTheDataHome)
{
    ZX_POSIX_ONLY("LOCALAPPDATA, the data home and HOME; Windows' is its known folder");
    ProgramRun noHome = launch("--verify", "-u LOCALAPPDATA -u XDG_DATA_HOME -u HOME");
    EXPECT_EQ(noHome.code, 1);
    EXPECT_EQ(noHome.out, failed("per-user application directory is unavailable") + "\n");

    const fs::path data = m_work / "data";
    ProgramRun run = launch("--verify", "-u LOCALAPPDATA XDG_DATA_HOME='" + data.string() + "'");
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(fs::is_directory(data / "Programs/Mordun Zorvane"));
    EXPECT_TRUE(fs::exists(data / "Programs/Mordun Zorvane/launcher.lock"));
    EXPECT_EQ(test::modeBits(data / "Programs/Mordun Zorvane").value_or(0700), 0700u);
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

TEST_F(LauncherProgram, AReadOnlyRootSaysThatItCannotBeWritten)
{
    ZX_POSIX_ONLY("a read-only mount in a mount namespace of the test's own");
    // Permissions do not stop every user, a read-only mount does.
    const std::string ro = "installation folder cannot be written: Read-only file system";
    if(!runIsolated("R=" + root() +
                    "\nmount --bind \"$R\" \"$R\" && mount -o remount,bind,ro \"$R\" \"$R\" || exit 1\n" +
                    "launcher --root \"$R\" --verify >action.out; echo $? >action.code\n" +
                    "launcher --root \"$R\" >window.out 2>window.err; echo $? >window.code\n"))
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(readFile(m_work / "action.code"), "1\n");
    EXPECT_EQ(readFile(m_work / "action.out"), failed(ro) + "\n");
    EXPECT_EQ(readFile(m_work / "window.code"), "1\n");
    EXPECT_EQ(readFile(m_work / "window.out"), failed(ro) + "\n");
}

TEST_F(LauncherProgram, ADiskThatFillsDuringTheDownloadSaysSoAndKeepsTheRelease)
{
    ZX_POSIX_ONLY("a small file system mounted in a mount namespace of the test's own");
    const std::string client = test::fakeClientBytes();
    tools::GeneratedRelease installed = publish("1.3.0", 20);
    ASSERT_EQ(launch("--root " + root() + " --install").code, 0);
    int64_t used = 0;
    for(const auto& entry : fs::recursive_directory_iterator(m_root.path()))
        if(entry.is_regular_file())
            used += static_cast<int64_t>(entry.file_size());
    // Room for the local copies of the new release, not for its large new file.
    publish("1.4.0", 21, {{"data/things/760/Mordun.spr", std::string(4 << 20, 'z')}});
    const int64_t disk = used + static_cast<int64_t>(client.size()) + (1 << 20);
    // The disk check itself passes: the disk fills only once the download has begun.
    if(!runIsolated("R=" + root() + "\ncp -a \"$R\" saved || exit 1\nmount -t tmpfs -o size=" + std::to_string(disk) +
                    " tmpfs \"$R\" && cp -a saved/. \"$R\"/ || exit 1\n" +
                    "ZX_TEST_FREE_SPACE=1099511627776 launcher --root \"$R\" --update >update.out\n" +
                    "launcher --root \"$R\" --verify >verify.out\nls -a \"$R\"/releases >releases.txt\n"))
        GTEST_SKIP() << "no mount namespace here";
    auto update = nlohmann::json::parse(readFile(m_work / "update.out"), nullptr, false);
    ASSERT_TRUE(update.is_object()) << readFile(m_work / "update.out");
    EXPECT_EQ(update["ok"], false);
    EXPECT_NE(update["error"].get<std::string>().find("No space left on device"), std::string::npos) << update;
    auto verify = nlohmann::json::parse(readFile(m_work / "verify.out"), nullptr, false);
    ASSERT_TRUE(verify.is_object()) << readFile(m_work / "verify.out");
    EXPECT_EQ(verify["ok"], true);
    EXPECT_EQ(verify["manifest"], installed.digest);
    EXPECT_EQ(readFile(m_work / "releases.txt").find(".pending-"), std::string::npos);
}

// Every run takes the root's lock, and with it removes what a launcher that ended during an
// update left; a window that cannot open is a failure.
TEST_F(LauncherProgram, EveryRunRemovesStagingThatAKilledLauncherLeft)
{
    publish("1.3.0", 20);
    ASSERT_EQ(launch("--root " + root() + " --install").code, 0);
    struct Case
    {
        const char* arguments;
        const char* environment;
        int code;
    };
    const Case cases[] = {
        {"--verify", "", 0},
        {"--play", "ZX_FAKE_CLIENT=run:100", 0},
        {"", "", s_windowOpens ? 0 : 1},
        {"--update", "", 0},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        writeFile(m_root / ("releases/.pending-" + std::string(64, 'a') + "-1700000000000000000/data/x.png"), "x");
        ProgramRun run = launch("--root " + root() + " " + c.arguments, c.environment);
        EXPECT_EQ(run.code, c.code) << run.out << run.err;
        EXPECT_TRUE(pendingFolders().empty());
        if(c.arguments[0] == '\0' && !s_windowOpens) {
            EXPECT_NE(run.err.find("The launcher window could not be opened."), std::string::npos) << run.err;
        }
    }

    // A repair that the server's older release makes the launcher refuse.
    publish("1.2.0", 19);
    writeFile(m_root / ("releases/.pending-" + std::string(64, 'a') + "-1700000000000000000/data/x.png"), "x");
    ProgramRun refused = launch("--root " + root() + " --repair");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.out.find("rollback or release-sequence collision rejected"), std::string::npos) << refused.out;
    EXPECT_TRUE(pendingFolders().empty());
}

// An update killed during its download has put its release in the receipt; the server then goes
// back to the installed release. Rebuilding the installed release is no rollback, so a damaged
// file can still be repaired and the client played; an older release stays refused.
TEST_F(LauncherProgram, TheInstalledReleaseStaysRepairableAfterAKilledUpdate)
{
    tools::GeneratedRelease installed = publish("1.3.0", 20);
    ASSERT_EQ(launch("--root " + root() + " --install").code, 0);
    tools::GeneratedRelease withdrawn = publish("1.4.0", 21, {{"data/big.ogg", std::string(1 << 20, 'g')}});
    m_server.script(objectPath(withdrawn.files["data/big.ogg"]), [&withdrawn](int) {
        tools::FakeReleaseServer::Reply reply{200, withdrawn.files["data/big.ogg"]};
        reply.headerDelay = std::chrono::milliseconds(1500);
        return reply;
    });
    auto update = start("--root " + root() + " --update");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while(m_server.requests(objectPath(withdrawn.files["data/big.ogg"])) == 0 &&
          std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    update->kill();
    ASSERT_NE(readFile(m_root / "trusted-release.json").find(base64Encode(withdrawn.manifest)), std::string::npos);
    EXPECT_FALSE(pendingFolders().empty());

    tools::ReleaseGenerator::publish(m_server, installed);
    writeFile(m_root / ("releases/" + installed.digest + "/kolory.txt"), "damaged\n");
    ProgramRun repair = launch("--root " + root() + " --repair");
    EXPECT_EQ(repair.code, 0) << repair.out;
    EXPECT_NE(repair.out.find("\"downloaded\": [\n    \"kolory.txt\"\n  ]"), std::string::npos) << repair.out;
    ProgramRun play = launch("--root " + root() + " --play", "ZX_FAKE_CLIENT=run:100");
    EXPECT_EQ(play.code, 0) << play.out;
    // The receipt keeps the floor that the killed update raised.
    EXPECT_NE(readFile(m_root / "trusted-release.json").find(base64Encode(withdrawn.manifest)), std::string::npos);
    publish("1.3.5", 20);
    EXPECT_NE(launch("--root " + root() + " --update").out.find("rollback or release-sequence collision rejected"),
              std::string::npos);
}

} // namespace
} // namespace launcher
