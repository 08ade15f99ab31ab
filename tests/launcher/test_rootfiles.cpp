#include <launcher/core.h>
#include <launcher/digest.h>

#include <tests/launcher/launcherfixture.h>

#include <tests/support/posixonly.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

class RootFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        auto engine = newEngine(m_root.path().string(), test::testSettings(std::string(64, '1')));
        ASSERT_TRUE(engine) << engine.error().text;
        m_engine.emplace(std::move(*engine));
    }
    void TearDown() override { platform::clearReparseMarks(); }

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
    std::optional<Engine> m_engine;
};

// A source that delivers its bytes and then fails.
class FailingSource : public ByteSource
{
public:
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
    writeFile(m_root / "at-limit", std::string(1024, 'a'));
    writeFile(m_root / "over-limit", std::string(1025, 'a'));
    fs::create_directory(m_root / "folder");

    auto atLimit = m_engine->readBounded("at-limit", 1024);
    ASSERT_TRUE(atLimit) << atLimit.error().text;
    EXPECT_EQ(atLimit->size(), 1024u);
    EXPECT_EQ(m_engine->readBounded("over-limit", 1024).error().text, "invalid metadata size or type");
    EXPECT_EQ(m_engine->readBounded("folder", 1024).error().text, "invalid metadata size or type");
    EXPECT_TRUE(m_engine->readBounded("missing", 1024).error().notFound());
}

TEST(ReadBounded, StopsAFileThatGrowsPastItsStatus)
{
    ZX_POSIX_ONLY("a file that reports a size of 0 and then delivers text, as under /proc");
    // Files under /proc report a size of 0 and then deliver their text.
    auto engine = newEngine("/proc/self", test::testSettings(std::string(64, '1')));
    ASSERT_TRUE(engine) << engine.error().text;
    EXPECT_EQ(engine->readBounded("status", 16).error().text, "metadata size exceeded");
}

TEST_F(RootFiles, ReadBoundedRefusesAFifoWithoutBlocking)
{
    ZX_POSIX_ONLY("a named pipe in the file system");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((m_root / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(m_engine->readBounded("pipe", 1024).error().text, "invalid metadata size or type");
#endif
}

TEST_F(RootFiles, NamesCannotLeaveTheRoot)
{
    writeFile(m_outside / "secret", "outside");
    writeFile(m_root / "inside", "inside");
    if(!test::makeLink(m_outside.path(), m_root / "away", true))
        GTEST_SKIP() << "no symbolic links on this system (Wine makes none); the Windows platform tests see a "
                        "reparse point refused";
    test::makeLink(m_outside / "secret", m_root / "absolute-link");
    test::makeLink("../" + m_outside.path().filename().string() + "/secret", m_root / "relative-link");
    test::makeLink("inside", m_root / "local-link");

    for(const char* name :
        {"../secret", "away/secret", "absolute-link", "relative-link", "/etc/hostname", "inside/../../secret"}) {
        auto read = m_engine->readBounded(name, 1024);
        EXPECT_FALSE(read) << name;
    }
    // A link that stays inside the root is followed.
    EXPECT_EQ(*m_engine->readBounded("local-link", 1024), "inside");

    MemorySource source("x");
    EXPECT_TRUE(m_engine->writeStream("away/planted", source, 1, hash("x")));
    EXPECT_TRUE(m_engine->replaceMetadata("../planted", "x"));
    EXPECT_FALSE(fs::exists(m_outside / "planted"));
    EXPECT_FALSE(fs::exists(m_outside.path().parent_path() / "planted"));
    EXPECT_TRUE(m_engine->Root.rename("inside", "away/moved"));
    EXPECT_TRUE(m_engine->Root.remove("away/secret"));
    EXPECT_TRUE(m_engine->Root.list("away").error().text.find("escapes") != std::string::npos);
    EXPECT_EQ(readFile(m_outside / "secret"), "outside");
}

TEST_F(RootFiles, WriteStreamKeepsOnlyAVerifiedFile)
{
    const std::string bytes(100000, 'z');
    MemorySource good(bytes);
    EXPECT_EQ(errorText(m_engine->writeStream("good", good, bytes.size(), hash(bytes))), "");
    EXPECT_EQ(readFile(m_root / "good"), bytes);
    EXPECT_EQ(test::modeBits(m_root / "good").value_or(0644), 0644u);

    struct Case
    {
        const char* what;
        std::string source;
        int64_t length;
        std::string digest;
    };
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
        EXPECT_FALSE(fs::exists(m_root / "bad")) << c.what;
    }

    FailingSource failing;
    EXPECT_EQ(errorText(m_engine->writeStream("bad", failing, 2, hash("xx"))), "connection reset");
    EXPECT_FALSE(fs::exists(m_root / "bad"));
}

TEST_F(RootFiles, WriteStreamNeverReplacesAnExistingName)
{
    writeFile(m_root / "existing", "keep me");
    test::makeLink(m_outside / "target", m_root / "link");
    MemorySource source("new");
    Status error = m_engine->writeStream("existing", source, 3, hash("new"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->condition, Condition::Exists);
    EXPECT_EQ(readFile(m_root / "existing"), "keep me");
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
    EXPECT_EQ(entries(), (std::vector<std::string>{"current.json", "fresh.json"}));

    // A rename onto a folder that holds files fails; the temporary goes all the same.
    writeFile(m_root / "busy" / "child", "x");
    EXPECT_TRUE(m_engine->replaceMetadata("busy", "bytes"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy", "current.json", "fresh.json"}));
}

} // namespace
} // namespace launcher
