/*
 * Gives the launcher and the shortcut writer bad folders, then checks both the reported text and
 * the disk, since a refusal counts only if no folder was left behind. The share tests run with a
 * temporary folder on C: as the working folder, so a share path read as a local one would show up
 * there or at the drive's root. The last test compares the path functions' results with tables of
 * strings and needs no share at all.
 */
#include <launcher/entry.h>
#include <launcher/shortcuts.h>

#include <tests/launcher/environmentfixture.h>
#include <tests/launcher/launcherfixture.h>

#include <nlohmann/json.hpp>

#include <sstream>

// Paths that the Windows file system cannot hold, given to the launcher from outside: refused
// with a clear text before anything is written. (Release paths are checked alike on every
// system: the manifest's own rules refuse reserved names.)
namespace launcher {
namespace {

namespace fs = std::filesystem;

// Each name breaks a different naming rule: a device name, a device name with an extension, a dot
// at the end, a space at the end, a colon inside, and a reserved character.
const char* const s_unholdable[] = {"CON", "aux.txt", "trailing.", "trailing ", "co:lon", "a<b"};

TEST(WindowsPaths, ARootTheFileSystemCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    test::TempDir base;
    for(const std::string bad : s_unholdable) {
        // The bad name stands between two good ones, as in "made/CON/root". Code that made folders
        // from the top down and failed at the bad one would leave "made" behind, which the last
        // check would find.
        const std::string root = test::inside(base.path()) + "/made/" + bad + "/root";
        BuildSettings settings = test::testSettings(std::string(64, '1'));
        std::ostringstream out, err;
        EXPECT_EQ(runLauncher({"--root", root, "--verify"}, settings, out, err), 1) << bad;
        EXPECT_NE(out.str().find("cannot be held by the Windows file system"), std::string::npos) << out.str();
        EXPECT_FALSE(fs::exists(base / "made")) << bad;
    }
}

TEST(WindowsPaths, AShortcutTheFileSystemCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    test::TempDir base;
    const std::string target = test::inside(base.path()) + "/ZorvanexLauncher.exe";
    // Everything in info can be held, so the link's own path is the one thing left to refuse.
    const shortcutInfo info{target, "", test::inside(base.path()), target, 0, "Play Zorvanex"};
    for(const std::string bad : s_unholdable) {
        Status error = writeShortcut(test::inside(base.path()) + "/made/" + bad + "/Zorvanex.lnk", info);
        // A Status without an error is empty, and the next check reads through it, so the test has
        // to stop here if nothing was refused.
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->text.find("cannot be held by the Windows file system"), std::string::npos) << error->text;
        EXPECT_FALSE(fs::exists(base / "made")) << bad;
    }
}

// Runs in a folder of the C: drive (the temporary folder), where a root that lost its share's
// "//" would be made. Wine maps no share here, so every share is one that cannot be reached.
class WindowsShares : public ::testing::Test
{
protected:
    WindowsShares() : m_previous(fs::current_path())
    {
        // The checks and the clean-up name fixed folders on C:, so they mean something only while
        // the working folder is on that drive.
        EXPECT_EQ(platform::volumeOf(test::inside(m_dir.path())), "C:");
        fs::current_path(m_dir.path());
    }
    ~WindowsShares() override
    {
        // Windows does not remove a folder that is still a process's working folder, so this comes
        // before m_dir is destroyed, which happens after this body.
        fs::current_path(m_previous);
        for(const char* made : {"C:/zx-absent-server", "C:/zx-rooted", "C:/127.0.0.1"})
            fs::remove_all(made);
    }

    // The error text of a verify of root (what it printed when it gave none).
    static std::string verifyError(const std::string& root)
    {
        std::ostringstream out, err;
        runLauncher({"--root", root, "--verify"}, test::testSettings(std::string(64, '1')), out, err);
        // With false as the last argument a parse failure gives a discarded value instead of an
        // exception. That value is not an object, so the raw output is returned and appears in the
        // failed comparison.
        auto result = nlohmann::json::parse(out.str(), nullptr, false);
        return result.is_object() && result.contains("error") ? result["error"].get<std::string>() : out.str();
    }

    // Nothing of the share's path on the working folder's drive.
    void expectNothingMade(const std::string& context) const
    {
        // For "//zx-absent-server/share/x", losing one slash would give the first folder, and
        // losing the server as well would give "C:/share".
        for(const char* made : {"C:/zx-absent-server", "C:/127.0.0.1", "C:/share"})
            EXPECT_FALSE(fs::exists(made)) << context << ": " << made;
        // A path taken as relative would land in the working folder instead.
        EXPECT_TRUE(fs::is_empty(m_dir.path())) << context;
    }

    test::TempDir m_dir;
    fs::path m_previous;
};

TEST_F(WindowsShares, ARootOnAShareThatCannotBeReachedNamesItAndMakesNothing)
{
    struct Case
    {
        std::string root;
        std::string share;
    };
    // Slashes, backslashes and the "\\?\UNC\" form must all be reported as "\\server\share",
    // without the folders below the share. The last root names no share, so the server stands
    // alone.
    const Case cases[] = {
        {"//zx-absent-server/share/x", "\\\\zx-absent-server\\share"},
        {"\\\\zx-absent-server\\share\\x", "\\\\zx-absent-server\\share"},
        {"\\\\?\\UNC\\zx-absent-server\\share\\x\\y", "\\\\zx-absent-server\\share"},
        {"//127.0.0.1/share/x", "\\\\127.0.0.1\\share"},
        {"//zx-absent-server", "\\\\zx-absent-server"},
    };
    for(const Case& c : cases) {
        EXPECT_EQ(verifyError(c.root), "drive or network share cannot be reached: \"" + c.share + "\"") << c.root;
        expectNothingMade(c.root);
    }
}

TEST_F(WindowsShares, ARootWithoutADriveIsOnTheWorkingFoldersDrive)
{
    for(const std::string root : {"\\zx-rooted\\x", "/zx-rooted/y"}) {
        // The returned text is not looked at: the lock file below shows that the root was made,
        // and where. With the working folder on C:, "\zx-rooted\x" means "C:\zx-rooted\x".
        verifyError(root);
        const std::string made = "C:" + platform::internalPath(root);
        EXPECT_TRUE(fs::exists(made + "/launcher.lock")) << root;
        EXPECT_TRUE(fs::is_empty(m_dir.path())) << root;
    }
}

TEST_F(WindowsShares, ShortcutFoldersOnAShareThatCannotBeReachedNameItAndMakeNothing)
{
    const std::string target = test::inside(m_dir.path()) + "/ZorvanexLauncher.exe";
    const shortcutInfo info{target, "", test::inside(m_dir.path()), target, 0, "Play Zorvanex"};
    for(const std::string folder : {"//zx-absent-server/share/Desktop", "\\\\zx-absent-server\\share\\Desktop"}) {
        // Only the folder goes through internalPath; the link's name is added afterwards with a
        // forward slash.
        Status error = writeShortcut(platform::internalPath(folder) + "/Zorvanex.lnk", info);
        EXPECT_EQ(test::errorText(error), "drive or network share cannot be reached: \"\\\\zx-absent-server\\share\"")
            << folder;
        expectNothingMade(folder);
    }
}

TEST(WindowsSharePaths, AShareKeepsItsServerAndShareThroughEveryStep)
{
    // A ".." stops at the volume: "C:/a//b/../../.." drops b, then a, and the third step leaves
    // "C:". "C:x" has no slash after the colon and counts as a plain name, so the ".." after it
    // removes it whole and "y" remains.
    const std::pair<std::string, std::string> cleaned[] = {
        {"//srv/share/x/../y/./z/", "//srv/share/y/z"},
        {"//srv/share/../..", "//srv/share"},
        {"//srv/share/", "//srv/share"},
        {"C:/a//b/../../..", "C:"},
        {"C:/x/", "C:/x"},
        {"C:x/../y", "y"},
        {"relative/./name", "relative/name"},
    };
    for(const auto& [path, clean] : cleaned)
        EXPECT_EQ(platform::cleanSystemPath(path), clean) << path;
    const std::pair<std::string, std::string> volumes[] = {
        {"//srv/share/x", "//srv/share"}, {"//srv", "//srv"}, {"C:/x", "C:"}, {"C:", "C:"}, {"C:x", ""}, {"/x", ""},
    };
    for(const auto& [path, volume] : volumes)
        EXPECT_EQ(platform::volumeOf(path), volume) << path;

    test::Environment env;
    env.set("LOCALAPPDATA", "\\\\srv\\share\\Users\\player\\AppData\\Local");
    // The backslashes of the variable become slashes, and both leading ones must survive the
    // joining; with one of them lost the root would be a folder on the current drive.
    EXPECT_EQ(*managedRoot(test::testSettings(std::string(64, '1'))),
              "//srv/share/Users/player/AppData/Local/Programs/Mordun Zorvane");
}

} // namespace
} // namespace launcher
