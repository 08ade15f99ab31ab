/*
 * Runs the launcher's self-installation against temporary folders: the launcher is copied into a
 * managed root, its digest and version are recorded beside it, and a desktop and a menu shortcut
 * are written. Tests on the first fixture prepare files, call install(), then compare the error
 * text and what is left on disk. A table test checks the rules for shortcut targets and argument
 * quoting directly. The last fixture goes through the command line instead, with a fake release
 * server behind it. Stage hooks are state outside the fixture, so they have to be reset after a
 * test.
 */
#include <launcher/entry.h>
#include <launcher/installshortcuts.h>
#include <launcher/platform/paths.h>
#include <launcher/shortcuts.h>
#include <tools/launcher/shelllinkgenerator.h>

#include <tests/launcher/environmentfixture.h>
#include <tests/launcher/releaseserverfixture.h>


#include <regex>
#include <sstream>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// A managed root "Mordun Zorvane" beside its sibling folders, a running launcher and the
// user's desktop and programs folders.
class SelfInstall : public ::testing::Test
{
protected:
    // A short text stands in for the launcher program: installation copies and hashes its bytes,
    // so the tests can compare them by eye.
    SelfInstall()
    {
        fs::create_directories(m_rootPath);
        writeFile(m_launcher, "launcher build 1");
        auto engine = newEngine(test::inside(m_rootPath), test::testSettings(std::string(64, '1')));
        EXPECT_TRUE(engine) << engine.error().text;
        m_engine = std::make_unique<Engine>(std::move(*engine));
    }
    // A hook holds references to a test's locals and to this fixture. Resetting it here, before
    // the members are destroyed, keeps a later test from calling into an object that is gone.
    ~SelfInstall() override { resetShortcutHooks(); }

    // The folders are passed in, so the user's real desktop and menu stay out of it. An empty
    // Status means success, which errorText() turns into an empty string.
    Status install() const
    {
        return installLauncherShortcutsAt(*m_engine, test::inside(m_launcher), test::inside(m_desktop),
                                          test::inside(m_programs));
    }

    // What both shortcuts must hold. Target, working folder and icon use the plain form of the
    // root, while the argument uses the system's form, and it is quoted because the root's name
    // contains a space.
    shortcutInfo desired() const
    {
        const std::string root = test::inside(m_rootPath), copy = root + "/ZorvanexLauncher.exe";
        return shortcutInfo{copy, "--root \"" + platform::systemPath(root) + "\"", root, copy, 0, "Play Zorvanex"};
    }

    // A link to target, written by another program.
    static std::string linkTo(const std::string& target)
    {
        // Each byte of the target becomes one UTF-16 unit, so this is right for ASCII paths only.
        tools::ShellLinkPlan plan;
        plan.basePath = std::u16string(target.begin(), target.end());
        plan.description = u"someone else's";
        return tools::makeShellLink(plan);
    }

    // Lists the saved files relative to the backup folder, in no fixed order; callers use the
    // count or a single entry.
    std::vector<fs::path> backups() const
    {
        std::vector<fs::path> found;
        // The iterator throws on a missing folder, and the folder is missing until something has
        // been backed up.
        if(fs::exists(m_rootPath / "shortcut-backups"))
            for(const auto& entry : fs::recursive_directory_iterator(m_rootPath / "shortcut-backups"))
                if(entry.is_regular_file())
                    found.push_back(fs::relative(entry.path(), m_rootPath / "shortcut-backups"));
        return found;
    }

    // The paths below are built from this member, so it has to be declared before them; members
    // are initialised in the order of declaration.
    test::TempDir m_dir;
    const fs::path m_rootPath = m_dir / "Programs/Mordun Zorvane";
    // Lies outside the managed root, so that installing it is a real copy.
    const fs::path m_launcher = m_dir / "download/ZorvanexLauncher.exe";
    const fs::path m_desktop = m_dir / "Desktop";
    const fs::path m_programs = m_dir / "applications";
    const fs::path m_desktopLink = m_desktop / "Zorvanex.lnk";
    const fs::path m_menuLink = m_programs / "Zorvanex/Zorvanex.lnk";
    std::unique_ptr<Engine> m_engine;
};

// The first run creates everything. The second finds the same launcher and shortcuts with only the
// record deleted, and must restore the record without touching the rest.
TEST_F(SelfInstall, FirstInstallThenARerunThatChangesNothing)
{
    ASSERT_EQ(errorText(install()), "");
    const std::string digest = tools::ReleaseGenerator::sha256("launcher build 1");
    EXPECT_EQ(readFile(m_rootPath / "ZorvanexLauncher.exe"), "launcher build 1");
    // The shortcuts start this copy, so it needs the right to run as well as the right bytes.
    EXPECT_EQ(fs::status(m_rootPath / "ZorvanexLauncher.exe").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    EXPECT_EQ(readFile(m_rootPath / "zorvanex-installed-launcher.json"),
              "{\"sha256\":\"" + digest + "\",\"version\":\"1.2.4\"}");
    // Both links must be equal field by field, so the place of a shortcut has no influence on its
    // content.
    for(const fs::path& link : {m_desktopLink, m_menuLink}) {
        auto read = readShortcut(test::inside(link));
        ASSERT_TRUE(read) << read.error().text;
        EXPECT_EQ(*read, desired()) << link;
        // shortcutInfo has no show command, so it is read from the raw link; 1 is a normal window.
        EXPECT_EQ(tools::viewShellLink(readFile(link)).showCommand, 1u);
    }
    // Nothing was replaced, so there was nothing to save.
    EXPECT_FALSE(fs::exists(m_rootPath / "shortcut-backups"));

    // A hard link keeps the file's identity under a name of the test's.
    fs::create_hard_link(m_desktopLink, m_desktopLink.string() + ".before");
    // Without the record the launcher in the root is known only by its bytes. They equal those
    // being installed, so the run goes on; the next test shows that different bytes are refused.
    fs::remove(m_rootPath / "zorvanex-installed-launcher.json");
    ASSERT_EQ(errorText(install()), "");
    // Replacing the link through a staged file would give it a new identity even with equal
    // content, so this shows that it was not rewritten.
    EXPECT_TRUE(test::sameFile(m_desktopLink, m_desktopLink.string() + ".before"));
    fs::remove(m_desktopLink.string() + ".before");
    EXPECT_TRUE(fs::exists(m_rootPath / "zorvanex-installed-launcher.json"));
    EXPECT_TRUE(backups().empty());
    // Staged files carry this mark in their names; none may stay behind in the root after a run.
    for(const auto& entry : fs::directory_iterator(m_rootPath))
        EXPECT_EQ(entry.path().filename().string().find(".pending-"), std::string::npos) << entry.path();
}

// Ownership is checked before anything is written: a foreign shortcut stops the run before the
// launcher, the record or the other shortcut exists.
TEST_F(SelfInstall, RefusesWhatItCannotProveItsOwn)
{
    // The file name is the launcher's own, so the refusal can only come from the folder.
    writeFile(m_desktopLink, linkTo("/usr/bin/OtherGame/ZorvanexLauncher.exe"));
    EXPECT_EQ(errorText(install()), "existing same-name shortcut belongs to another installation");
    EXPECT_FALSE(fs::exists(m_rootPath / "ZorvanexLauncher.exe"));
    EXPECT_FALSE(fs::exists(m_rootPath / "zorvanex-installed-launcher.json"));
    EXPECT_FALSE(fs::exists(m_menuLink));

    // The foreign link has to go first, or the run would stop there again and not reach the
    // launcher check.
    fs::remove(m_desktopLink);
    writeFile(m_rootPath / "ZorvanexLauncher.exe", "a launcher of its own");
    EXPECT_EQ(errorText(install()), "existing launcher is not identified as installation-owned");
    // A record whose digest matches the file present proves it to be the installation's own,
    // though it names another version; the same launcher is now replaced.
    writeFile(m_rootPath / "zorvanex-installed-launcher.json",
              "{\"sha256\":\"" + tools::ReleaseGenerator::sha256("a launcher of its own") +
                  "\",\"version\":\"1.2.3\"}");
    ASSERT_EQ(errorText(install()), "");
    EXPECT_EQ(readFile(m_rootPath / "ZorvanexLauncher.exe"), "launcher build 1");
}

// Desktop and Start-menu folders redirected to a share keep it: one that cannot be reached (all
// of them under Wine) is named, and nothing is installed or made on a drive instead.
TEST_F(SelfInstall, FoldersOnAShareKeepTheShare)
{
#ifndef _WIN32
    // The skip returns from the test body, so the rest is compiled on other systems but not run.
    GTEST_SKIP() << "a share is a Windows path";
#endif
    const std::string share = "//zx-absent-server/share";
    // The folders are given with forward slashes, while the error names server and share with
    // backslashes and leaves out the folders below them.
    Status error = installLauncherShortcutsAt(*m_engine, test::inside(m_launcher), share + "/Desktop",
                                              share + "/Start Menu/Programs");
    EXPECT_EQ(errorText(error), "drive or network share cannot be reached: \"\\\\zx-absent-server\\share\"");
    EXPECT_FALSE(fs::exists(m_rootPath / "ZorvanexLauncher.exe"));
    // With one leading slash lost, the share would turn into this folder on the current drive.
    EXPECT_FALSE(fs::exists("/zx-absent-server"));
}

TEST_F(SelfInstall, BacksUpAndReplacesTheShortcutOfASiblingTestFolder)
{
    // The folder differs in case and the file has the other accepted launcher name; neither makes
    // the link foreign.
    const std::string sibling = test::inside(m_dir / "Programs/mordun zorvane local test/MordunZorvaneLauncher.exe");
    const std::string theirs = linkTo(sibling);
    writeFile(m_desktopLink, theirs);
    ASSERT_EQ(errorText(install()), "");
    EXPECT_EQ(*readShortcut(test::inside(m_desktopLink)), desired());
    std::vector<fs::path> saved = backups();
    ASSERT_EQ(saved.size(), 1u);
    // The backup folder is named by eight digits, T, six digits, a nine-digit fraction and Z, and
    // the file by the place of the shortcut instead of its own name, so the desktop's Zorvanex.lnk
    // is saved as Desktop.lnk.
    EXPECT_TRUE(std::regex_match(saved[0].generic_string(), std::regex("[0-9]{8}T[0-9]{6}\\.[0-9]{9}Z/Desktop\\.lnk")))
        << saved[0];
    // The backup is the old link byte for byte, not one encoded again from its fields.
    EXPECT_EQ(readFile(m_rootPath / "shortcut-backups" / saved[0]), theirs);
}

// The hook acts at the "planned" stage, after the run has looked at the shortcuts and before it
// replaces them. A link that differs from the one planned for must stop the run and stay as it is.
TEST_F(SelfInstall, StopsWhenAShortcutChangesDuringInstallation)
{
    const std::string sibling = test::inside(m_dir / "Programs/Mordun Zorvane Hardening Test/ZorvanexLauncher.exe");
    // A sibling's link may be replaced, so the run gets past the ownership check and makes its
    // backup.
    writeFile(m_desktopLink, linkTo(sibling));
    setShortcutStageHook([&](std::string_view stage) {
        if(stage == "planned")
            writeFile(m_desktopLink, linkTo(sibling + ".edited"));
    });
    EXPECT_EQ(errorText(install()), "shortcut changed during installation");
    // What came before the shortcuts stays done.
    EXPECT_EQ(backups().size(), 1u);
    EXPECT_TRUE(fs::exists(m_rootPath / "ZorvanexLauncher.exe"));
    EXPECT_TRUE(fs::exists(m_rootPath / "zorvanex-installed-launcher.json"));
    EXPECT_EQ(readFile(m_desktopLink), linkTo(sibling + ".edited"));

    // With no desktop link the next run plans to create both. A file that turns up where none was
    // planned has its own error text.
    fs::remove(m_desktopLink);
    setShortcutStageHook([&](std::string_view stage) {
        if(stage == "planned")
            writeFile(m_menuLink, "appeared");
    });
    EXPECT_EQ(errorText(install()), "shortcut appeared during installation");
    EXPECT_EQ(readFile(m_menuLink), "appeared");
}

TEST(SelfInstallRules, OwnTargetsAndArgumentQuoting)
{
    const std::string root = test::systemPath("/home/p/.local/share/Programs/Mordun Zorvane");
    // Case is ignored and dot segments are resolved first: "/./sub/../" drops out and leaves the
    // launcher directly in the root. Of the other folders only the sibling with the test suffix
    // passes; another suffix, another parent, another program name, a relative path and an empty
    // one are refused.
    const struct
    {
        std::string target;
        bool allowed;
    } targets[] = {
        {root + "/ZorvanexLauncher.exe", true},
        {root + "/zorvanexlauncher.EXE", true},
        {root + "/./sub/../MordunZorvaneLauncher.exe", true},
        {test::systemPath("/home/p/.local/share/Programs/Mordun Zorvane Local Test/ZorvanexLauncher.exe"), true},
        {test::systemPath("/home/p/.local/share/Programs/Mordun Zorvane Other/ZorvanexLauncher.exe"), false},
        {test::systemPath("/home/q/Programs/Mordun Zorvane/ZorvanexLauncher.exe"), false},
        {root + "/Zorvanex.exe", false},
        {"Mordun Zorvane/ZorvanexLauncher.exe", false},
        {"", false},
    };
    for(const auto& t : targets)
        EXPECT_EQ(allowedZorvaneShortcutTarget(t.target, root), t.allowed) << t.target;

    // Quotes are added for a space, a tab, a quote or an empty argument. Backslashes are doubled
    // only before a quote, the closing one included: in "C:\dir with\" the first stays single and
    // the last becomes two, or it would escape the closing quote. Before an inner quote, one
    // backslash becomes three, two for itself and one for the quote.
    const std::pair<std::string, std::string> quoting[] = {
        {"/plain/path", "/plain/path"},
        {"/with space", "\"/with space\""},
        {"", "\"\""},
        {"/tab\there", "\"/tab\there\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir with\\", "\"C:\\dir with\\\\\""},
        {"x\\\"y", "\"x\\\\\\\"y\""},
    };
    for(const auto& [argument, quoted] : quoting)
        EXPECT_EQ(quoteArgument(argument), quoted) << argument;
}

// The program on the default per-user installation: the update installs the launcher with
// its shortcuts; the cleanup then removes the release and keeps them.
class ManagedInstallation : public test::ReleaseServerTest
{
protected:
    // Replaces out with what this run printed, so the output of an earlier run does not mix in;
    // error output is dropped.
    int run(const std::vector<std::string>& arguments, std::string& out)
    {
        std::ostringstream printed, errors;
        BuildSettings built = settings();
        int code = runLauncher(arguments, built, printed, errors);
        out = printed.str();
        return code;
    }

    test::TempDir m_user;
    test::Environment m_env;
};

// The per-user folders come from these variables on Linux; on Windows the desktop and programs
// are the known folders of the run's own Wine prefix, whose Desktop is the run's scratch HOME.
TEST_F(ManagedInstallation, UpdateInstallsTheLauncherAndCleanupKeepsIt)
{
    // The variables have to be set before managedRoot() and shortcutDirectories() look up the
    // folders.
    m_env.set("LOCALAPPDATA", (m_user / "local").string());
    m_env.set("HOME", (m_user / "home").string());
    m_env.set("XDG_DATA_HOME", (m_user / "data").string());
    // Unset, so that a desktop folder configured for the real user is not picked up.
    m_env.unset("XDG_CONFIG_HOME");
    tools::GeneratedRelease release = publish("1.3.0", 20);
    auto managed = managedRoot(settings());
    ASSERT_TRUE(managed) << managed.error().text;
    const std::string inside = *managed;
    const fs::path root = inside;
    auto folders = shortcutDirectories();
    ASSERT_TRUE(folders) << folders.error().text;

    std::string out;
    ASSERT_EQ(run({"--update"}, out), 0) << out;
    // Compares the files themselves, as the two paths may be spelled differently; the root exists
    // only once the update has run.
    EXPECT_TRUE(test::sameFile(m_user / "local/Programs/Mordun Zorvane", root)) << inside;
    EXPECT_EQ(out.find("shortcutWarning"), std::string::npos) << out;
    auto self = platform::executablePath();
    ASSERT_TRUE(self) << self.error().text;
    // The launcher installed is the running program, which here is the test executable.
    EXPECT_EQ(readFile(*self), readFile(root / "ZorvanexLauncher.exe"));
    for(const std::string& link : {folders->desktop + "/Zorvanex.lnk", folders->programs + "/Zorvanex/Zorvanex.lnk"}) {
        auto read = readShortcut(link);
        ASSERT_TRUE(read) << link << ": " << read.error().text;
        EXPECT_EQ(read->Target, inside + "/ZorvanexLauncher.exe");
        // The root in the form the system's own programs read, as the target and folder are.
        EXPECT_EQ(read->Arguments, "--root \"" + platform::systemPath(inside) + "\"");
    }

    ASSERT_EQ(run({"--uninstall-cleanup"}, out), 0) << out;
    // The number reported as reused equals the number of files in the one release installed.
    EXPECT_EQ(out, "{\n  \"ok\": true,\n  \"reused\": " + std::to_string(release.files.size()) + "\n}\n");
    EXPECT_FALSE(fs::exists(root / "releases"));
    EXPECT_FALSE(fs::exists(root / "current.json"));
    // The release folder and its pointer are gone, but the launcher and its shortcut stay usable.
    EXPECT_TRUE(fs::exists(root / "ZorvanexLauncher.exe"));
    EXPECT_TRUE(fs::exists(fs::path(folders->desktop) / "Zorvanex.lnk"));
}

} // namespace
} // namespace launcher
