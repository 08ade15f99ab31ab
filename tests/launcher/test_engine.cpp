/*
 * Tests how an engine is built from build settings and an optional launcher-config.json, and the
 * steps around it: finding and preparing the installation folder, probing for a running game and
 * encoding results. Most tests are tables of inputs with the exact error text expected, where an
 * empty text stands for success. Reparse marks and forced mutex outcomes are state of the platform
 * layer that outlives a test, so the tests that set them also clear them.
 */
#include <launcher/core.h>

#include <tests/launcher/backgroundprogram.h>
#include <tests/launcher/environmentfixture.h>
#include <tests/launcher/launcherfixture.h>
#include <tests/launcher/releaseserverfixture.h>

#include <tests/support/posixonly.h>

#include <memory>
#include <thread>

namespace launcher {
namespace {

using test::errorText;
using test::probeUntilNot;
using test::writeFile;
namespace fs = std::filesystem;

// 64 hex digits make a key of 32 bytes, each 0x77.
const std::string s_keyHex(64, '7');

BuildSettings releaseTestSettings()
{
    BuildSettings settings = test::testSettings(s_keyHex);
    settings.website = "https://release.test/";
    settings.updateBase = "https://release.test/updates/";
    return settings;
}

TEST(NewEngine, TakesTheBuiltInEndpointWithoutAConfiguration)
{
    test::TempDir root;
    auto engine = newEngine(root.path().string(), releaseTestSettings());
    ASSERT_TRUE(engine) << engine.error().text;
    // The base loses its trailing slash while the website is kept as written.
    EXPECT_EQ(engine->Base, "https://release.test/updates");
    EXPECT_EQ(engine->Website, "https://release.test/");
    EXPECT_EQ(engine->Key[0], 0x77);
    EXPECT_FALSE(engine->Context.cancelled());
    EXPECT_EQ(engine->Client.maxRedirects, 3);
    // The callback must be callable although nobody has set one.
    engine->Progress("idle", 0);

    // A root that does not exist is an error; newEngine does not create it.
    EXPECT_FALSE(newEngine((root / "missing").string(), releaseTestSettings()));
}

TEST(NewEngine, RefusesAMissingOrMalformedTrustKey)
{
    test::TempDir root;
    // No key, one byte too few (62 digits), one too many (66), and the right length with a last
    // character that is no hex digit.
    for(std::string key : {std::string(), std::string(62, 'a'), std::string(66, 'a'), std::string(63, 'a') + "g"}) {
        BuildSettings settings = releaseTestSettings();
        settings.trustKey = key;
        auto engine = newEngine(root.path().string(), settings);
        ASSERT_FALSE(engine) << key;
        EXPECT_EQ(engine.error().text, "launcher trust key is not configured");
    }
    // Upper case hex digits are accepted too.
    BuildSettings upper = releaseTestSettings();
    upper.trustKey = std::string(64, 'F');
    EXPECT_TRUE(newEngine(root.path().string(), upper));
}

TEST(NewEngine, ConfigurationMayOnlyRepeatTheBuiltInEndpoint)
{
    const std::string sameBase = R"({"updateBaseURL":"https://release.test/updates/"})";
    struct Case
    {
        std::string config;
        std::string error;
        std::string base;
        std::string website;
    };
    // The configured address is compared with the built-in one before slashes are trimmed, so the
    // same address without its final slash is refused although both would give the same Base.
    // Field names that differ only in case count as duplicates, as WebsiteURL and websiteURL show.
    // The last two rows pad valid JSON with spaces to either side of the size limit: 16384 bytes
    // pass, 16385 do not.
    const Case cases[] = {
        {R"({"updateBaseURL":"https://release.test/updates/"})", "", "https://release.test/updates", ""},
        {R"({"updateBaseURL":"https://release.test/updates/","websiteURL":"https://w.test/"})", "",
         "https://release.test/updates", "https://w.test/"},
        {R"({"updateBaseURL":"https://mirror.test/updates/"})",
         "launcher configuration endpoint differs from trusted build", "", ""},
        {R"({"updateBaseURL":"https://release.test/updates"})",
         "launcher configuration endpoint differs from trusted build", "", ""},
        {R"({})", "launcher configuration endpoint differs from trusted build", "", ""},
        {R"({"updateBaseURL":"https://release.test/updates/","proxy":"x"})", "json: unknown field \"proxy\"", "", ""},
        {R"({"updateBaseURL":"https://release.test/updates/"} [])", "extra JSON content", "", ""},
        {R"({"updateBaseURL":"https://mirror.test/updates/","updateBaseURL":"https://release.test/updates/"})",
         "json: duplicate field \"updateBaseURL\"", "", ""},
        {R"({"updateBaseURL":"https://release.test/updates/","WebsiteURL":"https://a.test/","websiteURL":"https://b.test/"})",
         "json: duplicate field \"websiteURL\"", "", ""},
        {sameBase + std::string(16384 - sameBase.size(), ' '), "", "", ""},
        {sameBase + std::string(16385 - sameBase.size(), ' '), "launcher configuration exceeds limit or is not regular",
         "", ""},
    };
    for(const Case& c : cases) {
        test::TempDir root;
        writeFile(root / "launcher-config.json", c.config);
        auto engine = newEngine(root.path().string(), releaseTestSettings());
        if(!c.error.empty()) {
            // Prints the size instead of the text, since a padded configuration runs to 16 KB.
            EXPECT_EQ(engine ? "" : engine.error().text, c.error) << c.config.size();
            continue;
        }
        ASSERT_TRUE(engine) << engine.error().text;
        // The padded row leaves base empty because only its acceptance matters.
        if(!c.base.empty()) {
            EXPECT_EQ(engine->Base, c.base);
            EXPECT_EQ(engine->Website, c.website);
        }
    }
}

TEST(NewEngine, ConfigurationNamesTheEndpointOfABuildWithoutOne)
{
    test::TempDir root;
    writeFile(root / "launcher-config.json", R"({"updateBaseURL":"https://mirror.test/updates///"})");
    BuildSettings settings = releaseTestSettings();
    // With no built-in endpoint there is nothing to differ from, so the configured address is
    // taken, and all three of its trailing slashes are trimmed.
    settings.updateBase.clear();
    auto engine = newEngine(root.path().string(), settings);
    ASSERT_TRUE(engine) << engine.error().text;
    EXPECT_EQ(engine->Base, "https://mirror.test/updates");
    EXPECT_EQ(engine->Website, "");
}

TEST(NewEngine, ConfigurationMustBeARegularFile)
{
    test::TempDir root, elsewhere;
    writeFile(elsewhere / "config.json", R"({"updateBaseURL":"https://release.test/updates/"})");
    // The link leads to a configuration that would be accepted, so only the link itself can cause
    // the refusal.
    test::makeLink(elsewhere / "config.json", root / "launcher-config.json");
    EXPECT_EQ(newEngine(root.path().string(), releaseTestSettings()).error().text,
              "launcher configuration must be a regular file");

    test::TempDir folderRoot;
    fs::create_directory(folderRoot / "launcher-config.json");
    EXPECT_EQ(newEngine(folderRoot.path().string(), releaseTestSettings()).error().text,
              "launcher configuration must be a regular file");
    // Marks left behind would reach the tests that run later in this process.
    platform::clearReparseMarks();
}

TEST(RetryConfigRead, RetriesOnlyTooManyLinks)
{
    using std::chrono::milliseconds;
    struct Case
    {
        Condition condition;
        int attempts;
        std::vector<milliseconds> pauses;
    };
    // Three attempts have two pauses between them, the second twice the first, and none after the
    // last failure. Any other condition is returned after a single attempt.
    const Case cases[] = {
        {Condition::TooManyLinks, 3, {milliseconds(80), milliseconds(160)}},
        {Condition::NotFound, 1, {}},
        {Condition::Other, 1, {}},
    };
    for(const Case& c : cases) {
        // The pause function only records what it is given, so the test checks the waiting times
        // without waiting.
        int attempts = 0;
        std::vector<milliseconds> pauses;
        auto result = retryConfigRead(
            [&]() -> Expected<std::string> {
                ++attempts;
                return Error{"open launcher-config.json: failed", c.condition};
            },
            [&](milliseconds pause) { pauses.push_back(pause); });
        EXPECT_FALSE(result);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(pauses, c.pauses);
    }

    // Two failures and then a success: the third attempt is the last one allowed, and its value
    // must come through.
    int attempts = 0;
    auto recovered = retryConfigRead(
        [&]() -> Expected<std::string> {
            if(++attempts < 3)
                return Error{"loop", Condition::TooManyLinks};
            return std::string("{}");
        },
        [](milliseconds) {});
    EXPECT_EQ(*recovered, "{}");
}

TEST(ManagedRoot, JoinsTheLocalApplicationFolder)
{
    ZX_POSIX_ONLY("LOCALAPPDATA, the data home and HOME as POSIX paths; Windows' own is its known folder");
    test::Environment env;
    // A null value removes the variable.
    auto put = [&env](const char* name, const char* value) { value ? env.set(name, value) : env.unset(name); };
    BuildSettings settings = releaseTestSettings();
    // The trailing slash must not be doubled in the joined path.
    put("LOCALAPPDATA", "/home/player/.local/");
    put("XDG_DATA_HOME", "/elsewhere");
    EXPECT_EQ(*managedRoot(settings), "/home/player/.local/Programs/Mordun Zorvane");
    // A relative LOCALAPPDATA is an error of its own: the usable XDG_DATA_HOME set above is not
    // tried in its place.
    put("LOCALAPPDATA", "relative/path");
    EXPECT_EQ(managedRoot(settings).error().text, "per-user application directory is unavailable");

    // Without LOCALAPPDATA the data home of the base directory rules stands in for it.
    put("LOCALAPPDATA", nullptr);
    EXPECT_EQ(*managedRoot(settings), "/elsewhere/Programs/Mordun Zorvane");
    put("HOME", "/home/player");
    // Unset, empty and relative values of XDG_DATA_HOME are treated alike, and each falls back to
    // .local/share below HOME.
    for(const char* unusable : {static_cast<const char*>(nullptr), "", "relative"}) {
        put("XDG_DATA_HOME", unusable);
        EXPECT_EQ(*managedRoot(settings), "/home/player/.local/share/Programs/Mordun Zorvane");
    }
    // XDG_DATA_HOME is still "relative" from the last round of the loop above, so HOME is the only
    // source left and a bad one ends in the error.
    for(const char* bad : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        put("HOME", bad);
        EXPECT_EQ(managedRoot(settings).error().text, "per-user application directory is unavailable");
    }

    // With a good base folder again, the error can come only from the name. A name has to be a
    // single path component: not empty, without either kind of slash and without a drive colon.
    put("LOCALAPPDATA", "/home/player");
    for(const char* name : {"", "a/b", "a\\b", "C:x"}) {
        settings.folderName = name;
        EXPECT_EQ(managedRoot(settings).error().text, "invalid managed installation name") << name;
    }
}

TEST(PrepareRoot, CreatesTheRootBehindNormalFolders)
{
    test::TempDir base;
    const fs::path root = base / "a/b/root";
    EXPECT_EQ(errorText(prepareRoot(test::inside(root))), "");
    EXPECT_TRUE(fs::is_directory(root));
    // Where the system has no mode bits the fallback makes this check pass.
    EXPECT_EQ(test::modeBits(root).value_or(0700), 0700u);
    // Preparing a root that already exists succeeds, so every start may do it.
    EXPECT_EQ(errorText(prepareRoot(test::inside(root))), "");

    writeFile(base / "file", "x");
    EXPECT_EQ(errorText(prepareRoot(test::inside(base / "file/root"))), "installation path must be a normal directory");
    // Where the system makes links (Wine makes none); the mark below stands for one elsewhere.
    std::error_code noLinks;
    // The link is tried both as a parent of the root and as the root itself.
    fs::create_directory_symlink(base / "a", base / "link", noLinks);
    if(!noLinks) {
        EXPECT_EQ(errorText(prepareRoot(test::inside(base / "link/root"))),
                  "installation path must be a normal directory");
        EXPECT_EQ(errorText(prepareRoot(test::inside(base / "link"))), "installation path must be a normal directory");
    }

    // The mark sits two levels above the new folder, so checking only the direct parent would miss
    // it.
    platform::markReparsePoint(test::inside(base / "a"));
    EXPECT_EQ(errorText(prepareRoot(test::inside(base / "a/b/other"))), "installation path contains a reparse point");
    platform::clearReparseMarks();
    // A refusal must come before anything is created.
    EXPECT_FALSE(fs::exists(base / "a/b/other"));
    EXPECT_FALSE(fs::exists(base / "file/root"));
}

// Another process that holds the client's named mutex, as the game client does (the fake client
// under a name of the test's own), until it is stopped.
class MutexHolder
{
public:
    explicit MutexHolder(const std::string& suffix)
    {
        test::Environment env;
        // A child process takes its environment when it starts, so both variables must be set
        // before the program is created.
        env.set("ZX_FAKE_CLIENT", "run:120000");
        env.set("ZX_FAKE_CLIENT_LOCK_SUFFIX", suffix);
        m_program = std::make_unique<test::BackgroundProgram>(ZX_FAKE_CLIENT, std::vector<std::string>{});
        EXPECT_TRUE(m_program->started());
    }

    void stop() { m_program->kill(); }

private:
    // A pointer, because a plain member would be constructed before the constructor's body has set
    // the environment.
    std::unique_ptr<test::BackgroundProgram> m_program;
};

// Found, not found and many probes in a row, whatever tests ran before in this process.
TEST(NamedMutex, ProbeFindsARunningHoldersLock)
{
    // An outcome forced by another test would otherwise answer in place of the system.
    platform::resetMutexProbe();
    platform::setNamedMutexSuffix("");
    // The process id keeps test runs at the same time from seeing each other's lock.
    const std::string suffix = ".probe." + std::to_string(test::processId());
    const std::string name = clientLockName + suffix;
    EXPECT_EQ(platform::probeNamedMutex(name), platform::MutexProbe::NotFound);
    MutexHolder holder(suffix);
    // A started program need not hold its lock yet, so the first answer is polled for; after that
    // each single probe must find it.
    ASSERT_EQ(probeUntilNot(name, platform::MutexProbe::NotFound), platform::MutexProbe::Held);
    for(int i = 0; i < 200; ++i)
        ASSERT_EQ(platform::probeNamedMutex(name), platform::MutexProbe::Held) << i;
    // A longer name that begins with the held one is a different lock.
    EXPECT_EQ(platform::probeNamedMutex(name + ".other"), platform::MutexProbe::NotFound);
    holder.stop();
    // The lock goes with its holder, but perhaps not at once after the kill, hence the polling
    // again.
    EXPECT_EQ(probeUntilNot(name, platform::MutexProbe::Held), platform::MutexProbe::NotFound);
}

TEST(NamedMutex, RequireNoGameNamesEachOutcome)
{
    const std::pair<platform::MutexProbe, std::string> cases[] = {
        {platform::MutexProbe::Held,
         "close the running Zorvane game normally before installing, updating, repairing or playing"},
        {platform::MutexProbe::NotFound, ""},
        {platform::MutexProbe::Unverified, "game running-state could not be verified"},
    };
    for(const auto& [outcome, text] : cases) {
        // Forcing the outcome also reaches Unverified, which the test with a real holder does not
        // produce.
        platform::forceMutexProbe(outcome);
        EXPECT_EQ(errorText(requireNoGame()), text);
    }
    // The loop uses EXPECT, not ASSERT, so that this reset is reached even after a mismatch.
    platform::resetMutexProbe();
}

TEST(ResultRecord, OmitsEmptyFieldsButNotOkAndReused)
{
    // A default result still prints ok and reused, so a reader finds both even when they are false
    // and zero.
    EXPECT_EQ(encodeResult(Result{}), "{\n  \"ok\": false,\n  \"reused\": 0\n}");

    Result full;
    full.updateAvailable = full.installNeeded = full.repairNeeded = full.ok = true;
    full.downloadBytes = 5;
    full.diskBytes = 6;
    full.version = "1.3.0";
    full.manifest = "abc";
    full.downloaded = {"init.lua"};
    full.reused = 2;
    full.error = "e";
    full.shortcutWarning = "w";
    // The order of the fields and the two-space indentation are part of the expected text, which
    // ends without a line break.
    EXPECT_EQ(encodeResult(full), R"({
  "updateAvailable": true,
  "installNeeded": true,
  "repairNeeded": true,
  "downloadBytes": 5,
  "diskBytes": 6,
  "ok": true,
  "version": "1.3.0",
  "manifest": "abc",
  "downloaded": [
    "init.lua"
  ],
  "reused": 2,
  "error": "e",
  "shortcutWarning": "w"
})");
    // A pointer is written on one line, and an empty generation leaves its field out.
    EXPECT_EQ(encodePointer({"d", ""}), R"({"manifest":"d"})");
    EXPECT_EQ(encodePointer({"d", "g"}), R"({"manifest":"d","generation":"g"})");
}

} // namespace
} // namespace launcher
