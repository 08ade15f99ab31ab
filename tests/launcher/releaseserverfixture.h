#pragma once

#include <launcher/core.h>
#include <tools/launcher/fakereleaseserver.h>
#include <tools/launcher/releasegenerator.h>

#include <tests/launcher/environmentfixture.h>
#include <tests/launcher/launcherfixture.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace launcher::test {

// The bytes of the fake client program, the client executable of every generated release.
inline const std::string& fakeClientBytes()
{
    static const std::string bytes = readFile(ZX_FAKE_CLIENT);
    return bytes;
}

// Numbers the tests of this process, for names of their own.
inline unsigned nextTestNumber()
{
    static unsigned count = 0;
    return ++count;
}

// The probe's outcome once it stops being `from`, or `from` once the time is up.
inline platform::MutexProbe probeUntilNot(const std::string& name, platform::MutexProbe from,
                                          std::chrono::steady_clock::duration limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    platform::MutexProbe outcome = platform::probeNamedMutex(name);
    while(outcome == from && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        outcome = platform::probeNamedMutex(name);
    }
    return outcome;
}

// Waits, a minute at most, until no process holds the client's lock under the name suffix: a
// client that a test started may still be ending when the test does. Leaves the suffix set.
inline void waitUntilNobodyHolds(const std::string& suffix)
{
    platform::setNamedMutexSuffix(suffix);
    probeUntilNot(clientLockName, platform::MutexProbe::Held, std::chrono::minutes(1));
}

// A fake release server with a signed release generator and an engine on a fresh root that
// trusts both. Short time-outs keep failing exchanges quick.
class ReleaseServerTest : public ::testing::Test
{
protected:
    static constexpr int64_t kRoomToSpare = int64_t(1) << 40;

    ReleaseServerTest() : m_server(m_serverDir.path().string()), m_generator(m_keyDir.path().string())
    {
        m_environment.set("SSL_CERT_FILE", m_server.authorityFile());
        m_environment.set("NO_PROXY", "127.0.0.1,localhost");
        platform::resetMutexProbe();
        // The disk check sees room to spare, in this process and in the launcher programs it
        // starts, whatever the machine's disk holds; tests of a full disk set their own.
        platform::forceDiskFreeSpace(kRoomToSpare);
        m_environment.set("ZX_TEST_FREE_SPACE", std::to_string(kRoomToSpare));
        platform::setNamedMutexSuffix(m_suffix);
        m_environment.set("ZX_FAKE_CLIENT_LOCK_SUFFIX", m_suffix);
        m_engine = makeEngine();
    }
    // Tests of one program run one after another in one process (on Windows always): each
    // leaves the platform's hooks as it found them.
    ~ReleaseServerTest() override
    {
        platform::resetMutexProbe();
        waitUntilNobodyHolds(m_suffix);
        platform::resetDiskFreeSpace();
        platform::setNamedMutexSuffix("");
        platform::clearReparseMarks();
    }

    BuildSettings settings() const
    {
        BuildSettings settings = testSettings(m_generator.publicKeyHex());
        settings.updateBase = m_server.origin() + "/updates/";
        settings.development = "true";
        return settings;
    }

    std::unique_ptr<Engine> makeEngine()
    {
        auto engine = newEngine(m_root.path().string(), settings());
        EXPECT_TRUE(engine) << engine.error().text;
        auto owned = std::make_unique<Engine>(std::move(*engine));
        owned->Client.requestTimeout = std::chrono::seconds(5);
        return owned;
    }

    tools::GeneratedRelease publish(const std::string& version, int64_t sequence,
                                    const std::map<std::string, std::string>& extra = {})
    {
        tools::GeneratedRelease release = m_generator.make(version, sequence, fakeClientBytes(), extra);
        tools::ReleaseGenerator::publish(m_server, release);
        return release;
    }

    std::string objectPath(const std::string& bytes) const
    {
        return "/updates/objects/" + tools::ReleaseGenerator::sha256(bytes);
    }

    std::string installedFolder() const
    {
        Pointer pointer;
        decode(readFile(m_root / "current.json"), pointer);
        return "releases/" + (pointer.generation.empty() ? pointer.manifest : pointer.generation);
    }

    // The staging folders under the root's releases.
    std::vector<std::string> pendingFolders() const
    {
        std::vector<std::string> names;
        if(fs::exists(m_root / "releases"))
            for(const auto& entry : fs::directory_iterator(m_root / "releases"))
                if(entry.path().filename().string().rfind(".pending-", 0) == 0)
                    names.push_back(entry.path().filename().string());
        return names;
    }

    // The fake clients of this test take a lock name that no other test watches, whether of
    // another process or of this one: a client that an earlier test started may still hold its own.
    const std::string m_suffix = "." + std::to_string(processId()) + "." + std::to_string(nextTestNumber());
    Environment m_environment;
    TempDir m_serverDir;
    TempDir m_keyDir;
    TempDir m_root;
    tools::FakeReleaseServer m_server;
    tools::ReleaseGenerator m_generator;
    std::unique_ptr<Engine> m_engine;
};

} // namespace launcher::test
