/*
 * Tests how the engine and the installation lock handle what they find on disk, using real
 * temporary folders. Bounded reads are checked for size limits, file type and files that outgrow
 * their reported size; streamed writes and metadata replacement are checked for what they leave
 * behind when they fail. The confinement tests plant a root and an outside folder afresh, run one
 * access through a path that leads out, and then compare both folders with what was planted. The
 * hook that swaps a folder during an open and the reparse marks live in the platform layer, so the
 * fixtures and tests that set them must clear them.
 */
#include <launcher/core.h>
#include <launcher/digest.h>

#include <tests/launcher/launcherfixture.h>

#include <tests/support/posixonly.h>

#include <functional>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// Gives each test an engine on an empty root, plus a second folder that stands for the rest of the
// disk.
class RootFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are the same for each test here; only the root differs.
        auto engine = newEngine(m_root.path().string(), test::testSettings(std::string(64, '1')));
        ASSERT_TRUE(engine) << engine.error().text;
        m_engine.emplace(std::move(*engine));
    }
    // The marks are held outside the fixture, so any left here would still apply to the next test.
    void TearDown() override { platform::clearReparseMarks(); }

    // The names directly in the root, sorted because a directory iterator gives them in no fixed
    // order. Comparing the whole list also exposes an entry that nobody expected, such as a
    // leftover temporary.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for(const auto& entry : fs::directory_iterator(m_root.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir m_root;
    test::TempDir m_outside;
    // Empty until SetUp, since newEngine can fail and its error has to be reported first. Declared
    // after the folders, it is destroyed before they are.
    std::optional<Engine> m_engine;
};

// A source that delivers its bytes and then fails.
class FailingSource : public ByteSource
{
public:
    // The size is not looked at, so the caller's buffer must hold at least one byte. The first
    // call delivers a single 'x' and each later one fails.
    Expected<size_t> read(char* data, size_t size) override
    {
        if(m_sent)
            return fail("connection reset");
        m_sent = true;
        data[0] = 'x';
        return size_t(1);
    }

private:
    bool m_sent = false;
};

TEST_F(RootFiles, ReadBoundedChecksTheSizeBeforeReading)
{
    // The two files lie on either side of the limit: 1024 bytes must be read whole, and 1025, one
    // byte more, must be refused.
    writeFile(m_root / "at-limit", std::string(1024, 'a'));
    writeFile(m_root / "over-limit", std::string(1025, 'a'));
    fs::create_directory(m_root / "folder");

    auto atLimit = m_engine->readBounded("at-limit", 1024);
    ASSERT_TRUE(atLimit) << atLimit.error().text;
    EXPECT_EQ(atLimit->size(), 1024u);
    EXPECT_EQ(m_engine->readBounded("over-limit", 1024).error().text, "invalid metadata size or type");
    EXPECT_EQ(m_engine->readBounded("folder", 1024).error().text, "invalid metadata size or type");
    // An absent file is recognised by its condition rather than its text, which keeps it apart
    // from a file that is there but unacceptable.
    EXPECT_TRUE(m_engine->readBounded("missing", 1024).error().notFound());
}

TEST(ReadBounded, StopsAFileThatGrowsPastItsStatus)
{
    ZX_POSIX_ONLY("a file that reports a size of 0 and then delivers text, as under /proc");
    // Files under /proc report a size of 0 and then deliver their text.
    auto engine = newEngine("/proc/self", test::testSettings(std::string(64, '1')));
    ASSERT_TRUE(engine) << engine.error().text;
    // A reported size of 0 passes the check made before reading, so only counting the delivered
    // bytes can stop this at 16. The error text differs from the one for a wrong size or type,
    // which shows that the later check refused it.
    EXPECT_EQ(engine->readBounded("status", 16).error().text, "metadata size exceeded");
}

TEST_F(RootFiles, ReadBoundedRefusesAFifoWithoutBlocking)
{
    ZX_POSIX_ONLY("a named pipe in the file system");
    // Nothing opens the pipe for writing, so an ordinary blocking open for reading would wait
    // forever and hang the test here.
    ASSERT_TRUE(::test::makeNamedPipe(m_root / "pipe"));
    EXPECT_EQ(m_engine->readBounded("pipe", 1024).error().text, "invalid metadata size or type");
}

// A "launcher.lock" that is no file is named for what it is: no launcher holds it, and it is no link.
TEST(InstallationLock, AnEntryOfAnotherKindIsNamed)
{
    test::TempDir root;
    const fs::path lock = root / "launcher.lock";
    // Writing a file beneath the lock's name is what turns "launcher.lock" into a folder.
    writeFile(lock / "inside", "x");
    auto folder = platform::lockRoot(root.path().string());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().text,
              "installation lock launcher.lock is a folder, not a file: move it out of the installation folder");
    // Each case reuses the same name, so the entry of the previous one has to go first.
    fs::remove_all(lock);

    // A link to a folder is refused as a link, not taken for another launcher's lock.
    fs::create_directory(root / "elsewhere");
    test::makeLink(root / "elsewhere", lock, true);
    auto link = platform::lockRoot(platform::internalPath(root.path().string()));
    // Cleared before the assertions, because a failing ASSERT returns at once and this test has no
    // fixture to clean up after it.
    platform::clearReparseMarks();
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().text, "installation lock must not be a reparse point");
    // Removes the link alone and leaves "elsewhere" in place, as remove_all does not follow links.
    fs::remove_all(lock);

    // The remaining kinds, a named pipe and a socket, are made as file system entries only off
    // Windows.
    if(::test::onWindows())
        return;
    ASSERT_TRUE(::test::makeNamedPipe(lock));
    auto pipe = platform::lockRoot(root.path().string());
    ASSERT_FALSE(pipe);
    EXPECT_EQ(pipe.error().text,
              "installation lock launcher.lock is a named pipe, not a file: move it out of the installation folder");
    fs::remove(lock);

    // A socket refuses every open: the refusal must not read as another launcher's lock.
    ASSERT_TRUE(::test::makeLocalSocket(lock));
    auto socket = platform::lockRoot(root.path().string());
    ASSERT_FALSE(socket);
    EXPECT_EQ(socket.error().text,
              "installation lock launcher.lock is a socket, not a file: move it out of the installation folder");
}

// What lies outside the root, and the ways into it: names that climb out, a folder link (where the
// system makes none, a folder the test hook marks as a reparse point), and a folder of the root
// that is moved out and replaced by a link at the moment an open reaches it.
class RootConfinement : public RootFiles
{
protected:
    void SetUp() override
    {
        RootFiles::SetUp();
        // The hook captures this fixture, so TearDown must take it away before the object is
        // destroyed.
        platform::setRootOpenHook([this](const std::string& path) { swapWhenReached(path); });
    }
    void TearDown() override
    {
        platform::setRootOpenHook({});
        RootFiles::TearDown();
    }

    // Builds the same starting state for every access, whatever the one before it moved or
    // created. Marks go first, so that none still applies to a path about to be made again.
    // Emptying the root removes the links of the last round without touching what they lead to.
    // Resetting m_swapped arms the hook for one more swap.
    void plant()
    {
        platform::clearReparseMarks();
        for(const fs::path& folder : {m_root.path(), m_outside.path()})
            for(const auto& entry : fs::directory_iterator(folder))
                fs::remove_all(entry.path());
        writeFile(m_outside / "secret", "outside");
        writeFile(m_root / "inside", "inside");
        fs::create_directory(m_root / "folder");
        writeFile(m_root / "swapped" / "secret", "swapped");
        m_swapped = false;
        m_realLinks = test::makeLink(m_outside.path(), m_root / "away", true);
    }

    // Moves "swapped" out of the root and puts a link to where it went in its place.
    void swapWhenReached(const std::string& path)
    {
        // Matches the folder itself or something below it, not a name that merely begins the same:
        // after ".../swapped" the next character must be '/', so ".../swapped/secret" matches and
        // ".../swapped2" does not.
        const std::string folder = test::inside(m_root / "swapped");
        if(m_swapped || path.compare(0, folder.size(), folder) != 0 ||
           (path.size() > folder.size() && path[folder.size()] != '/'))
            return;
        // Set before the move so that the swap happens once per planting; a later open through
        // "swapped" would otherwise try to move the link itself.
        m_swapped = true;
        fs::rename(m_root / "swapped", m_outside / "swapped");
        test::makeLink(m_outside / "swapped", m_root / "swapped", true);
    }

    // Everything outside as it was planted, with nothing added.
    void expectOutsideIntact(const std::string& what) const
    {
        EXPECT_EQ(readFile(m_outside / "secret"), "outside") << what;
        std::vector<std::string> names;
        for(const auto& entry : fs::recursive_directory_iterator(m_outside.path()))
            names.push_back(fs::relative(entry.path(), m_outside.path()).generic_string());
        std::sort(names.begin(), names.end());
        // After a swap the moved folder and its file belong to the expected contents; before one,
        // only the planted secret does.
        const auto planted = m_swapped ? std::vector<std::string>{"secret", "swapped", "swapped/secret"}
                                       : std::vector<std::string>{"secret"};
        EXPECT_EQ(names, planted) << what;
        if(m_swapped) {
            EXPECT_EQ(readFile(m_outside / "swapped" / "secret"), "swapped") << what;
        }
        // The root and the outside folder share a parent, so "planted" there is where a write or
        // mkdir through ".." or "folder/../.." would land.
        EXPECT_FALSE(fs::exists(m_outside.path().parent_path() / "planted")) << what;
    }

    // Tells expectOutsideIntact which listing to expect.
    bool m_swapped = false;
    bool m_realLinks = false;
};

TEST_F(RootConfinement, NoAccessLeavesTheRoot)
{
    // In order: a plain climb, a climb hidden behind an existing folder, the outside folder's own
    // path, a link already in place, and a folder that becomes a link during the access.
    const std::string ways[] = {"..", "folder/../..", test::inside(m_outside.path()), "away", "swapped"};
    struct Access
    {
        const char* what;
        std::function<Status(const Engine&, const std::string& way)> run;
    };
    // Reduces a result that carries a value to a Status: empty when the access succeeded, which
    // the loop counts as a failure of the test, and the error otherwise.
    auto refusal = [](const auto& result) -> Status {
        if(result)
            return std::nullopt;
        return result.error();
    };
    const Access accesses[] = {
        {"read", [&](const Engine& e, const std::string& way) { return refusal(e.readBounded(way + "/secret", 64)); }},
        {"status",
         [&](const Engine& e, const std::string& way) { return refusal(e.Root.statNoFollow(way + "/secret")); }},
        {"list", [&](const Engine& e, const std::string& way) { return refusal(e.Root.list(way)); }},
        {"write",
         [](const Engine& e, const std::string& way) {
             // Length and digest fit the source, so the path is the only reason left for a
             // refusal.
             MemorySource source("x");
             return e.writeStream(way + "/planted", source, 1, hash("x"));
         }},
        {"replace", [](const Engine& e, const std::string& way) { return e.replaceMetadata(way + "/secret", "x"); }},
        {"mkdir", [](const Engine& e, const std::string& way) { return e.Root.makeDirectory(way + "/planted", 0700); }},
        {"move in", [](const Engine& e, const std::string& way) { return e.Root.rename("inside", way + "/planted"); }},
        {"move out", [](const Engine& e, const std::string& way) { return e.Root.rename(way + "/secret", "taken"); }},
        {"remove", [](const Engine& e, const std::string& way) { return e.Root.remove(way + "/secret"); }},
    };
    for(const std::string& way : ways) {
        for(const Access& access : accesses) {
            const std::string what = std::string(access.what) + " through " + way;
            // Planted anew for each of the 45 pairs of way and access, since a swap uses up the
            // "swapped" folder.
            plant();
            Status error = access.run(*m_engine, way);
            ASSERT_TRUE(error) << what;
            // Refused for leading out, not for a name that is not there.
            EXPECT_NE(error->text.find("path escapes from parent"), std::string::npos) << what << ": " << error->text;
            expectOutsideIntact(what);
            // Catches a "move in" that reports an error after it has already taken the file away.
            EXPECT_EQ(readFile(m_root / "inside"), "inside") << what;
        }
    }
}

// A link as the last element is not read through when it leads out; Linux follows one that stays
// inside, and Windows follows none.
TEST_F(RootConfinement, LinksLeadingOutAreNotRead)
{
    plant();
    test::makeLink(m_outside / "secret", m_root / "absolute-link");
    // Climbs one level and comes down into the outside folder, which works because both temporary
    // folders have the same parent.
    test::makeLink("../" + m_outside.path().filename().string() + "/secret", m_root / "relative-link");
    test::makeLink("inside", m_root / "local-link");
    for(const char* name : {"absolute-link", "relative-link"})
        EXPECT_FALSE(m_engine->readBounded(name, 1024)) << name;
    auto local = m_engine->readBounded("local-link", 1024);
    if(::test::onWindows())
        EXPECT_FALSE(local);
    else {
        // Without real links the read below would fail for a reason that has nothing to do with
        // confinement.
        ASSERT_TRUE(m_realLinks);
        ASSERT_TRUE(local) << local.error().text;
        EXPECT_EQ(*local, "inside");
    }
    // The link itself goes, not what it leads to.
    EXPECT_FALSE(m_engine->Root.remove("absolute-link"));
    expectOutsideIntact("remove a link");
}

TEST_F(RootFiles, WriteStreamKeepsOnlyAVerifiedFile)
{
    const std::string bytes(100000, 'z');
    MemorySource good(bytes);
    EXPECT_EQ(errorText(m_engine->writeStream("good", good, bytes.size(), hash(bytes))), "");
    EXPECT_EQ(readFile(m_root / "good"), bytes);
    // Where the system reports no mode bits, the fallback equals the expected value and the check
    // passes.
    EXPECT_EQ(test::modeBits(m_root / "good").value_or(0644), 0644u);

    struct Case
    {
        const char* what;
        std::string source;
        int64_t length;
        std::string digest;
    };
    // Each case departs from a valid download in one respect: "short" delivers 99,999 of the
    // 100,000 bytes announced, "long" delivers 100,001, and "digest" has the right length but the
    // hash of other bytes.
    const Case mismatches[] = {
        {"short", bytes.substr(1), int64_t(bytes.size()), hash(bytes)},
        {"long", bytes + "z", int64_t(bytes.size()), hash(bytes)},
        {"digest", bytes, int64_t(bytes.size()), hash("other")},
        {"upper-case digest", "", 0, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"negative length", "", -1, hash("")},
    };
    for(const Case& c : mismatches) {
        MemorySource source(c.source);
        EXPECT_EQ(errorText(m_engine->writeStream("bad", source, c.length, c.digest)),
                  "download length or SHA-256 mismatch")
            << c.what;
        // The name must also be free for the next case, which would otherwise be refused because
        // the file exists.
        EXPECT_FALSE(fs::exists(m_root / "bad")) << c.what;
    }

    FailingSource failing;
    // One of the two announced bytes arrives before the failure. The source's own error must come
    // through, not the mismatch text that a short download gives.
    EXPECT_EQ(errorText(m_engine->writeStream("bad", failing, 2, hash("xx"))), "connection reset");
    EXPECT_FALSE(fs::exists(m_root / "bad"));
}

TEST_F(RootFiles, WriteStreamNeverReplacesAnExistingName)
{
    writeFile(m_root / "existing", "keep me");
    // The link's target does not exist, so a write that followed the link would create it outside
    // the root.
    test::makeLink(m_outside / "target", m_root / "link");
    MemorySource source("new");
    Status error = m_engine->writeStream("existing", source, 3, hash("new"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->condition, Condition::Exists);
    EXPECT_EQ(readFile(m_root / "existing"), "keep me");
    // A fresh source, so that the second write does not depend on how much of the first one was
    // consumed.
    MemorySource again("new");
    EXPECT_TRUE(m_engine->writeStream("link", again, 3, hash("new")));
    EXPECT_FALSE(fs::exists(m_outside / "target"));
}

TEST_F(RootFiles, ReplaceMetadataLeavesNoTemporary)
{
    writeFile(m_root / "current.json", "old");
    EXPECT_EQ(errorText(m_engine->replaceMetadata("current.json", "new")), "");
    EXPECT_EQ(readFile(m_root / "current.json"), "new");
    EXPECT_EQ(errorText(m_engine->replaceMetadata("fresh.json", "first")), "");
    // The exact listing proves that neither replacing an existing file nor creating a new one left
    // a further entry.
    EXPECT_EQ(entries(), (std::vector<std::string>{"current.json", "fresh.json"}));

    // A rename onto a folder that holds files fails; the temporary goes all the same.
    writeFile(m_root / "busy" / "child", "x");
    EXPECT_TRUE(m_engine->replaceMetadata("busy", "bytes"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy", "current.json", "fresh.json"}));
}

} // namespace
} // namespace launcher
