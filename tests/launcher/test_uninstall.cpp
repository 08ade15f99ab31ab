/*
 * Runs cleanupReleases on an installation that the test engine has put on disk, then looks at both
 * the Result and the folder. Files that still match a manifest signed with the launcher's key go;
 * edited files, foreign folders and the launcher's own files stay. The engine's verify, check and
 * update are called afterwards to show what state the cleanup leaves behind and that an install
 * works from there.
 */
#include <launcher/uninstall.h>

#include <tests/launcher/releaseserverfixture.h>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

class Cleanup : public test::ReleaseServerTest
{};

TEST_F(Cleanup, RemovesVerifiedReleaseFilesAndKeepsEverythingElse)
{
    // Sets up two generations of one release: the folder named by its digest, with one edited
    // file, and the repaired copy that current.json then points to.
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    const fs::path original = m_root / ("releases/" + release.digest);
    // The user's edit makes the next update repair into a generation beside the original.
    writeFile(original / "data/things/760/Mordun.dat", "edited by the user");
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    const fs::path generation = m_root / installedFolder();
    // ASSERT, because the counts and paths below assume two separate folders.
    ASSERT_NE(generation, original);

    // A folder named like a release whose manifest another key signed.
    test::TempDir otherKeyDir;
    tools::ReleaseGenerator other(otherKeyDir.path().string());
    tools::GeneratedRelease foreign = other.make("1.4.0", 21, "client");
    const fs::path foreignFolder = m_root / ("releases/" + foreign.digest);
    // The manifest and signature belong together, so the folder is sound in itself; it has to stay
    // because the signing key is not the one the engine trusts.
    writeFile(foreignFolder / "manifest.json", foreign.manifest);
    writeFile(foreignFolder / "manifest.sig", foreign.signature);
    writeFile(foreignFolder / "init.lua", foreign.files["init.lua"]);
    fs::create_directories(m_root / "releases/.pending-staging");
    // Keys the cleanup does not know do not keep the pointer.
    const std::string pointer = readFile(m_root / "current.json");
    // Cuts off the closing brace and adds a key: {"manifest":"x"} becomes
    // {"manifest":"x","note":1}. This relies on the brace being the last byte of the file.
    writeFile(m_root / "current.json", pointer.substr(0, pointer.size() - 1) + ",\"note\":1}");
    for(const char* kept : {"ZorvanexLauncher.exe", "zorvanex-installed-launcher.json", "launcher-config.json",
                            "shortcut-backups/1/Desktop.lnk"})
        writeFile(m_root / kept, "kept");

    Result result;
    ASSERT_EQ(errorText(cleanupReleases(*m_engine, result)), "");
    EXPECT_TRUE(result.ok);
    // The count covers both generations less the edited file. With 10 files in the release it
    // would be 2 x 10 - 1 = 19.
    EXPECT_EQ(result.reused, static_cast<int64_t>(2 * release.files.size() - 1));
    EXPECT_FALSE(fs::exists(generation));
    EXPECT_EQ(readFile(original / "data/things/760/Mordun.dat"), "edited by the user");
    std::vector<std::string> left;
    for(const auto& entry : fs::recursive_directory_iterator(original))
        left.push_back(fs::relative(entry.path(), original).generic_string());
    // Directory iteration has no fixed order, so the list is sorted before it is compared.
    std::sort(left.begin(), left.end());
    // Folders remain just where they lead to the edited file. The release's manifest and signature
    // are gone too.
    EXPECT_EQ(left, (std::vector<std::string>{"data", "data/things", "data/things/760", "data/things/760/Mordun.dat"}));
    EXPECT_EQ(readFile(foreignFolder / "init.lua"), foreign.files["init.lua"]);
    EXPECT_TRUE(fs::exists(foreignFolder / "manifest.json"));
    EXPECT_TRUE(fs::exists(m_root / "releases/.pending-staging"));
    EXPECT_FALSE(fs::exists(m_root / "current.json"));
    // The update wrote trusted-release.json itself. It must outlive the cleanup, while
    // current.json goes.
    for(const char* kept : {"trusted-release.json", "ZorvanexLauncher.exe", "zorvanex-installed-launcher.json",
                            "launcher-config.json", "shortcut-backups/1/Desktop.lnk"})
        EXPECT_TRUE(fs::exists(m_root / kept)) << kept;

    Result verified;
    // True means an error here: with the pointer gone there is no installed version to verify. The
    // check below then offers the same release as a new install.
    EXPECT_TRUE(m_engine->verify(verified));
    Result checked;
    ASSERT_EQ(errorText(m_engine->check(checked)), "");
    EXPECT_TRUE(checked.installNeeded);
    EXPECT_EQ(checked.manifest, release.digest);
}

// Covers two states in turn: no releases folder, which is a notFound error, and an empty one,
// which is removed with success. The pointer's manifest is not a digest, so the cleanup leaves the
// file alone.
TEST_F(Cleanup, FailsWithoutAReleasesFolderAndKeepsAPointerItCannotRead)
{
    writeFile(m_root / "current.json", "{\"manifest\":\"not a digest\"}");
    Result result;
    Status error = cleanupReleases(*m_engine, result);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->notFound()) << error->text;
    EXPECT_FALSE(result.ok);

    fs::create_directories(m_root / "releases");
    ASSERT_FALSE(cleanupReleases(*m_engine, result));
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(fs::exists(m_root / "current.json"));
    EXPECT_FALSE(fs::exists(m_root / "releases"));
}

// The launcher's own names holding an entry of the wrong kind: the cleanup and the update set it
// aside, kept whole under a name that tells what it was, and an install then works.
TEST_F(Cleanup, PlantedEntriesInTheLaunchersPlacesAreSetAsideSoThatAnInstallWorks)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    enum class Operation { Cleanup, Update };
    struct Case
    {
        const char* name;
        bool folder;
        Operation operation;
    };
    // With folder set to true, a folder takes the place of a file; with false, a file takes the
    // place of the releases folder. That last case runs through both operations, as each has to
    // clear the way by itself.
    const Case cases[] = {
        {"current.json", true, Operation::Cleanup},
        {"trusted-release.json", true, Operation::Cleanup},
        {"releases", false, Operation::Cleanup},
        {"releases", false, Operation::Update},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.operation == Operation::Cleanup ? " cleanup" : " update"));
        // Entries set aside by the row before must go: both rows for "releases" use the same
        // prefix, and the count of one below would become two.
        for(const auto& entry : fs::directory_iterator(m_root.path()))
            fs::remove_all(entry.path());
        Result installed;
        ASSERT_FALSE(m_engine->update(installed)) << installed.error;
        const fs::path planted = m_root / c.name;
        fs::remove_all(planted);
        // A planted folder gets a file inside, so the test can tell that its content was kept and
        // not just its name.
        const fs::path held = c.folder ? planted / "notes.txt" : planted;
        writeFile(held, "the user's");

        Result result;
        Status error =
            c.operation == Operation::Cleanup ? cleanupReleases(*m_engine, result) : m_engine->update(result);
        ASSERT_FALSE(error) << error->text;
        EXPECT_TRUE(result.ok);
        Result install;
        // For the Update rows this is a second update, which must succeed on what the first one
        // left.
        ASSERT_FALSE(m_engine->update(install)) << install.error;
        Result verified;
        EXPECT_FALSE(m_engine->verify(verified)) << verified.error;
        EXPECT_EQ(verified.manifest, release.digest);

        // For example "current.json.set-aside-folder-". What follows the last dash is left open,
        // so the names are matched by prefix.
        const std::string prefix = std::string(c.name) + ".set-aside-" + (c.folder ? "folder" : "file") + "-";
        std::vector<fs::path> aside;
        for(const auto& entry : fs::directory_iterator(m_root.path()))
            if(entry.path().filename().string().rfind(prefix, 0) == 0)
                aside.push_back(entry.path());
        // ASSERT, as the next line reads aside[0].
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(c.folder ? aside[0] / "notes.txt" : aside[0]), "the user's");
    }
}

} // namespace
} // namespace launcher
