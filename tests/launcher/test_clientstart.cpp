#include <tests/launcher/environmentfixture.h>
#include <tests/launcher/releaseserverfixture.h>

#include <thread>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

class ClientStart : public test::ReleaseServerTest
{
protected:
    void SetUp() override
    {
        // Without a display the client is ready once it holds its lock.
        m_environment.unset("DISPLAY");
        m_release = publish("1.3.0", 20);
        Result installed;
        ASSERT_FALSE(m_engine->update(installed)) << installed.error;
        auto lock = platform::lockRoot(m_root.path().string());
        ASSERT_TRUE(lock) << lock.error().text;
        m_engine->installationLock = *lock;
        m_environment.set("ZX_FAKE_CLIENT_REPORT", (m_root / "report.txt").string());
    }
    void TearDown() override { platform::closeLock(m_engine->installationLock); }

    // Whether another launcher could take the root's lock within the time.
    bool lockFreeWithin(std::chrono::milliseconds time) const
    {
        auto deadline = std::chrono::steady_clock::now() + time;
        do {
            auto lock = platform::lockRoot(m_root.path().string());
            if(lock) {
                platform::closeLock(*lock);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while(std::chrono::steady_clock::now() < deadline);
        return false;
    }

    tools::GeneratedRelease m_release;
};

TEST_F(ClientStart, PlayRunsTheVerifiedClientWithOnlyTheLockInherited)
{
    m_environment.set("ZX_FAKE_CLIENT", "run:100");
    Result result;
    ASSERT_FALSE(m_engine->play(result)) << result.error;
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.manifest, m_release.digest);

    const fs::path folder = m_root / ("releases/" + m_release.digest);
    EXPECT_NE(fs::status(folder / "Zorvanex.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(folder / "init.lua").permissions() & fs::perms::owner_exec, fs::perms::none);
    std::string report = readFile(m_root / "report.txt");
    ASSERT_EQ(report.compare(0, 4, "cwd "), 0) << report;
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(report.substr(4, report.find('\n') - 4), folder, error)) << report;
    // Windows lists no process's inherited handles to itself: the platform's own tests see the
    // lock inherited there, through the root staying locked while the client runs.
    if(report.find("fd ") == std::string::npos)
        return;
    std::vector<std::string> descriptors;
    for(size_t at = report.find("fd "); at != std::string::npos; at = report.find("fd ", at + 1))
        descriptors.push_back(report.substr(at + 3, report.find('\n', at) - at - 3));
    for(const std::string& fd : descriptors)
        EXPECT_LE(std::stoi(fd), 3) << report;
    EXPECT_NE(std::find(descriptors.begin(), descriptors.end(), "3"), descriptors.end()) << report;
}

TEST_F(ClientStart, TheClientKeepsTheRootLockedAfterTheLauncherLetsGo)
{
    // Long enough to be seen running on a busy machine after the launcher let go.
    m_environment.set("ZX_FAKE_CLIENT", "run:5000");
    Result result;
    Status error = m_engine->playGUI(result);
    ASSERT_FALSE(error) << error->text;
    platform::closeLock(m_engine->installationLock);
    m_engine->installationLock = platform::s_noHandle;
    auto second = platform::lockRoot(m_root.path().string());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().text, "another launcher/client is using this installation");
    EXPECT_TRUE(lockFreeWithin(std::chrono::seconds(60)));
}

TEST_F(ClientStart, ReportsClientsThatFailOrNeverStart)
{
    m_environment.set("ZX_FAKE_CLIENT", "exit:0");
    Result result;
    EXPECT_EQ(errorText(m_engine->playGUI(result)), "client exited during startup");
    m_environment.set("ZX_FAKE_CLIENT", "exit:4");
    EXPECT_EQ(errorText(m_engine->play(result)), "client exited with status 4");

    fs::remove(m_root / "report.txt");
    platform::forceMutexProbe(platform::MutexProbe::Held);
    EXPECT_EQ(errorText(m_engine->play(result)),
              "close the running Zorvane game normally before installing, updating, repairing or playing");
    platform::resetMutexProbe();

    platform::NativeHandle lock = m_engine->installationLock;
    m_engine->installationLock = platform::s_noHandle;
    EXPECT_EQ(errorText(m_engine->play(result)), "installation lock is not held");
    m_engine->installationLock = lock;

    writeFile(m_root / ("releases/" + m_release.digest) / "init.lua", "tampered");
    EXPECT_EQ(errorText(m_engine->play(result)), "file verification failed: init.lua");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(fs::exists(m_root / "report.txt"));
}

// A release file that also has a name outside the root is not the release's own: the client is
// not started from it, a repair gives the release a copy of its own, and the outside file stays
// as it was.
TEST_F(ClientStart, AClientWithANameOutsideTheRootIsRepairedNotStarted)
{
    m_environment.set("ZX_FAKE_CLIENT", "run:0");
    test::TempDir elsewhere;
    const fs::path client = m_root / ("releases/" + m_release.digest) / "Zorvanex.exe";
    const fs::path outside = elsewhere / "Zorvanex.exe";
    fs::copy_file(client, outside);
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
    const auto mode = test::modeBits(outside);
    fs::remove(client);
    fs::create_hard_link(outside, client);

    Result result;
    EXPECT_EQ(errorText(m_engine->play(result)), "file verification failed: Zorvanex.exe");
    EXPECT_FALSE(fs::exists(m_root / "report.txt"));
    EXPECT_EQ(test::modeBits(outside), mode);
    Result checked;
    ASSERT_FALSE(m_engine->check(checked)) << checked.error;
    EXPECT_TRUE(checked.repairNeeded);

    Result repaired;
    ASSERT_FALSE(m_engine->update(repaired)) << repaired.error;
    EXPECT_NE(installedFolder(), "releases/" + m_release.digest);
    ASSERT_FALSE(m_engine->play(result)) << result.error;
    EXPECT_TRUE(fs::exists(m_root / "report.txt"));
    EXPECT_EQ(test::modeBits(outside), mode);
    EXPECT_EQ(readFile(outside), test::fakeClientBytes());
}

// A path longer than the system takes for a program start is too long, whatever else the volume
// offers.
TEST(ClientPath, APathLongerThanAProgramStartTakesIsTooLong)
{
    const std::string folder = test::inside(fs::temp_directory_path());
    EXPECT_FALSE(platform::fitsProcessStart({folder + "/Zorvanex.exe", folder}));
    const std::string deep = folder + "/" + std::string(5000, 'a');
    for(const platform::ClientCommand& command :
        {platform::ClientCommand{deep + "/Zorvanex.exe", folder}, platform::ClientCommand{folder + "/x.exe", deep}}) {
        Status error = platform::fitsProcessStart(command);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->condition, Condition::PathTooLong) << error->text;
    }
}

} // namespace
} // namespace launcher
