#include <launcher/entry.h>
#include <launcher/shortcuts.h>

#include <tests/launcher/launcherfixture.h>

#include <sstream>

// Paths that the Windows file system cannot hold, given to the launcher from outside: refused
// with a clear text before anything is written. (Release paths are checked alike on every
// system: the manifest's own rules refuse reserved names.)
namespace launcher {
namespace {

namespace fs = std::filesystem;

const char* const s_unholdable[] = {"CON", "aux.txt", "trailing.", "trailing ", "co:lon", "a<b"};

TEST(WindowsPaths, ARootTheFileSystemCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    test::TempDir base;
    for(const std::string bad : s_unholdable) {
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
    const shortcutInfo info{target, "", test::inside(base.path()), target, 0, "Play Zorvanex"};
    for(const std::string bad : s_unholdable) {
        Status error = writeShortcut(test::inside(base.path()) + "/made/" + bad + "/Zorvanex.lnk", info);
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->text.find("cannot be held by the Windows file system"), std::string::npos) << error->text;
        EXPECT_FALSE(fs::exists(base / "made")) << bad;
    }
}

} // namespace
} // namespace launcher
