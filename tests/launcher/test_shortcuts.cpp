/*
 * Tests the shortcut functions on real files in a temporary folder: which paths are accepted, how
 * a link is written through a staged file, what is refused beforehand, and where the desktop and
 * programs folders come from. Most cases start from s_info with a field changed. Hooks and forced
 * result codes make failures and concurrent changes happen at a chosen step; they stay in force
 * until reset, so the fixture clears them after each test.
 */
#include <launcher/shortcuts.h>
#include <launcher/platform/platform.h>

#include <tests/launcher/environmentfixture.h>
#include <tests/launcher/launcherfixture.h>

#include <tests/support/posixonly.h>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// A valid shortcut in the form of the system the test runs on. The argument needs no quotes
// because this root has no space.
const shortcutInfo s_info{test::systemPath("/opt/Zorvanex/ZorvanexLauncher.exe"),
                          "--root " + test::systemPath("/opt/Zorvanex"),
                          test::systemPath("/opt/Zorvanex"),
                          test::systemPath("/opt/Zorvanex/ZorvanexLauncher.exe"),
                          0,
                          "Play Zorvanex"};

class Shortcuts : public ::testing::Test
{
protected:
    // Reparse marks, like the hooks, are kept outside the fixture, and a mark left over could make
    // a later test's folder look linked.
    ~Shortcuts() override
    {
        resetShortcutHooks();
        platform::clearReparseMarks();
    }

    // The form handed to the launcher's functions; direct file access uses m_dir / name instead.
    std::string path(const std::string& name) const { return test::inside(m_dir / name); }

    // Everything left in the folder, staged files included.
    std::vector<std::string> names(const std::string& folder) const
    {
        std::vector<std::string> found;
        for(const auto& entry : fs::directory_iterator(m_dir / folder))
            found.push_back(entry.path().filename().string());
        return found;
    }

    test::TempDir m_dir;
};

TEST_F(Shortcuts, PathsMustBeAbsoluteBoundedLinksOutsideLinkedFolders)
{
    fs::create_directories(m_dir / "real");
    // A real folder link and a marked plain folder both count as reparse points, so the check is
    // exercised in two ways.
    test::makeLink(m_dir / "real", m_dir / "junction", true);
    fs::create_directories(m_dir / "marked");
    platform::markReparsePoint(path("marked"));
    writeFile(m_dir / "file", "x");
    // One byte over the limit of 1048576, which is itself still allowed.
    writeFile(m_dir / "big.lnk", std::string(1048577, 'x'));
    writeFile(m_dir / "limit.lnk", std::string(1048576, 'x'));
    // The file behind this link is acceptable, so the refusal can only be due to the link.
    test::makeLink(m_dir / "limit.lnk", m_dir / "linked.lnk");

    const std::string absolute = "shortcut path must be an absolute .lnk path";
    const std::string reparse = "shortcut directory must not be a reparse point";
    const std::string bounded = "shortcut must be a bounded regular file without reparse attributes";
    // A missing folder is fine and the extension may be in capitals. The extension must belong to
    // the last part of the path, and a zero character is refused even though the text ends in
    // .lnk. A file in the place of the folder gives the same error as a linked folder.
    const struct
    {
        std::string path;
        std::string error;
    } cases[] = {
        {path("missing/Zorvanex.LNK"), ""},
        {path("limit.lnk"), ""},
        {path("Zorvanex.url"), absolute},
        {"relative/Zorvanex.lnk", absolute},
        {path("a.lnk/Zorvanex"), absolute},
        {path("Zorvanex.lnk") + std::string(1, '\0') + ".lnk", absolute},
        {path("junction/Zorvanex.lnk"), reparse},
        {path("marked/Zorvanex.lnk"), reparse},
        {path("file/Zorvanex.lnk"), reparse},
        {path("big.lnk"), bounded},
        {path("linked.lnk"), bounded},
    };
    for(const auto& c : cases)
        EXPECT_EQ(errorText(safeShortcutPath(c.path)), c.error) << c.path;
}

TEST_F(Shortcuts, WritesNewAndReplacesExistingThroughAStagedFile)
{
    const std::string link = path("menu/Zorvanex/Zorvanex.lnk");
    // The folders of the path do not exist yet; writeShortcut() makes them.
    ASSERT_FALSE(writeShortcut(link, s_info));
    auto read = readShortcut(link);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, s_info);
    // Where mode bits exist, new folders must be open to the owner only; where there are none, the
    // fallback value lets the check pass.
    EXPECT_EQ(test::modeBits(m_dir / "menu/Zorvanex").value_or(0700), 0700u);

    shortcutInfo changed = s_info;
    changed.Arguments = "--root \"" + test::systemPath("/opt/Mordun Zorvane") + "\"";
    changed.IconIndex = 4;
    ASSERT_FALSE(writeShortcut(link, changed));
    EXPECT_EQ(*readShortcut(link), changed);
    // Besides the link nothing may be left, so the staged files of both writes are gone.
    EXPECT_EQ(names("menu/Zorvanex"), std::vector<std::string>{"Zorvanex.lnk"});
}

TEST_F(Shortcuts, RefusesFieldsBeforeWritingAnything)
{
    shortcutInfo relative = s_info;
    relative.Target = "ZorvanexLauncher.exe";
    shortcutInfo tooLong = s_info;
    // One unit more than a field may hold; 32766 is accepted at the end of this test.
    tooLong.Description = std::string(32767, 'd');
    shortcutInfo zero = s_info;
    // Six characters, a zero and one more make 8; the length is needed to keep what follows the
    // zero.
    zero.Arguments = std::string("--root\0x", 8);
    shortcutInfo notText = s_info;
    // The byte 0xff does not occur in valid UTF-8, so this field cannot be converted to UTF-16.
    notText.WorkingDirectory = test::systemPath("/opt/\xff");
    const struct
    {
        const char* name;
        shortcutInfo info;
        const char* error;
    } cases[] = {
        {"relative target", relative, "shortcut target must be absolute"},
        {"32767 units", tooLong, "invalid shortcut field"},
        {"zero character", zero, "invalid shortcut field"},
        {"not UTF-8", notText, "invalid shortcut field"},
    };
    for(const auto& c : cases)
        EXPECT_EQ(errorText(writeShortcut(path("new/Zorvanex.lnk"), c.info)), c.error) << c.name;
    // The fields are checked before the folder is made, so a refused shortcut leaves no empty
    // folder either.
    EXPECT_FALSE(fs::exists(m_dir / "new"));

    shortcutInfo longest = s_info;
    longest.Description = std::string(32766, 'd');
    EXPECT_FALSE(writeShortcut(path("new/Zorvanex.lnk"), longest));
}

TEST_F(Shortcuts, FailuresReadAsHRESULTsAndLeaveNoStagedFile)
{
    // Success codes are not only zero: 1 counts as success too, and failures have the top bit set.
    EXPECT_FALSE(shortcutHRESULT("load", 0));
    EXPECT_FALSE(shortcutHRESULT("load", 1));
    EXPECT_EQ(errorText(shortcutHRESULT("set icon", 0x8000FFFF)), "shortcut set icon failed (HRESULT 8000ffff)");

    fs::create_directories(m_dir / "desk");
    // The forced code makes the named step fail, so the clean-up after it can be seen; the folder
    // must be empty again.
    forceShortcutHRESULT("save staged file", 0x80070005);
    EXPECT_EQ(errorText(writeShortcut(path("desk/Zorvanex.lnk"), s_info)),
              "shortcut save staged file failed (HRESULT 80070005)");
    EXPECT_TRUE(names("desk").empty());

    // The forced code would also fail this write, which has to succeed so that there is a link for
    // the load step.
    resetShortcutHooks();
    ASSERT_FALSE(writeShortcut(path("desk/Zorvanex.lnk"), s_info));
    forceShortcutHRESULT("load", 0x80070002);
    EXPECT_EQ(readShortcut(path("desk/Zorvanex.lnk")).error().text, "shortcut load failed (HRESULT 80070002)");
}

TEST_F(Shortcuts, AShortcutCreatedBeforeActivationIsLeftAlone)
{
    fs::create_directories(m_dir / "desk");
    // The hook runs once the new link is staged but not yet in place. Another program's file that
    // appears in between must win: the write fails, its content stays and the staged file is
    // removed.
    setShortcutStageHook([&](std::string_view stage) {
        if(stage == "staged")
            writeFile(m_dir / "desk/Zorvanex.lnk", "theirs");
    });
    EXPECT_EQ(errorText(writeShortcut(path("desk/Zorvanex.lnk"), s_info)), "shortcut changed before activation");
    EXPECT_EQ(names("desk"), std::vector<std::string>{"Zorvanex.lnk"});
    EXPECT_EQ(readFile(m_dir / "desk/Zorvanex.lnk"), "theirs");
}

TEST_F(Shortcuts, FoldersComeFromTheUserDirectories)
{
    ZX_POSIX_ONLY("the desktop's user-dirs and data home; the Windows platform tests check its known folders");
    test::Environment env;
    const std::string home = path("home");
    env.set("HOME", home);
    // Both variables are unset to get the defaults below HOME, whatever the environment of the
    // test run holds.
    env.unset("XDG_CONFIG_HOME");
    env.unset("XDG_DATA_HOME");
    auto defaults = shortcutDirectories();
    ASSERT_TRUE(defaults) << defaults.error().text;
    EXPECT_EQ(defaults->desktop, home + "/Desktop");
    EXPECT_EQ(defaults->programs, home + "/.local/share/applications");

    // The comment and the other entry are passed over, $HOME is expanded, and the space in the
    // folder's name is kept.
    writeFile(m_dir / "home/.config/user-dirs.dirs", "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                                                     "XDG_DESKTOP_DIR=\"$HOME/Schreib tisch\"\n");
    env.set("XDG_DATA_HOME", path("data"));
    auto configured = shortcutDirectories();
    ASSERT_TRUE(configured) << configured.error().text;
    EXPECT_EQ(configured->desktop, home + "/Schreib tisch");
    EXPECT_EQ(configured->programs, path("data") + "/applications");

    // A value that is neither absolute nor based on $HOME is refused instead of being taken
    // relative to some folder. The file is found through XDG_CONFIG_HOME this time.
    writeFile(m_dir / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"Desktop\"\n");
    env.set("XDG_CONFIG_HOME", path("config"));
    EXPECT_EQ(shortcutDirectories().error().text, "shortcut known folder is not absolute");
    env.unset("XDG_CONFIG_HOME");
    env.unset("XDG_DATA_HOME");
    // With neither the variables nor HOME there is nothing to build a folder from, which is
    // reported differently from a relative one.
    env.unset("HOME");
    EXPECT_EQ(shortcutDirectories().error().text, "shortcut known folder is unavailable");
    // A failed lookup reports its code, unlike a folder that is merely not available.
    forceShortcutHRESULT("known folder lookup", 0x80070057);
    EXPECT_EQ(shortcutDirectories().error().text, "shortcut known folder lookup failed (HRESULT 80070057)");
}

} // namespace
} // namespace launcher
