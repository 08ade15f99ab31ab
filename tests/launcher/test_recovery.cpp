#include <launcher/patterns.h>
#include <launcher/statustexts.h>
#include <launcher/uninstall.h>

#include <tests/launcher/releaseserverfixture.h>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// An installation holding two releases, A (sequence 20, current) and B (21), whose receipt
// names C (22), accepted for installation but never installed; the server offers C. What the
// launcher's records say about these is damaged in every way, and each time the launcher itself
// brings the installation back to a working play.
class Recovery : public test::ReleaseServerTest
{
protected:
    void SetUp() override
    {
        m_environment.unset("DISPLAY");
        m_b = publish("1.3.1", 21);
        Result installed;
        ASSERT_FALSE(m_engine->update(installed)) << installed.error;
        m_a = publish("1.3.0", 20);
        // A lower release installs only where nothing stands in its way: by hand, as an older
        // launcher left it.
        for(const auto& [path, bytes] : m_a.files)
            writeFile(m_root / ("releases/" + m_a.digest) / path, bytes);
        writeFile(m_root / ("releases/" + m_a.digest) / "manifest.json", m_a.manifest);
        writeFile(m_root / ("releases/" + m_a.digest) / "manifest.sig", m_a.signature);
        m_current = "{\"manifest\":\"" + m_a.digest + "\"}";
        m_c = publish("1.4.0", 22);
        ASSERT_FALSE(m_engine->rememberRelease(m_c.manifest, m_c.signature));
        m_receipt = readFile(m_root / "trusted-release.json");
        writeFile(m_root / "current.json", m_current);
        auto state = m_engine->installState();
        ASSERT_TRUE(state && state->digest == m_a.digest);

        auto lock = platform::lockRoot(m_root.path().string());
        ASSERT_TRUE(lock) << lock.error().text;
        m_engine->installationLock = *lock;
    }
    void TearDown() override { platform::closeLock(m_engine->installationLock); }

    enum class Record { Intact, Missing, Empty, Truncated, Forged };

    // The record as the case leaves it: forged ones are well formed but prove nothing (a pointer
    // to a release that is not there, a receipt whose signature is of other bytes).
    void place(const std::string& name, Record record, const std::string& intact, const std::string& forged)
    {
        fs::remove(m_root / name);
        switch(record) {
        case Record::Intact: writeFile(m_root / name, intact); break;
        case Record::Missing: break;
        case Record::Empty: writeFile(m_root / name, ""); break;
        case Record::Truncated: writeFile(m_root / name, intact.substr(0, intact.size() / 2)); break;
        case Record::Forged: writeFile(m_root / name, forged); break;
        }
    }

    std::string forgedReceipt() const
    {
        return "{\"bytes\":\"" + base64Encode(m_c.manifest) + "\",\"signature\":\"" + base64Encode(m_b.signature) +
               "\"}";
    }

    // Only the folders of A and B, as the set-up left them.
    void keepOnlyAAndB()
    {
        for(const auto& entry : fs::directory_iterator(m_root / "releases")) {
            const std::string name = entry.path().filename().string();
            if(name != m_a.digest && name != m_b.digest)
                fs::remove_all(entry.path());
        }
    }

    // An install or repair, then a play of the verified release.
    void expectWorkingPlay()
    {
        Result repaired;
        ASSERT_FALSE(m_engine->update(repaired)) << repaired.error;
        EXPECT_EQ(repaired.manifest, m_c.digest);
        Result played;
        EXPECT_FALSE(m_engine->play(played)) << played.error;
        EXPECT_TRUE(played.ok);
        EXPECT_EQ(played.manifest, m_c.digest);
        auto trusted = m_engine->receipt();
        ASSERT_TRUE(trusted) << trusted.error().text;
        EXPECT_EQ(trusted->digest, m_c.digest);
    }

    // The rollback floor the installation's state gives, by digest (empty: none).
    std::string floorDigest() const
    {
        auto state = m_engine->repairableState();
        if(!state)
            return "error: " + state.error().text;
        auto floor = m_engine->rollbackFloor(*state);
        return floor ? floor->release.digest : "error: " + floor.error().text;
    }

    tools::GeneratedRelease m_a, m_b, m_c;
    std::string m_current;
    std::string m_receipt;
};

TEST_F(Recovery, EveryDamageOfBothRecordsEndsInAWorkingPlayAboveItsExactFloor)
{
    const std::string forgedPointer = "{\"manifest\":\"" + std::string(64, 'b') + "\"}";
    const Record records[] = {Record::Intact, Record::Missing, Record::Empty, Record::Truncated, Record::Forged};
    for(Record current : records) {
        for(Record receipt : records) {
            SCOPED_TRACE("current.json " + std::to_string(static_cast<int>(current)) + ", trusted-release.json " +
                         std::to_string(static_cast<int>(receipt)));
            keepOnlyAAndB();
            place("current.json", current, m_current, forgedPointer);
            place("trusted-release.json", receipt, m_receipt, forgedReceipt());
            // A receipt that authenticates holds the floor; without one the installed release
            // does, and without that the highest installed release whose metadata authenticates.
            std::string floor = m_b.digest;
            if(receipt == Record::Intact)
                floor = m_c.digest;
            else if(current == Record::Intact)
                floor = m_a.digest;
            EXPECT_EQ(floorDigest(), floor);
            expectWorkingPlay();
        }
    }
}

// Both records unusable and no release folder whose own metadata authenticates: no floor at
// all, and the installation is repaired as a fresh one.
TEST_F(Recovery, WithoutAnyAuthenticRecordTheInstallationIsRepairedAsAFreshOne)
{
    for(const std::string& digest : {m_a.digest, m_b.digest})
        writeFile(m_root / ("releases/" + digest) / "manifest.sig", "");
    writeFile(m_root / "current.json", "{");
    writeFile(m_root / "trusted-release.json", "{");
    EXPECT_EQ(floorDigest(), "");
    Result checked;
    EXPECT_FALSE(m_engine->check(checked)) << checked.error;
    EXPECT_TRUE(checked.repairNeeded);
    EXPECT_FALSE(checked.installNeeded);
    Result repaired;
    ASSERT_FALSE(m_engine->update(repaired)) << repaired.error;
    EXPECT_EQ(repaired.downloaded.size(), m_c.files.size());
    Result played;
    EXPECT_FALSE(m_engine->play(played)) << played.error;
}

// A cleanup of a root whose records are both damaged leaves it where an install begins.
TEST_F(Recovery, ACleanupOfDamagedRecordsLeavesAnInstallableRoot)
{
    writeFile(m_root / "current.json", "{");
    writeFile(m_root / "trusted-release.json", "{");
    Result cleaned;
    ASSERT_FALSE(cleanupReleases(*m_engine, cleaned)) << cleaned.error;
    EXPECT_TRUE(cleaned.ok);
    EXPECT_FALSE(fs::exists(m_root / "releases"));
    EXPECT_EQ(floorDigest(), "");
    Result installed;
    ASSERT_FALSE(m_engine->update(installed)) << installed.error;
    Result played;
    EXPECT_FALSE(m_engine->play(played)) << played.error;
}

// A missing receipt is no damaged one: nothing stands in for it before the server is reached.
TEST_F(Recovery, AMissingReceiptAndAnUnreachableServerFailWithTheNetworkErrorWritingNothing)
{
    fs::remove(m_root / "trusted-release.json");
    m_engine->Base = "https://127.0.0.1:1/updates";
    Result result;
    Status error = m_engine->update(result);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->network()) << error->text;
    EXPECT_FALSE(fs::exists(m_root / "trusted-release.json"));
}

// A release folder that is a link is never the source of repair's copies, nor its target, nor
// touched: whether it points outside the root or to a copy of the release inside it.
TEST_F(Recovery, ALinkedReleaseFolderIsNeitherCopiedNorReusedNorTouched)
{
    test::TempDir outside;
    for(const fs::path& copy : {outside / "release", m_root / "elsewhere"}) {
        SCOPED_TRACE(copy.string());
        keepOnlyAAndB();
        const fs::path folder = m_root / ("releases/" + m_c.digest);
        auto fill = [this](const fs::path& release) {
            for(const auto& [path, bytes] : m_c.files)
                writeFile(release / path, bytes);
            writeFile(release / "manifest.json", m_c.manifest);
            writeFile(release / "manifest.sig", m_c.signature);
        };
        fill(copy);
        std::map<std::string, std::string> before;
        for(const auto& entry : fs::recursive_directory_iterator(copy))
            if(entry.is_regular_file())
                before[entry.path().string()] = readFile(entry.path());
        // Where no link can be made, the marked folder holds the copies itself.
        if(!test::makeLink(copy, folder, true))
            fill(folder);
        writeFile(m_root / "current.json", "{");

        Result repaired;
        ASSERT_FALSE(m_engine->update(repaired)) << repaired.error;
        EXPECT_EQ(repaired.reused, 0);
        EXPECT_EQ(repaired.downloaded.size(), m_c.files.size());
        Result verified;
        EXPECT_FALSE(m_engine->verify(verified)) << verified.error;
        EXPECT_EQ(verified.manifest, m_c.digest);
        Pointer pointer;
        ASSERT_FALSE(decode(readFile(m_root / "current.json"), pointer));
        EXPECT_TRUE(matchesRepairGeneration(pointer.generation, m_c.digest)) << pointer.generation;
        for(const auto& [path, bytes] : before)
            EXPECT_EQ(readFile(path), bytes) << path;
        platform::clearReparseMarks();
    }
}

} // namespace
} // namespace launcher
