/*
 * Runs the launcher's update engine against a scripted release server and a temporary root folder,
 * and checks both what it reports and what it leaves on disk. A test publishes a signed release,
 * lets the engine check, update or verify, then reads the root. There "current.json" points to the
 * installed folder below "releases", and "trusted-release.json" is the receipt of the release last
 * accepted. Many tests first install a release, then damage the root, change the server or force a
 * platform answer, and call the engine again. Request counts show what was fetched and what was
 * copied from the disk.
 */
#include <launcher/entry.h>
#include <launcher/patterns.h>
#include <launcher/statustexts.h>

#include <tests/launcher/backgroundprogram.h>
#include <tests/launcher/releaseserverfixture.h>

#include <tests/support/heldfile.h>
#include <tests/support/posixonly.h>

#include <sstream>
#include <thread>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// Adds helpers for sizes, encodings and the state of the root to the server fixture. Throughout
// the tests a Status is true when it holds an error, so EXPECT_FALSE on an engine call means that
// it succeeded.
class Update : public test::ReleaseServerTest
{
protected:
    // Little-endian UTF-16 of ASCII text, with its byte-order mark.
    static std::string utf16(const std::string& text)
    {
        // The braces in the loop build a string of two characters, the letter and a zero byte.
        // With parentheses the letter would be taken as a count: 'A' would give 65 zero bytes. As
        // written, "A" becomes FF FE 41 00.
        std::string out = "\xFF\xFE";
        for(char c : text)
            out += std::string{c, '\0'};
        return out;
    }

    int64_t totalSize(const tools::GeneratedRelease& release) const
    {
        // Sums by path, so two paths with equal bytes count twice. The 64-bit signed total matches
        // the type of the byte counts in Result that it is compared with.
        int64_t total = 0;
        for(const auto& [path, bytes] : release.files)
            total += static_cast<int64_t>(bytes.size());
        return total;
    }

    // The entries of the root whose names begin with prefix.
    std::vector<fs::path> setAside(const std::string& prefix) const
    {
        // Looks only at direct children of the root, in no particular order. rfind with position 0
        // can match only at the start of the name, which makes it a prefix test.
        std::vector<fs::path> found;
        for(const auto& entry : fs::directory_iterator(m_root.path()))
            if(entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path());
        return found;
    }

    // Every regular file under the root with its modification time.
    std::map<std::string, fs::file_time_type> snapshot() const
    {
        // Folders are in the map too, so a created or removed empty folder also makes two
        // snapshots differ. Contents are not read: a file rewritten with the same bytes shows
        // through its modification time.
        std::map<std::string, fs::file_time_type> files;
        for(const auto& entry : fs::recursive_directory_iterator(m_root.path()))
            files[entry.path().string()] = fs::last_write_time(entry.path());
        return files;
    }
};

TEST_F(Update, InstallsFromEmptyThenFindsNothingToDo)
{
    // The second argument is the release sequence, which decides what counts as newer; a later
    // test has a release with sequence 19 refused after one with 20.
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result checked;
    ASSERT_FALSE(m_engine->check(checked)) << checked.error;
    EXPECT_TRUE(checked.installNeeded);
    EXPECT_TRUE(checked.updateAvailable);
    EXPECT_EQ(checked.downloadBytes, totalSize(release));
    // The disk requirement is the size of the files plus a fixed 16777216 bytes.
    // RefusesWhenTheDiskIsTooSmall relies on the same sum.
    EXPECT_EQ(checked.diskBytes, totalSize(release) + 16777216);
    // A check only reports: even with an install needed it leaves no installation record behind.
    EXPECT_FALSE(fs::exists(m_root / "current.json"));

    std::vector<std::string> progress;
    // The callback stays set on the engine and writes to this local vector, so the vector has to
    // live through the later engine calls of the test.
    m_engine->Progress = [&](const std::string& text, int) { progress.push_back(text); };
    Result result;
    ASSERT_FALSE(m_engine->update(result)) << result.error;
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.version, "1.3.0");
    EXPECT_EQ(result.manifest, release.digest);
    EXPECT_EQ(result.downloaded.size(), release.files.size());
    EXPECT_EQ(result.reused, 0);
    // The record is compared byte for byte: it holds the manifest digest, and that digest is also
    // the name of the release folder.
    EXPECT_EQ(readFile(m_root / "current.json"), "{\"manifest\":\"" + release.digest + "\"}");
    EXPECT_EQ(readFile(m_root / ("releases/" + release.digest) / "data/things/760/Mordun.dat"), "dat 1.3.0");
    EXPECT_EQ(progress.back(), "Installation verified. Ready to play.");
    EXPECT_TRUE(pendingFolders().empty());

    Result verified;
    EXPECT_FALSE(m_engine->verify(verified));
    EXPECT_TRUE(verified.ok);

    // Taken after the first install, so the comparison below shows that the second update neither
    // adds nor rewrites an entry. The counts are reset for the same reason: they then cover the
    // second run alone.
    auto before = snapshot();
    m_server.resetCounts();
    Result again;
    ASSERT_FALSE(m_engine->update(again)) << again.error;
    EXPECT_TRUE(again.ok);
    // Nothing is reused because no new folder is built. The count tells how many files were copied
    // into a new folder, not how many were found intact.
    EXPECT_EQ(again.reused, 0);
    EXPECT_TRUE(again.downloaded.empty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(m_server.requests(objectPath("dat 1.3.0")), 0);
}

TEST_F(Update, MovesToANewReleaseCopyingUnchangedFiles)
{
    publish("1.3.0", 20);
    Result first;
    ASSERT_FALSE(m_engine->update(first)) << first.error;
    tools::GeneratedRelease next = publish("1.3.1", 21);
    // Clears the requests of the first install, which fetched "kolory.txt"; otherwise the zero
    // expected for it below could not hold.
    m_server.resetCounts();

    Result checked;
    ASSERT_FALSE(m_engine->check(checked)) << checked.error;
    EXPECT_TRUE(checked.ok);
    EXPECT_TRUE(checked.updateAvailable);
    EXPECT_EQ(checked.version, "1.3.1");
    // Only the files whose bytes differ between the two releases count towards the download.
    EXPECT_EQ(checked.downloadBytes,
              static_cast<int64_t>(next.files["init.lua"].size() + next.files["version.json"].size() +
                                   next.files["data/things/760/Mordun.dat"].size() +
                                   next.files["data/things/760/Mordun.spr"].size()));

    Result result;
    ASSERT_FALSE(m_engine->update(result)) << result.error;
    // The new folder takes 4 files from the installed release and 4 from the server, 8 in all. The
    // downloaded list is compared in order, sorted by path.
    EXPECT_EQ(result.reused, 4);
    EXPECT_EQ(result.downloaded, (std::vector<std::string>{"data/things/760/Mordun.dat", "data/things/760/Mordun.spr",
                                                           "init.lua", "version.json"}));
    EXPECT_EQ(m_server.requests(objectPath(next.files["kolory.txt"])), 0);
    EXPECT_EQ(installedFolder(), "releases/" + next.digest);
    // The older release stays; the receipt names the new one.
    EXPECT_TRUE(fs::exists(m_root / ("releases/" + first.manifest)));
    // The receipt keeps the manifest in base64, so the search is for the encoded form.
    EXPECT_NE(readFile(m_root / "trusted-release.json").find(base64Encode(next.manifest)), std::string::npos);
}

TEST_F(Update, RepairsADamagedReleaseInANewGeneration)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result first;
    ASSERT_FALSE(m_engine->update(first)) << first.error;
    const fs::path folder = m_root / ("releases/" + release.digest);
    // "damaged\n" has 8 bytes, just like the "colours\n" it replaces. The size therefore tells
    // nothing, and only a look at the content can find the damage.
    writeFile(folder / "kolory.txt", "damaged\n");

    Result verified;
    EXPECT_EQ(errorText(m_engine->verify(verified)), "file verification failed: kolory.txt");
    EXPECT_FALSE(verified.ok);
    Result checked;
    ASSERT_FALSE(m_engine->check(checked));
    // The server still offers the installed version, so damage is reported as a repair and not as
    // an update.
    EXPECT_TRUE(checked.repairNeeded);
    EXPECT_FALSE(checked.updateAvailable);

    m_server.resetCounts();
    Result result;
    ASSERT_FALSE(m_engine->update(result)) << result.error;
    EXPECT_EQ(result.downloaded, std::vector<std::string>{"kolory.txt"});
    // One file is fetched and the others are copied from the damaged folder, so the two results
    // together cover the whole release.
    EXPECT_EQ(result.reused, static_cast<int64_t>(release.files.size() - 1));
    EXPECT_EQ(m_server.requests(objectPath("colours\n")), 1);
    std::string generation = installedFolder();
    // "releases/" has 9 characters, so substr(9) leaves the folder name alone. A repair gets a
    // folder name of its own, since the one made of the bare digest is taken by the damaged
    // folder.
    EXPECT_TRUE(matchesAnyRepairGeneration(generation.substr(9))) << generation;
    EXPECT_EQ(readFile(m_root / generation / "kolory.txt"), "colours\n");
    // The repair writes nothing into the old folder. Only the record moves to the new one, so an
    // interrupted repair would leave the old state as it was.
    EXPECT_EQ(readFile(folder / "kolory.txt"), "damaged\n");
    EXPECT_FALSE(m_engine->verify(verified));
}

TEST_F(Update, VerifyRefusesExtraAndLinkedEntries)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result first;
    ASSERT_FALSE(m_engine->update(first)) << first.error;
    const fs::path folder = m_root / ("releases/" + release.digest);
    Result result;

    writeFile(folder / "notes.txt", "x");
    EXPECT_EQ(errorText(m_engine->verify(result)), "unexpected runtime file: notes.txt");
    fs::remove(folder / "notes.txt");
    // An empty folder that the manifest does not know is tolerated, unlike the extra file before
    // it.
    fs::create_directories(folder / "data/empty");
    EXPECT_FALSE(m_engine->verify(result));
    // The link leads to a file inside the same release and is refused all the same: being a link
    // is enough, wherever it points.
    test::makeLink("../init.lua", folder / "data/link");
    EXPECT_EQ(errorText(m_engine->verify(result)), "linked runtime entry rejected");
    fs::remove(folder / "data/link");
    platform::clearReparseMarks();
    // A link in place of a file of the release, even to an intact copy of it outside.
    const std::string colours = readFile(folder / "kolory.txt");
    writeFile(m_serverDir / "kolory.copy", colours);
    fs::remove(folder / "kolory.txt");
    test::makeLink(m_serverDir / "kolory.copy", folder / "kolory.txt");
    Status linked = m_engine->verify(result);
    EXPECT_EQ(errorText(linked), "linked runtime entry rejected: kolory.txt");
    // The engine's own text names the link, but the player reads the same message as for a damaged
    // file.
    EXPECT_EQ(friendlyError(linked, false), friendlyError(fail("file verification failed: kolory.txt"), false));
    fs::remove(folder / "kolory.txt");
    platform::clearReparseMarks();
    writeFile(folder / "kolory.txt", colours);

    // A signed release whose version record is not the manifest's.
    publish("1.3.1", 21, {{"version.json", release.files.at("version.json")}});
    // The files match their signed manifest here, since the release was generated with the older
    // "version.json". What is refused is the disagreement between that file's content and the
    // manifest, and the staging folder is removed.
    EXPECT_EQ(errorText(m_engine->update(result)), "version metadata differs from signed manifest");
    EXPECT_TRUE(pendingFolders().empty());
}

// Folders whose names differ only in letter case are one folder where the system compares
// names without case: such a release is refused on every system before anything is fetched.
TEST_F(Update, RefusesFolderCaseTwinsBeforeAnyDownload)
{
    // The file names "main.lua" and "x.lua" differ, so comparing whole paths without case would
    // find no clash. The clash lies in the folders "game" and "Game", which have to be compared as
    // well.
    tools::GeneratedRelease release =
        publish("1.3.0", 20, {{"modules/game/main.lua", "main"}, {"modules/Game/x.lua", "x"}});
    Result result;
    EXPECT_EQ(errorText(m_engine->update(result)), "duplicate/case-colliding path");
    for(const auto& [path, bytes] : release.files)
        EXPECT_EQ(m_server.requests(objectPath(bytes)), 0) << path;
    // Neither a release folder nor a receipt exists, so the manifest was refused before it was
    // accepted as the trusted one.
    EXPECT_FALSE(fs::exists(m_root / "releases"));
    EXPECT_FALSE(fs::exists(m_root / "trusted-release.json"));
}

// Windows starts a program only from a path of at most 259 characters and a folder of 258;
// short names that could bring a longer one within that exist only where a volume keeps them.
// A root that leaves no room for the longest client path of a release (the longer client name
// in a repair generation) is refused before anything is written, and the longest root that
// leaves room installs and plays.
TEST_F(Update, ARootWithoutRoomForTheClientPathIsRefusedBeforeAnythingIsWritten)
{
    ZX_WINDOWS_ONLY("where paths are not limited to a few hundred characters, the root is not either");
    publish("1.3.0", 20);
    const size_t longest = 140;
    // Folders of at most 40 characters below the test's root, to the given length.
    auto rootOf = [this](size_t length) {
        std::string root = test::inside(m_root.path());
        while(root.size() < length) {
            // One character is kept for the slash. With 41 left, a name of 40 would leave a single
            // character, enough for a slash but not for a name after it, and the path would end in
            // a slash. Taking 39 leaves two, which become "/r".
            const size_t room = length - root.size() - 1;
            root += "/" + std::string(room == 41 ? 39 : std::min<size_t>(40, room), 'r');
        }
        fs::create_directories(root);
        return root;
    };
    const std::string tooLong = rootOf(longest + 1);
    // Guards the helper: if the test's own root were already longer than asked for, the loop would
    // add nothing and the length would be wrong.
    ASSERT_EQ(tooLong.size(), longest + 1);
    auto refused = newEngine(tooLong, settings());
    ASSERT_TRUE(refused) << refused.error().text;
    Result result;
    Status error = refused->update(result);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->condition, Condition::PathTooLong) << error->text;
    EXPECT_EQ(error->text.rfind("installation folder " + tooLong + " is too long for the client to start: ", 0), 0u)
        << error->text;
    // A check refuses with the same text as the update, so the player learns of the problem before
    // starting an install.
    EXPECT_EQ(errorText(refused->check(result)), error->text);
    EXPECT_TRUE(fs::is_empty(tooLong));
    refused->close();

    fs::remove_all(tooLong);
    const std::string fits = rootOf(longest);
    ASSERT_EQ(fits.size(), longest);
    auto accepted = newEngine(fits, settings());
    ASSERT_TRUE(accepted) << accepted.error().text;
    ASSERT_FALSE(accepted->update(result)) << result.error;
    // The test takes the lock of the root itself and gives it to the engine for play, then closes
    // it before it closes the engine.
    auto lock = platform::lockRoot(fits);
    ASSERT_TRUE(lock) << lock.error().text;
    accepted->installationLock = *lock;
    Result played;
    EXPECT_FALSE(accepted->play(played)) << played.error;
    platform::closeLock(*lock);
    accepted->close();
}

TEST_F(Update, VerifyOfAnEmptyRootSaysNothingIsInstalled)
{
    Result result;
    Status error = m_engine->verify(result);
    ASSERT_TRUE(error);
    // Only the start of the text is fixed; what follows has to name "current.json". The notFound
    // condition lets a caller tell an empty root from a damaged one without reading the text.
    EXPECT_EQ(error->text.rfind("nothing is installed in this folder: ", 0), 0u) << error->text;
    EXPECT_NE(error->text.find("current.json"), std::string::npos) << error->text;
    EXPECT_TRUE(error->notFound());
}

// An installed file that another program holds without sharing it may be intact: the player is
// told to close that program. A repair meanwhile builds around it.
TEST_F(Update, AFileAnotherProgramHoldsIsInUseRatherThanDamaged)
{
    ZX_WINDOWS_ONLY("files held without sharing");
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result first;
    ASSERT_FALSE(m_engine->update(first)) << first.error;
    const fs::path file = m_root / ("releases/" + release.digest) / "kolory.txt";
    ::test::HeldFile held(file);
    // Without a real hold on the file the verification would succeed and the test would prove
    // nothing, so it stops here.
    ASSERT_TRUE(held.held());
    Result result;
    Status error = m_engine->verify(result);
    ASSERT_TRUE(error);
    // The text is the same as for a damaged file. The difference lies in the rest of the Status,
    // from which friendlyError picks the message about another program.
    EXPECT_EQ(error->text, "file verification failed: kolory.txt");
    EXPECT_EQ(friendlyError(error, true),
              "A file of the installation is in use by another program. Close it, then retry.");
    Result repaired;
    EXPECT_FALSE(m_engine->update(repaired)) << repaired.error;
    // The held file cannot be copied, so it is the one file fetched again. The record then points
    // to a new folder, and the held file is left alone.
    EXPECT_EQ(repaired.downloaded, std::vector<std::string>{"kolory.txt"});
    held.release();
    EXPECT_FALSE(m_engine->verify(result)) << result.error;
}

TEST_F(Update, CancellationLeavesTheInstallationAsItWas)
{
    publish("1.3.0", 20);
    Result first;
    ASSERT_FALSE(m_engine->update(first)) << first.error;
    const std::string current = readFile(m_root / "current.json");
    // The extra file of 3145728 bytes (3 << 20) is new in this release, so there is something to
    // download when the cancellation comes.
    tools::GeneratedRelease next = publish("1.4.0", 21, {{"data/big.ogg", std::string(3 << 20, 'g')}});

    m_engine->Context = CancelContext::cancellable();
    // The callback cancels through a copy of the context. This works because copies share one
    // cancelled state with the context held by the engine.
    CancelContext context = m_engine->Context;
    m_engine->Progress = [context](const std::string& text, int) {
        if(text.rfind("Downloading", 0) == 0)
            context.cancel();
    };
    Result result;
    EXPECT_EQ(errorText(m_engine->update(result)), "operation cancelled");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readFile(m_root / "current.json"), current);
    EXPECT_TRUE(pendingFolders().empty());
    // The staging folder is gone and no folder of the new release has appeared, so nothing half
    // downloaded can be taken for an installation.
    EXPECT_FALSE(fs::exists(m_root / ("releases/" + next.digest)));
    // The receipt already names the new release although "current.json" still names the old one.
    // It is written before the downloads, so the two may differ after an update that did not
    // finish.
    EXPECT_NE(readFile(m_root / "trusted-release.json").find(base64Encode(next.manifest)), std::string::npos);
}

TEST_F(Update, AClientStartedDuringTheUpdateStopsTheSwitch)
{
    publish("1.3.0", 20);
    Result first;
    ASSERT_FALSE(m_engine->update(first)) << first.error;
    const std::string current = readFile(m_root / "current.json");
    tools::GeneratedRelease next = publish("1.3.1", 21);
    // The probe is forced only when the "Checking" progress arrives, so the update has already
    // passed its first test for a running game. The refusal must come from a later test, made
    // before the record is switched.
    m_engine->Progress = [](const std::string& text, int) {
        if(text.rfind("Checking", 0) == 0)
            platform::forceMutexProbe(platform::MutexProbe::Held);
    };
    Result result;
    EXPECT_EQ(errorText(m_engine->update(result)),
              "close the running Zorvane game normally before installing, updating, repairing or playing");
    EXPECT_EQ(readFile(m_root / "current.json"), current);
    // The new release is complete in its folder and only the switch is missing. This differs from
    // a cancelled download, whose folder is removed.
    EXPECT_TRUE(fs::exists(m_root / ("releases/" + next.digest) / "manifest.json"));
}

TEST_F(Update, RefusesWhenTheDiskIsTooSmall)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    // One byte less than needed is refused, and the exact amount set further down is enough, which
    // fixes the limit to the byte.
    platform::forceDiskFreeSpace(totalSize(release) + 16777216 - 1);
    Result result;
    EXPECT_EQ(errorText(m_engine->update(result)), "insufficient disk space for a complete safe installation");
    // The requirement is filled in even when the update fails, so the amount needed can be shown
    // to the player.
    EXPECT_EQ(result.diskBytes, totalSize(release) + 16777216);
    EXPECT_FALSE(fs::exists(m_root / "releases"));
    EXPECT_FALSE(fs::exists(m_root / "trusted-release.json"));
    // A negative requirement is an error of its own and is not treated as one that any disk meets.
    EXPECT_EQ(errorText(m_engine->checkDisk(-1)), "invalid disk requirement");
    platform::forceDiskFreeSpace(totalSize(release) + 16777216);
    EXPECT_FALSE(m_engine->update(result)) << result.error;
}

TEST_F(Update, ADownloadThatKeepsFailingRemovesTheStaging)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    // The reply announces the whole object, but the connection is reset after 2 of its 5 bytes.
    // The attempt number is ignored, so a retry fails in the same way.
    m_server.script(objectPath("loot\n"), [](int) {
        tools::FakeReleaseServer::Reply reply{200, "loot\n"};
        reply.resetAfter = 2;
        return reply;
    });
    Result result;
    Status error = m_engine->update(result);
    ASSERT_TRUE(error && error->network()) << errorText(error);
    // The first attempt and two retries make 3 requests, after which the network error ends the
    // update.
    EXPECT_EQ(m_server.requests(objectPath("loot\n")), 3);
    EXPECT_TRUE(pendingFolders().empty());
    EXPECT_FALSE(fs::exists(m_root / "current.json"));
}

TEST_F(Update, AGameThatNeverAnswersItsLockRefusesEveryUpdateAtOnce)
{
    // The fake client holds the lock (on Linux it never accepts the probes' connections).
    m_environment.set("ZX_FAKE_CLIENT", "run:60000");
    // The variable is set just before the client starts, so that the child inherits it, and unset
    // straight after, so that programs started later do not.
    test::BackgroundProgram holder(ZX_FAKE_CLIENT, {});
    m_environment.unset("ZX_FAKE_CLIENT");
    ASSERT_TRUE(holder.started());
    // Waits until the child really holds its lock. The deadline keeps a child that never takes it
    // from hanging the test: the expectations below then fail instead.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while(!requireNoGame() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // On Linux the connections of earlier probes remain unanswered. Twenty updates in a row show
    // that later probes do not start to wait behind them.
    for(int i = 0; i < 20; ++i) {
        auto start = std::chrono::steady_clock::now();
        Result result;
        EXPECT_EQ(errorText(m_engine->update(result)),
                  "close the running Zorvane game normally before installing, updating, repairing or playing")
            << "update " << i;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "update " << i;
    }
}

TEST_F(Update, RemovesStagingThatAKilledLauncherLeft)
{
    publish("1.3.0", 20);
    // The digest part is 64 letters 'a', not the digest of the published release, so the removal
    // goes by the form of the name and not by the release being installed.
    const std::string left = "releases/.pending-" + std::string(64, 'a') + "-1700000000000000000";
    writeFile(m_root / left / "data/part.bin", "partial");
    Result result;
    ASSERT_FALSE(m_engine->update(result)) << result.error;
    EXPECT_TRUE(pendingFolders().empty());
}

// Temporaries of metadata writes that a power cut ended go at the next start; entries that only
// look like them stay. An update sweeps none: the window writes its layout report beside it.
TEST_F(Update, RemovesMetadataTemporariesThatAnInterruptedWriteLeft)
{
    publish("1.3.0", 20);
    const fs::path layout = m_root / "launcher-layout.json.pending-1700000000000000001";
    writeFile(layout, "{");
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    EXPECT_TRUE(fs::exists(layout));

    // Each of these names is a metadata file name followed by ".pending-" and digits only, long or
    // short.
    const char* left[] = {"current.json.pending-1700000000000000000", "trusted-release.json.pending-5",
                          "launcher-status.json.pending-42"};
    // Each name breaks the pattern in one place: letters instead of a number, no number, a letter
    // after the number, and no file name before ".pending-".
    const char* kept[] = {"notes.pending-soon", "current.json.pending-", "current.json.pending-12x", ".pending-7"};
    for(const char* name : left)
        writeFile(m_root / name, "{");
    for(const char* name : kept)
        writeFile(m_root / name, "kept");
    // The name fits the pattern, but it is a folder. It has to stay together with its content.
    writeFile(m_root / "folder.pending-9" / "inside", "kept");
    std::ostringstream out, err;
    // A whole launcher run is used here because the sweep belongs to the start of the program. The
    // layout file that survived the update goes now as well.
    runLauncher({"--root", test::inside(m_root.path()), "--verify"}, settings(), out, err);
    EXPECT_FALSE(fs::exists(layout));
    for(const char* name : left)
        EXPECT_FALSE(fs::exists(m_root / name)) << name;
    for(const char* name : kept)
        EXPECT_EQ(readFile(m_root / name), "kept") << name;
    EXPECT_EQ(readFile(m_root / "folder.pending-9" / "inside"), "kept");
}

// Release folders without "current.json": the record is missing, and a repair restores it.
TEST_F(Update, VerifySaysThatAMissingRecordIsRestoredByARepair)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    fs::remove(m_root / "current.json");
    Result verified;
    Status error = m_engine->verify(verified);
    ASSERT_TRUE(error);
    // The release folder is still there, so the text speaks of a missing record instead of an
    // empty installation.
    EXPECT_EQ(error->text,
              "the installation record current.json is missing; verification needs a repair, which restores it");
    EXPECT_EQ(friendlyError(error, false),
              "File verification failed. Your installed version is unchanged. Use Verify / Repair to restore managed "
              "files.");
    Result repaired;
    ASSERT_FALSE(m_engine->update(repaired)) << repaired.error;
    EXPECT_FALSE(m_engine->verify(verified)) << verified.error;
    EXPECT_EQ(verified.manifest, release.digest);

    // Without a release folder nothing is installed.
    fs::remove(m_root / "current.json");
    // The receipt is still in the root at this point. What decides between the two messages is
    // whether release folders exist, not whether a receipt does.
    fs::remove_all(m_root / "releases");
    EXPECT_EQ(errorText(m_engine->verify(verified)).rfind("nothing is installed in this folder: ", 0), 0u);
}

// A staging folder swapped for a link to the installed release while it is being removed: the
// removal goes on in the folder it opened and removes the link as a link.
TEST_F(Update, StagingSwappedForALinkDuringItsRemovalLeavesTheInstalledReleaseIntact)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    const fs::path staging = m_root / ("releases/.pending-" + std::string(64, 'b') + "-1700000000000000000");
    // A full copy of the release gives the staging folder a "data" folder to descend into, the
    // same as the one behind the link that replaces it.
    fs::copy(m_root / ("releases/" + release.digest), staging, fs::copy_options::recursive);
    const std::string reached = test::inside(staging / "data");
    bool swapped = false;
    bool realLink = true;
    // The hook runs as the removal opens paths, and acts once, on the first path at or below the
    // staging's "data". By then the staging folder itself is open, which is the moment when a swap
    // could mislead a removal that goes by path.
    platform::setRootOpenHook([&](const std::string& path) {
        if(swapped || path.compare(0, reached.size(), reached) != 0)
            return;
        swapped = true;
        fs::rename(staging, m_root / "moved");
        // The relative target is resolved from "releases", where the link stands, so it leads to
        // the installed release. Files removed through this link would be files of the
        // installation.
        realLink = test::makeLink(release.digest, staging, true);
    });
    m_engine->removeAbandonedStaging();
    // The hook refers to local variables of the test, so it is taken away before they go out of
    // scope.
    platform::setRootOpenHook({});
    platform::clearReparseMarks();
    // Proves that the swap took place. Without it the remaining checks would pass on an ordinary
    // removal.
    ASSERT_TRUE(swapped);
    if(!realLink)
        GTEST_SKIP() << "the system makes no folder links";

    EXPECT_TRUE(pendingFolders().empty());
    Result verified;
    EXPECT_FALSE(m_engine->verify(verified)) << verified.error;
    EXPECT_EQ(verified.manifest, release.digest);
}

// Removed by descriptor, one folder at a time: neither the length of its paths nor the number of
// open handles grows with the depth.
TEST_F(Update, RemovesAStagingTreeThousandsOfFoldersDeep)
{
    ZX_POSIX_ONLY("the Windows removal walks every name from the root, which 2,500 levels make slow under Wine");
    constexpr int s_depth = 2500;
    const fs::path staging = m_root / ("releases/.pending-" + std::string(64, 'c') + "-1700000000000000000");
    const fs::path wrapper = m_root / "wrapper";
    // Built from the bottom by renames, so that no path the test uses is long.
    fs::create_directories(staging);
    writeFile(staging / "leaf", "x");
    // Each round puts the whole tree as "d" into a new folder, which then takes the staging name,
    // adding one level at the top. The 2499 rounds and the first folder make 2500 levels, with
    // "leaf" at the bottom.
    for(int level = 1; level < s_depth; ++level) {
        fs::create_directory(wrapper);
        fs::rename(staging, wrapper / "d");
        fs::rename(wrapper, staging);
    }
    m_engine->removeAbandonedStaging();
    // The outcome is only noted here and tested at the end, so that the clean-up below runs even
    // when the removal failed.
    const bool removed = !fs::exists(staging);
    // What is left is taken apart from the top the same way, so that the temporary folder goes.
    while(fs::exists(staging / "d")) {
        // Moves the subtree out, removes the shallow rest and moves the subtree back, so each
        // round takes one level off. When the removal succeeded, the loop does not run at all.
        fs::rename(staging / "d", wrapper);
        fs::remove_all(staging);
        fs::rename(wrapper, staging);
    }
    EXPECT_TRUE(removed);
}

TEST_F(Update, RepairRecoversDamagedReleaseMetadataFromTheReceipt)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    const std::string original = "releases/" + release.digest;
    struct Case
    {
        const char* name;
        // Run at the start of its own round, so the damage is done to the installation that the
        // previous case repaired.
        std::function<void()> damage;
        // The files copied into a new generation; none when the intact folder is pointed to again.
        int64_t reused;
    };
    // The order matters. The first case ends with the record pointing to the original folder
    // again, and the second then damages that folder, which forces a copy of all files into a new
    // generation.
    const Case cases[] = {
        {"damaged current.json", [this] { writeFile(m_root / "current.json", "{\"manifest\": 7"); }, 0},
        {"deleted manifest.sig", [&] { fs::remove(m_root / original / "manifest.sig"); },
         static_cast<int64_t>(release.files.size())},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        Result verified;
        EXPECT_TRUE(m_engine->verify(verified));
        Result checked;
        EXPECT_FALSE(m_engine->check(checked)) << checked.error;
        EXPECT_TRUE(checked.repairNeeded);
        // An unreadable record does not turn the root into an empty one: the receipt still tells
        // which release was installed, so this is a repair that downloads nothing.
        EXPECT_FALSE(checked.installNeeded);
        EXPECT_FALSE(checked.updateAvailable);
        EXPECT_EQ(checked.downloadBytes, 0);

        Result repaired;
        ASSERT_FALSE(m_engine->update(repaired)) << repaired.error;
        EXPECT_TRUE(repaired.ok);
        EXPECT_TRUE(repaired.downloaded.empty());
        EXPECT_EQ(repaired.reused, c.reused);
        EXPECT_FALSE(m_engine->verify(verified)) << verified.error;
        EXPECT_EQ(verified.manifest, release.digest);
    }
    EXPECT_NE(installedFolder(), original);
}

TEST_F(Update, RepairFromTheReceiptStillRefusesAnAttackedRelease)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    // Leaves the receipt as the only record in the root of which release was accepted. The
    // refusals below therefore rest on it.
    writeFile(m_root / "current.json", "not a pointer");
    const auto before = snapshot();

    // An older release, and the current one with a signature that does not match.
    tools::ReleaseGenerator::publish(m_server, m_generator.make("1.2.0", 19, test::fakeClientBytes()));
    Result result;
    // Sequence 19 is below the 20 in the receipt, so the older release is refused even though it
    // is properly signed and the current record cannot be read.
    EXPECT_EQ(errorText(m_engine->update(result)), "rollback or release-sequence collision rejected");
    // Publishing serves the real signature too, so the false one has to be put in its place
    // afterwards.
    tools::ReleaseGenerator::publish(m_server, release);
    m_server.serve("/updates/manifests/" + release.digest + ".sig", std::string(64, 'x'));
    Status forged = m_engine->update(result);
    ASSERT_TRUE(forged);
    EXPECT_NE(forged->text.find("signature"), std::string::npos) << forged->text;
    // Neither refusal wrote anything: even the damaged record is still as the test left it.
    EXPECT_EQ(snapshot(), before);
}

// The installation's own metadata damaged in every way it can be: each time the release stays
// as it was, a check reports, a repair brings the installation back to a state that verifies,
// and the receipt authenticates again. A damaged receipt gives way to the installed release.
TEST_F(Update, DamagedMetadataLeavesTheInstalledReleaseIntactAndRepairable)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    const fs::path folder = m_root / ("releases/" + release.digest);
    const std::string receipt = readFile(m_root / "trusted-release.json");
    const std::string current = readFile(m_root / "current.json");
    // A valid signature of other bytes under the same key.
    const std::string forged =
        m_generator.make("1.3.0", 20, test::fakeClientBytes(), {{"kolory.txt", "x\n"}}).signature;
    // Builds a receipt in the form the engine reads. It is used to join the true manifest with a
    // signature made for another one.
    auto receiptOf = [](const std::string& bytes, const std::string& signature) {
        return "{\"bytes\":\"" + base64Encode(bytes) + "\",\"signature\":\"" + base64Encode(signature) + "\"}";
    };
    struct Case
    {
        std::string file;
        std::string bytes;
    };
    // The cases include empty, cut off, wrongly typed and wrongly signed content. The record that
    // names 64 letters 'b' is well formed but points to a folder that does not exist.
    const Case cases[] = {
        {"trusted-release.json", ""},
        {"trusted-release.json", receipt.substr(0, receipt.size() / 2)},
        {"trusted-release.json", "not json"},
        {"trusted-release.json", "{\"bytes\":[1,2],\"signature\":7}"},
        {"trusted-release.json", receiptOf(release.manifest, forged)},
        {"current.json", ""},
        {"current.json", current.substr(0, current.size() / 2)},
        {"current.json", "not json"},
        {"current.json", "[\"" + release.digest + "\"]"},
        {"current.json", "{\"manifest\":\"" + std::string(64, 'b') + "\"}"},
        // Text as an editor may save it: with a byte-order mark, as UTF-16, with CR LF lines.
        {"current.json", "\xEF\xBB\xBF" + current},
        {"current.json", utf16(current)},
        {"current.json", current + "\r\n"},
        {"trusted-release.json", "\xEF\xBB\xBF" + receipt},
        {"trusted-release.json", utf16(receipt)},
        {"releases/" + release.digest + "/manifest.sig", ""},
        {"releases/" + release.digest + "/manifest.sig", release.signature.substr(0, 32)},
        {"releases/" + release.digest + "/manifest.sig", "not json"},
        {"releases/" + release.digest + "/manifest.sig", "{\"signature\":\"\"}"},
        {"releases/" + release.digest + "/manifest.sig", forged},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.bytes);
        // Each case starts from the same installation. The folders of earlier repairs are removed
        // as well, since an intact copy among them could otherwise help a later case to succeed.
        writeFile(m_root / "trusted-release.json", receipt);
        writeFile(m_root / "current.json", current);
        writeFile(folder / "manifest.sig", release.signature);
        for(const auto& entry : fs::directory_iterator(m_root / "releases"))
            if(entry.path() != folder)
                fs::remove_all(entry.path());
        writeFile(m_root / c.file, c.bytes);
        const auto before = snapshot();

        Result checked;
        EXPECT_FALSE(m_engine->check(checked)) << checked.error;
        // The server offers the installed release, so damaged metadata must not look like a newer
        // version.
        EXPECT_FALSE(checked.updateAvailable);
        EXPECT_EQ(snapshot(), before);

        Result repaired;
        ASSERT_FALSE(m_engine->update(repaired)) << repaired.error;
        EXPECT_TRUE(repaired.ok);
        // The release files are intact in each case, so the repair takes them from the disk and
        // has nothing to fetch.
        EXPECT_TRUE(repaired.downloaded.empty());
        Result verified;
        EXPECT_FALSE(m_engine->verify(verified)) << verified.error;
        EXPECT_EQ(verified.manifest, release.digest);
        auto trusted = m_engine->receipt();
        ASSERT_TRUE(trusted) << trusted.error().text;
        EXPECT_EQ(trusted->digest, release.digest);
        // The files of the installed release are as they were.
        for(const auto& [path, bytes] : release.files)
            EXPECT_EQ(readFile(folder / path), bytes) << path;
        EXPECT_EQ(readFile(folder / "manifest.json"), release.manifest);
    }
}

// A folder where the installation keeps a file, and files larger than 4 GiB (sparse: nothing is
// read from them): each is damage that a repair mends. A folder that holds something is never
// removed: where it stands in a metadata file's place the update sets it aside, under a name
// that tells what it was.
TEST_F(Update, FoldersAndHugeFilesInPlaceOfTheInstallationsFiles)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    const std::string folder = "releases/" + release.digest;
    const std::string current = readFile(m_root / "current.json");
    const std::string receipt = readFile(m_root / "trusted-release.json");
    // That is 4294967306 bytes. Cut to 32 bits it would be 10, so a size held in too small a type
    // would pass for a tiny file. The 1 is widened first because a 32-bit int cannot be shifted by
    // 32.
    const int64_t beyond4GiB = (int64_t(1) << 32) + 10;
    enum class Kind { EmptyFolder, FullFolder, Huge };
    struct Case
    {
        std::string file;
        Kind kind;
        // What verification has to report; empty means that it succeeds. The expected repairNeeded
        // follows from it further down.
        std::string verifyError;
    };
    const std::string badSize = "invalid metadata size or type";
    const std::string pointerFolder =
        "current.json is a folder in the place of the installation record; verification needs a repair, which sets "
        "it aside";
    // The receipt rows expect no error, because verification works from the installed folder and
    // its record. The update still has to cope with what stands in the receipt's place.
    const Case cases[] = {
        {"current.json", Kind::EmptyFolder, pointerFolder},
        {"current.json", Kind::FullFolder, pointerFolder},
        {"current.json", Kind::Huge, badSize},
        {"trusted-release.json", Kind::EmptyFolder, ""},
        {"trusted-release.json", Kind::FullFolder, ""},
        {"trusted-release.json", Kind::Huge, ""},
        {folder + "/manifest.sig", Kind::FullFolder, badSize},
        {folder + "/manifest.json", Kind::Huge, badSize},
        {folder + "/init.lua", Kind::FullFolder, "file verification failed: init.lua"},
        {folder + "/init.lua", Kind::Huge, "file verification failed: init.lua"},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(static_cast<int>(c.kind)));
        for(const auto& entry : fs::directory_iterator(m_root / "releases"))
            if(entry.path() != m_root / folder)
                fs::remove_all(entry.path());
        writeFile(m_root / "current.json", current);
        writeFile(m_root / "trusted-release.json", receipt);
        const fs::path damaged = m_root / c.file;
        // Read before the damage, to build the huge file from and to put the original back at the
        // end of the round.
        const std::string bytes = readFile(damaged);
        fs::remove(damaged);
        if(c.kind == Kind::Huge) {
            writeFile(damaged, bytes);
            // The file begins with its true bytes and is only extended with zeros, so it starts
            // like the intact one and differs in its length.
            fs::resize_file(damaged, static_cast<uintmax_t>(beyond4GiB));
        } else {
            fs::create_directories(damaged);
            if(c.kind == Kind::FullFolder)
                writeFile(damaged / "kept.txt", "user data");
        }

        Result verified;
        EXPECT_EQ(errorText(m_engine->verify(verified)), c.verifyError);
        Result checked;
        EXPECT_FALSE(m_engine->check(checked)) << checked.error;
        EXPECT_EQ(checked.repairNeeded, !c.verifyError.empty());
        Result repaired;
        Status error = m_engine->update(repaired);
        // The text after the expectation is evaluated only when it fails, so error->text is not
        // read when there is no error.
        EXPECT_FALSE(error) << error->text;
        EXPECT_FALSE(m_engine->verify(verified)) << verified.error;
        EXPECT_EQ(verified.manifest, release.digest);
        // Only names without a slash are metadata files of the root, which are set aside. A folder
        // inside the release stays where it is, because the repair builds a new generation beside
        // it.
        if(c.kind == Kind::FullFolder && c.file.find('/') == std::string::npos) {
            const auto aside = setAside(c.file + ".set-aside-folder-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(readFile(aside[0] / "kept.txt"), "user data");
        }
        // The shorter prefix also finds entries set aside that were not full folders. Clearing
        // them lets the next case for the same file expect exactly one.
        for(const fs::path& aside : setAside(c.file + ".set-aside-"))
            fs::remove_all(aside);
        // Depending on the case, a folder, a huge file or a newly written file stands here.
        // remove_all takes each of them, after which the original bytes can be written back.
        fs::remove_all(damaged);
        writeFile(damaged, bytes);
    }
}

TEST_F(Update, AFailingSelfInstallIsAWarningOfTheUpdateThatSucceeded)
{
    publish("1.3.0", 20);
    int runs = 0;
    // Counts its runs and always fails, so the test can tell a step that was skipped from one
    // whose failure was only reported.
    m_engine->AfterInstall = [&runs]() -> Status {
        ++runs;
        return fail("desktop folder missing");
    };
    Result result;
    ASSERT_FALSE(m_engine->updateWithIntegration(result)) << result.error;
    EXPECT_TRUE(result.ok);
    // The failure of the later step moves into the warning, while the update itself returns
    // success and result.ok stays true.
    EXPECT_EQ(result.shortcutWarning, "desktop folder missing");
    EXPECT_EQ(runs, 1);

    // A failed update runs no self-install.
    platform::forceDiskFreeSpace(0);
    publish("1.4.0", 20);
    Result refused;
    EXPECT_TRUE(m_engine->updateWithIntegration(refused));
    platform::forceDiskFreeSpace(kRoomToSpare);
    // The count is still 1 and there is no warning, so the step was not reached after the failed
    // update.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(refused.shortcutWarning.empty());
}

} // namespace
} // namespace launcher
