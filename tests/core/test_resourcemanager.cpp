/*
 * Tests the resource manager: the search for the work directory, path resolution, the search path,
 * the write directory, whole-file and stream access, and plain directory listings. Fixtures
 * initialise a manager over a temporary directory with nothing mounted, and each case mounts only
 * what it needs. Files are often prepared or checked directly on disk, so that the manager's own
 * reads and writes are not their own proof. Cases that depend on the executable's location run a
 * copy or link of this test binary as a child process and read the result from its output.
 */
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/stdext/exception.h>

#include <tests/support/filetime.h>
#include <tests/support/posixonly.h>
#include <tests/support/runprogram.h>
#include <tests/support/scopedenv.h>
#include <tests/support/tempdir.h>
#include <tests/support/zipwriter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;

namespace {

// A virtual file system with nothing mounted, over a fresh temporary directory.
class ResourceManagerTest : public testing::Test
{
protected:
    void SetUp() override { m_resources.init(nullptr); }
    void TearDown() override { m_resources.terminate(); }

    // Runs the action with standard output captured and returns what was written, which includes
    // the logger's lines. Expectations inside the action still count for the running test.
    std::string captureLog(const std::function<void()>& action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    // Members are destroyed in reverse order, so the directory outlives the manager that mounts
    // parts of it.
    test::TempDir m_dir;
    ResourceManager m_resources;
};

// ---------------------------------------------------------------------------------------------
// Work directory search. The base directory is where the running executable lies, so each case
// runs a link of this test binary placed in a fresh tree, as a child process.

const char* const kProbeFilter = "--gtest_filter=ResourceManagerWorkDirProbe.DISABLED_Run";

// Only run as that child: searches, prints what it found, or ends as the client's start does.
TEST(ResourceManagerWorkDirProbe, DISABLED_Run)
{
    ResourceManager resources;
    resources.init(nullptr);
    // This name selects the share/<name> folder among the candidates, so it must match the trees
    // built by the tests below.
    resources.setCompactNameProvider([] { return std::string("qzclient"); });
    // A fatal log line ends the process, so the print below is reached only after a successful
    // search.
    if(!resources.findWorkDir("init.lua"))
        g_logger.fatal("Unable to find work directory, the application cannot be initialized.");
    // The brackets mark where the path begins and ends among the test framework's own output;
    // probedWorkDir() looks for exactly this form.
    std::printf("work dir: [%s]\n", resources.getWorkDir().c_str());
    std::fflush(stdout);
    resources.terminate();
}

test::ProgramResult runProbe(const std::string& executable, const std::string& workingDir)
{
    // The probe is disabled so that a normal run skips it. Both arguments are needed: one permits
    // disabled tests, and the filter keeps the child from running the other tests, which would
    // start children again.
    return test::runProgram(executable, {"--gtest_also_run_disabled_tests", kProbeFilter}, workingDir);
}

// The folder the probe printed, or an empty text.
std::string probedWorkDir(const std::string& output)
{
    const std::string marker = "work dir: [";
    const size_t begin = output.find(marker);
    // A missing marker is passed on as npos, so the single check below covers both a missing
    // marker and a missing bracket.
    const size_t end = begin == std::string::npos ? begin : output.find(']', begin);
    if(end == std::string::npos)
        return {};
    // For "work dir: [/t/bin/]" the marker is 11 characters long and the closing bracket is at 18,
    // so 18 - 0 - 11 = 7 characters remain: "/t/bin/".
    return output.substr(begin + marker.size(), end - begin - marker.size());
}

// Puts this test binary at <root>/bin/ under its own name (a hard link where possible).
std::string placeExecutable(const test::TempDir& root)
{
    const fs::path self = test::selfPath();
    const fs::path target = root.path() / "bin" / self.filename();
    fs::create_directories(target.parent_path());
    std::error_code ec;
    // Hard links cannot cross file systems, for example, so a failure is taken as an error code
    // and answered with a copy instead of an exception.
    fs::create_hard_link(self, target, ec);
    if(ec)
        fs::copy_file(self, target);
    return target.string();
}

// Each of the first three cases also holds the init file at the next candidate, so it proves that
// the earlier one wins and not merely that it is found. The last case leaves only the shared data
// folder.
TEST(ResourceManagerWorkDirTest, CandidatesAreTriedInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> initFiles; // relative to the tree's root
        std::string expected;               // relative to the tree's root, in the candidate's form
    };
    const Case cases[] = {
        {"current directory wins", {"cwd/init.lua", "bin/init.lua"}, "cwd/"},
        {"executable's directory", {"bin/init.lua", "init.lua"}, "bin/"},
        {"its parent", {"init.lua", "share/qzclient/init.lua"}, "bin/../"},
        {"shared data", {"share/qzclient/init.lua"}, "bin/../share/qzclient/"},
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new tree, so no init file of an earlier case can satisfy the search.
        test::TempDir root(ZX_TEST_BINARY_DIR);
        const std::string executable = placeExecutable(root);
        root.makeDir("cwd");
        for(const std::string& file : c.initFiles)
            root.write(file, "-- init");
        // Symbolic links in the temporary path are resolved first, so that the comparison does not
        // depend on how the tree was reached.
        const std::string base = fs::canonical(root.path()).string() + "/";

        const test::ProgramResult result = runProbe(executable, root.file("cwd"));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // Element by element: Windows separates them with either slash.
        EXPECT_EQ(fs::path(probedWorkDir(result.output)), fs::path(base + c.expected)) << result.output;
    }
}

TEST(ResourceManagerWorkDirTest, NoCandidateEndsTheProcess)
{
    test::TempDir root(ZX_TEST_BINARY_DIR);
    const std::string executable = placeExecutable(root);
    root.makeDir("cwd");
    // Shared data under another name must not be accepted, even though the file name matches.
    root.write("share/other/init.lua", "-- not this application's");

    const test::ProgramResult result = runProbe(executable, root.file("cwd"));
    EXPECT_EQ(result.exitCode, test::kFatalExitCode);
    EXPECT_THAT(result.output,
                HasSubstr("FATAL ERROR: Unable to find work directory, the application cannot be initialized."));
    // The process has to end at the fatal line, before the probe prints any folder.
    EXPECT_THAT(result.output, Not(HasSubstr("work dir:")));
}

// The current directory is the first candidate; in this process it can be tested directly.
class CurrentDirectoryTest : public ResourceManagerTest
{
protected:
    // The old directory is saved before the change, since it is a property of the whole process
    // and would otherwise leak into later tests.
    void SetUp() override
    {
        ResourceManagerTest::SetUp();
        m_previous = fs::current_path();
        fs::current_path(m_dir.path());
    }
    void TearDown() override
    {
        // Going back comes first, because the temporary directory is removed later and some
        // systems refuse to delete a directory that is still current.
        fs::current_path(m_previous);
        ResourceManagerTest::TearDown();
    }

    fs::path m_previous;
};

TEST_F(CurrentDirectoryTest, WorkDirIsMountedButNotRecorded)
{
    m_dir.write("init.lua", "-- init");
    ASSERT_TRUE(m_resources.findWorkDir("init.lua"));
    const std::string cwd = fs::current_path().generic_string() + "/"; // the engine's separators
    // The trailing slash is part of the recorded form, and the same text is needed below to
    // unmount the directory.
    EXPECT_EQ(m_resources.getWorkDir(), cwd);
    EXPECT_TRUE(m_resources.fileExists("/init.lua"));
    // The work directory serves files without appearing in the list, so an empty list does not
    // mean that nothing is mounted.
    EXPECT_THAT(m_resources.getSearchPaths(), IsEmpty());

    EXPECT_TRUE(m_resources.removeSearchPath(cwd));
    EXPECT_FALSE(m_resources.fileExists("/init.lua"));
}

TEST_F(CurrentDirectoryTest, FailedSearchLeavesNothingMounted)
{
    m_dir.write("other.lua", "");
    // The temporary directory is the first candidate and lacks the init file. The case also relies
    // on finding none around the test binary itself, where the search goes on.
    EXPECT_FALSE(m_resources.findWorkDir("init.lua"));
    EXPECT_EQ(m_resources.getWorkDir(), "");
    // If the rejected candidate had stayed mounted, its other file would be visible here.
    EXPECT_FALSE(m_resources.fileExists("/other.lua"));
}

TEST(ResourceManagerUninitialisedTest, WorkDirSearchNeedsTheFileSystem)
{
    ResourceManager resources;
    // Without init() both calls throw instead of reporting a plain "not found", which would be
    // returned as false.
    EXPECT_THROW(resources.findWorkDir("init.lua"), stdext::exception);
    EXPECT_THROW(resources.getBaseDir(), stdext::exception);
}

// ---------------------------------------------------------------------------------------------
// Paths and names.

TEST(ResourceManagerPathTest, ResolvePath)
{
    // Absolute paths ignore the script's directory, while relative ones are joined to it. The
    // result gets a leading slash even if the directory has none, and doubled slashes are reduced
    // in one sweep: "/a///b" loses one slash and becomes "/a//b".
    struct Case
    {
        const char* scriptDir; // nullptr: no script running
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, "/a/b.png", "/a/b.png"},
        {"/modules/x", "/a/b.png", "/a/b.png"},
        {"/modules/x", "b.png", "/modules/x/b.png"},
        {"modules/x", "b.png", "/modules/x/b.png"},
        {nullptr, "b.png", "/b.png"},
        {"", "x", "/x"},
        {nullptr, "//a//b", "/a/b"},
        {nullptr, "a///b", "/a//b"}, // replaced text is not searched again
    };
    for(const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ResourceManager resources;
        // A null entry leaves the provider unset, which is a different case from a provider that
        // returns an empty directory.
        if(c.scriptDir) {
            const std::string dir = c.scriptDir;
            resources.setScriptDirectoryProvider([dir] { return dir; });
        }
        EXPECT_EQ(resources.resolvePath(c.path), c.expected);
    }
}

TEST(ResourceManagerPathTest, FileTypes)
{
    // The comparison is case-sensitive and needs the dot at the end of the name, so "png" alone
    // and "dir.png/a" do not count. The guess appends the extension to every name that fails that
    // check, which turns "a.PNG" into "a.PNG.png".
    struct Case
    {
        std::string name;
        bool isPng;
        std::string guessed;
    };
    const Case cases[] = {
        {"a.png", true, "a.png"},  {"a.PNG", false, "a.PNG.png"},         {"a", false, "a.png"},
        {"png", false, "png.png"}, {"dir.png/a", false, "dir.png/a.png"},
    };
    ResourceManager resources;
    for(const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resources.isFileType(c.name, "png"), c.isPng);
        EXPECT_EQ(resources.guessFilePath(c.name, "png"), c.guessed);
    }
}

// ---------------------------------------------------------------------------------------------
// Search path.

TEST_F(ResourceManagerTest, SearchPathOrderDecidesWhichElementSupplies)
{
    // common.txt exists in both the folder and the archive with different content, so the text
    // read back tells which one supplied it. The other names exist in only one of them.
    m_dir.write("dir/common.txt", "from dir");
    m_dir.write("dir/only-dir.txt", "d");
    test::ZipWriter zip;
    zip.add("common.txt", "from zip");
    zip.add("only-zip.txt", "z");
    zip.add("sub/inner.txt", "inner");
    const std::string package = m_dir.file("pack.zip");
    zip.save(package);
    const std::string dir = m_dir.file("dir");

    // Elements are appended by default, so the folder added first is searched first.
    ASSERT_TRUE(m_resources.addSearchPath(dir));
    ASSERT_TRUE(m_resources.addSearchPath(package));
    EXPECT_THAT(m_resources.getSearchPaths(), ElementsAre(dir, package));
    EXPECT_EQ(m_resources.readFileContents("/common.txt"), "from dir");
    EXPECT_EQ(m_resources.readFileContents("/sub/inner.txt"), "inner");
    EXPECT_EQ(m_resources.getRealDir("/common.txt"), dir);
    EXPECT_EQ(m_resources.getRealDir("/only-zip.txt"), package);
    EXPECT_EQ(m_resources.getRealDir("/missing.txt"), "");
    // The real path joins the folder, a slash and the virtual path, which has its own leading
    // slash; hence the double one.
    EXPECT_EQ(m_resources.getRealPath("/common.txt"), dir + "//common.txt");
    // Both elements are merged into one sorted listing, in which common.txt appears once and the
    // folder inside the archive appears as sub.
    EXPECT_THAT(m_resources.listDirectoryFiles("/"), ElementsAre("common.txt", "only-dir.txt", "only-zip.txt", "sub"));
    EXPECT_THAT(m_resources.listDirectoryFiles("/sub"), ElementsAre("inner.txt"));
    // A path with ".." yields an empty list and does not climb above the virtual root.
    EXPECT_THAT(m_resources.listDirectoryFiles("/../"), IsEmpty());

    // The archive is taken out before it is added again, this time at the front, which reverses
    // who supplies common.txt.
    ASSERT_TRUE(m_resources.removeSearchPath(package));
    ASSERT_TRUE(m_resources.addSearchPath(package, true));
    EXPECT_THAT(m_resources.getSearchPaths(), ElementsAre(package, dir));
    EXPECT_EQ(m_resources.readFileContents("/common.txt"), "from zip");

    EXPECT_FALSE(m_resources.removeSearchPath(m_dir.file("never-mounted")));
    EXPECT_THAT(m_resources.getSearchPaths(), ElementsAre(package, dir));
}

TEST_F(ResourceManagerTest, RelativeSearchPathFallsBackToRecordedPaths)
{
    const std::string nested = "zx-nested-search-path";
    // The name is tried against the current directory first, so a folder of that name there would
    // be mounted and the fallback never exercised.
    ASSERT_FALSE(fs::exists(nested)) << "the test needs a name absent from the current directory";
    m_dir.write("base/" + nested + "/x.txt", "x");
    const std::string base = m_dir.dir() + "base/";
    ASSERT_TRUE(m_resources.addSearchPath(base));

    EXPECT_TRUE(m_resources.addSearchPath(nested));
    // The fallback joins the recorded path and the name directly, so the slash at the end of base
    // is needed. The joined form is what gets recorded.
    EXPECT_THAT(m_resources.getSearchPaths(), ElementsAre(base, base + nested));
    EXPECT_EQ(m_resources.readFileContents("/x.txt"), "x");

    EXPECT_FALSE(m_resources.addSearchPath("zx-missing-everywhere", true));
    EXPECT_THAT(m_resources.getSearchPaths(), ElementsAre(base, base + nested));
}

TEST_F(ResourceManagerTest, PackagesGoToTheFrontInSortedOrder)
{
    m_dir.makeDir("data/packages");
    // Created in reverse order, so that the sorted result cannot come from the order of creation.
    for(const char* name : {"b.zip", "a.zip"}) {
        test::ZipWriter zip;
        zip.add("same.txt", name);
        zip.add(std::string("only-") + name + ".txt", name);
        zip.save(m_dir.file(std::string("data/packages/") + name));
    }
    // This one has the right extension but cannot be opened as an archive. It must be logged and
    // skipped without stopping the two good ones.
    m_dir.write("data/packages/bad.zip", "not an archive");
    m_dir.write("data/packages/notes.txt", "not a package");
    m_dir.write("data/same.txt", "from data");
    const std::string data = m_dir.dir() + "data/";
    ASSERT_TRUE(m_resources.addSearchPath(data));

    const std::string log = captureLog([&] { m_resources.searchAndAddPackages("/packages", ".zip"); });

    const std::vector<std::string> paths = m_resources.getSearchPaths();
    ASSERT_EQ(paths.size(), 3u);
    // Compared as files rather than as text, because the spelling of the joined path is not what
    // this case is about.
    EXPECT_TRUE(fs::equivalent(paths[0], m_dir.file("data/packages/a.zip"))) << paths[0];
    EXPECT_TRUE(fs::equivalent(paths[1], m_dir.file("data/packages/b.zip"))) << paths[1];
    EXPECT_EQ(paths[2], data);
    // With a.zip in front, it wins over both b.zip and the data folder. The next check shows that
    // b.zip is mounted as well.
    EXPECT_EQ(m_resources.readFileContents("/same.txt"), "a.zip");
    EXPECT_EQ(m_resources.readFileContents("/only-b.zip.txt"), "b.zip");
    EXPECT_THAT(log, HasSubstr("ERROR: Unable to read package '"));
    EXPECT_THAT(log, HasSubstr("bad.zip': "));
}

TEST_F(ResourceManagerTest, PackagesOfTheRootFolder)
{
    test::ZipWriter zip;
    zip.add("inside.txt", "packed");
    zip.save(m_dir.file("a.zip"));
    ASSERT_TRUE(m_resources.addSearchPath(m_dir.dir()));
    // The extension is given without its dot here, and with it in the previous case; both forms
    // select the packages.
    m_resources.searchAndAddPackages("/", "zip");
    ASSERT_EQ(m_resources.getSearchPaths().size(), 2u);
    // The directory already ends in a slash and the virtual path begins with one, so two stand
    // before the name.
    EXPECT_EQ(m_resources.getSearchPaths()[0], m_dir.dir() + "/a.zip");
    EXPECT_EQ(m_resources.readFileContents("/inside.txt"), "packed");
}

TEST_F(ResourceManagerTest, ExistenceOfFilesAndDirectories)
{
    m_dir.write("root/file.txt", "f");
    m_dir.makeDir("root/folder");
    ASSERT_TRUE(m_resources.addSearchPath(m_dir.file("root")));
    // The two queries exclude each other: a directory is not an existing file, a file is not a
    // directory, and a missing name is neither.
    EXPECT_TRUE(m_resources.fileExists("/file.txt"));
    EXPECT_FALSE(m_resources.fileExists("/folder"));
    EXPECT_FALSE(m_resources.fileExists("/missing"));
    EXPECT_TRUE(m_resources.directoryExists("/folder"));
    EXPECT_FALSE(m_resources.directoryExists("/file.txt"));
    EXPECT_FALSE(m_resources.directoryExists("/missing"));
}

// ---------------------------------------------------------------------------------------------
// Write directory.

TEST_F(ResourceManagerTest, OnlyTheLastWriteDirIsOnTheSearchPath)
{
    const std::string first = m_dir.makeDir("first");
    const std::string second = m_dir.makeDir("second");
    const std::string other = m_dir.makeDir("other");
    ASSERT_TRUE(m_resources.addSearchPath(other));
    ASSERT_TRUE(m_resources.setWriteDir(first));
    // Setting a second write directory takes the first off the search path, so only second remains
    // beside the paths added by addSearchPath().
    ASSERT_TRUE(m_resources.setWriteDir(second));
    ASSERT_TRUE(m_resources.addSearchPath(m_dir.makeDir("front"), true));
    EXPECT_EQ(m_resources.getWriteDir(), second);
    // The write directory was appended behind other, and the later front element does not displace
    // it.
    EXPECT_THAT(m_resources.getSearchPaths(), ElementsAre(m_dir.file("front"), other, second));

    ASSERT_TRUE(m_resources.writeFileContents("saved.txt", "data"));
    EXPECT_EQ(m_dir.read("second/saved.txt"), "data");
    // Because the write directory is also mounted, a file can be read back as soon as it is
    // written.
    EXPECT_TRUE(m_resources.fileExists("/saved.txt"));
}

TEST_F(ResourceManagerTest, WriteDirUnderARegularFileIsRefused)
{
    // No directory can exist below a regular file, which makes the failure certain without
    // depending on access rights.
    m_dir.write("blocker", "a regular file");
    const std::string good = m_dir.makeDir("good");
    ASSERT_TRUE(m_resources.setWriteDir(good));
    const std::string log = captureLog([&] { EXPECT_FALSE(m_resources.setWriteDir(m_dir.file("blocker/dir"))); });
    EXPECT_THAT(log, HasSubstr("ERROR: Unable to set write directory '" + m_dir.file("blocker/dir") + "': "));
    EXPECT_EQ(m_resources.getWriteDir(), good);
    // PhysFS keeps its own write directory, so it is asked directly; it must agree with what the
    // manager reports after the failure.
    EXPECT_STREQ(PHYSFS_getWriteDir(), good.c_str());
}

// The user directory comes from HOME, read when the file system starts.
class UserWriteDirTest : public ResourceManagerTest
{
protected:
    void SetUp() override
    {
        // HOME has to be replaced before init(), since a later change would not be noticed. The
        // temporary directory already exists, as it is a member of the base fixture.
        m_home.emplace("HOME", m_dir.path().string().c_str());
        ResourceManagerTest::SetUp();
    }
    void TearDown() override
    {
        // Undone in reverse order: the file system stops before HOME gets its old value back.
        ResourceManagerTest::TearDown();
        m_home.reset();
    }

    // Optional, so that SetUp() and TearDown() decide when the variable is set and restored, and
    // not the fixture's construction.
    std::optional<test::ScopedEnv> m_home;
};

TEST_F(UserWriteDirTest, CreatesTheFolderInTheUserDirectory)
{
    ZX_POSIX_ONLY("the Windows user directory is the account's profile folder, which a test cannot move");
    EXPECT_EQ(m_resources.getUserDir(), m_dir.dir());
    ASSERT_TRUE(m_resources.setupUserWriteDir("zxclient"));
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "zxclient"));
    EXPECT_EQ(m_resources.getWriteDir(), m_dir.dir() + "zxclient");
    // Repeating the call succeeds on an existing folder and must not list it a second time.
    ASSERT_TRUE(m_resources.setupUserWriteDir("zxclient")); // exists already
    EXPECT_THAT(m_resources.getSearchPaths(), ElementsAre(m_dir.dir() + "zxclient"));
}

TEST_F(UserWriteDirTest, FailureKeepsThePreviousWriteDir)
{
    ZX_POSIX_ONLY("the Windows user directory is the account's profile folder, which a test cannot move");
    ASSERT_TRUE(m_resources.setupUserWriteDir("zxclient"));
    m_dir.write("blocker", "a regular file");
    // The folder cannot be created below a regular file, so the earlier one has to stay in use,
    // both in the manager and in PhysFS.
    const std::string log = captureLog([&] { EXPECT_FALSE(m_resources.setupUserWriteDir("blocker/x")); });
    EXPECT_THAT(log, HasSubstr("ERROR: Unable to create write directory '" + m_dir.dir() + "blocker/x': "));
    EXPECT_EQ(m_resources.getWriteDir(), m_dir.dir() + "zxclient");
    EXPECT_STREQ(PHYSFS_getWriteDir(), (m_dir.dir() + "zxclient").c_str());
}

// ---------------------------------------------------------------------------------------------
// Whole-file reads and writes.

class ReadWriteTest : public ResourceManagerTest
{
protected:
    void SetUp() override
    {
        ResourceManagerTest::SetUp();
        // The write directory is also on the search path, so files written to the temporary
        // directory can be read by their plain names. A failed assertion here keeps the test body
        // from running.
        ASSERT_TRUE(m_resources.setWriteDir(m_dir.dir()));
    }
};

TEST_F(ReadWriteTest, ReadFileContents)
{
    // The length is given because the text holds a zero byte, where a plain literal would end.
    // Reading must return all three bytes.
    m_dir.write("text.txt", std::string("a\0b", 3));
    m_dir.write("empty.txt", "");
    EXPECT_EQ(m_resources.readFileContents("text.txt"), std::string("a\0b", 3));
    EXPECT_EQ(m_resources.readFileContents("/empty.txt"), "");
    // The message shows the resolved path, with the leading slash that the caller left out.
    EXPECT_THAT([&] { m_resources.readFileContents("missing.txt"); },
                ThrowsMessage<stdext::exception>(StartsWith("unable to open file '/missing.txt': ")));
    m_dir.write("blocker", "a regular file");
    EXPECT_THROW(m_resources.readFileContents("/blocker/x.txt"), stdext::exception);
    // A directory may open, but never reads as content.
    m_dir.makeDir("folder");
    // Only the start of the message is checked, because the failure may come from opening or from
    // reading.
    EXPECT_THAT([&] { m_resources.readFileContents("/folder"); },
                ThrowsMessage<stdext::exception>(StartsWith("unable to ")));
}

TEST_F(ReadWriteTest, ReadFileStream)
{
    m_dir.write("text.txt", "hello");
    m_dir.write("empty.txt", "");
    std::stringstream stream;
    m_resources.readFileStream("/text.txt", stream);
    EXPECT_EQ(stream.str(), "hello");
    // The stream is handed back at its start, ready to be read without a seek.
    EXPECT_EQ(stream.tellg(), 0);

    std::stringstream empty;
    m_resources.readFileStream("/empty.txt", empty);
    // An empty file leaves the stream at its end, so a loop that tests eof() first does not run.
    EXPECT_TRUE(empty.eof());
}

TEST_F(ReadWriteTest, WritesReplaceTheWholeFile)
{
    // The old content is longer than the new one, so a write that failed to cut the file would
    // leave a visible tail.
    m_dir.write("cfg.txt", "an older and longer content");
    ASSERT_TRUE(m_resources.writeFileContents("cfg.txt", "new"));
    EXPECT_EQ(m_dir.read("cfg.txt"), "new");

    std::stringstream source("streamed");
    // Reading begins at position 3, yet the whole text must be written, and the caller's position
    // must be the same afterwards.
    source.seekg(3);
    ASSERT_TRUE(m_resources.writeFileFromStream("/sub-less.txt", source));
    EXPECT_EQ(m_dir.read("sub-less.txt"), "streamed");
    EXPECT_EQ(source.tellg(), 3);

    std::vector<std::string> names;
    for(const auto& entry : fs::directory_iterator(m_dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, UnorderedElementsAre("cfg.txt", "sub-less.txt")); // no temporary left
}

TEST_F(ReadWriteTest, FailedWritesReportFalseAndKeepTheOldFile)
{
    ZX_POSIX_ONLY("a full disk is made with a file size limit");
    m_dir.write("blocker", "a regular file");
    std::string log = captureLog([&] { EXPECT_FALSE(m_resources.writeFileContents("blocker/x.txt", "data")); });
    EXPECT_THAT(log, StartsWith("ERROR: "));

    // A short write, as on a full disk, must not replace the old file.
    m_dir.write("cfg.txt", "old");
    {
        // The limit holds for every file, the captured log too: keep the log below it.
        test::FileSizeLimit limit(1024);
        // 4096 bytes exceed the limit of 1024, so the write breaks off part way. The old content
        // survives only if the new one is not written straight into cfg.txt.
        log = captureLog([&] { EXPECT_FALSE(m_resources.writeFileContents("cfg.txt", std::string(4096, 'n'))); });
    }
    EXPECT_THAT(log, HasSubstr("ERROR: unable to write file 'cfg.txt': "));
    EXPECT_EQ(m_dir.read("cfg.txt"), "old");
    // The two entries are blocker and cfg.txt; a third would be a leftover of the failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()), 2); // no temporary left
}

TEST_F(ReadWriteTest, WriteOverADirectoryFails)
{
    // The folder is not empty, so it can neither be replaced by a file nor removed in passing, and
    // its content must survive.
    m_dir.makeDir("taken/inner");
    const std::string log = captureLog([&] { EXPECT_FALSE(m_resources.writeFileContents("taken", "x")); });
    EXPECT_THAT(log, HasSubstr("ERROR: unable to write file 'taken': "));
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "taken/inner"));
}

TEST_F(ReadWriteTest, StreamsOpenedByName)
{
    m_dir.write("in.txt", "abc");
    FileStreamPtr in = m_resources.openFile("in.txt");
    // A file opened for reading carries its resolved path as its name, while a created one keeps
    // the name it was given.
    EXPECT_EQ(in->name(), "/in.txt");
    EXPECT_EQ(in->getU8(), 'a');
    EXPECT_THAT([&] { m_resources.openFile("nope.txt"); },
                ThrowsMessage<stdext::exception>(StartsWith("unable to open file '/nope.txt': ")));

    FileStreamPtr created = m_resources.createFile("made.txt");
    EXPECT_EQ(created->name(), "made.txt");
    created->addString("xy");
    // Closed before it is opened again, so that the bytes are in the file when the appending
    // stream starts at its end.
    created->close();
    FileStreamPtr appended = m_resources.appendFile("made.txt");
    appended->addU8('!');
    appended->close();
    // addString() puts a two-byte length before the text, low byte first: 02 00, then "xy", then
    // the appended "!". The explicit size of 5 keeps the zero byte from ending the expected text.
    EXPECT_EQ(m_dir.read("made.txt"), std::string("\x02\x00xy!", 5));

    m_dir.write("blocker", "a regular file");
    EXPECT_THAT([&] { m_resources.createFile("blocker/x"); },
                ThrowsMessage<stdext::exception>(StartsWith("failed to create file 'blocker/x': ")));
    EXPECT_THAT([&] { m_resources.appendFile("blocker/x"); },
                ThrowsMessage<stdext::exception>(StartsWith("failed to append file 'blocker/x': ")));
}

TEST_F(ReadWriteTest, DeleteAndMakeDir)
{
    m_dir.write("gone.txt", "x");
    EXPECT_TRUE(m_resources.deleteFile("gone.txt"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "gone.txt"));
    // Deleting a file that is already gone is reported as a failure.
    EXPECT_FALSE(m_resources.deleteFile("gone.txt"));

    // Missing parent folders are created along with the last one.
    EXPECT_TRUE(m_resources.makeDir("made/deeper"));
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "made/deeper"));
    m_dir.write("blocker", "a regular file");
    EXPECT_FALSE(m_resources.makeDir("blocker/x"));
}

TEST_F(ReadWriteTest, FileTimeIsInHundredNanosecondsSince1601)
{
    const std::string path = m_dir.write("timed.txt", "t");
    ASSERT_TRUE(test::setModificationTime(path, 1, 500));
    // The file is dated 1 second and 500 nanoseconds after 1970. The seconds from 1601 to 1970 are
    // added and turned into units of 100 nanoseconds, and 500 nanoseconds give 5 more:
    // 116444736010000005 in all.
    EXPECT_EQ(m_resources.getFileTime("/timed.txt"), (1 + 11644473600LL) * 10000000LL + 5);
    // A missing file gives 0 instead of an exception.
    EXPECT_EQ(m_resources.getFileTime("/missing.txt"), 0);
}

// ---------------------------------------------------------------------------------------------
// Operating-system listings.

TEST_F(ResourceManagerTest, DirectoryFilesAreListedWithoutMounting)
{
    m_dir.write("list/a.txt", "a");
    m_dir.write("list/sub/b.txt", "b");
    m_dir.makeDir("list/sub/empty");
    const std::string list = m_dir.file("list");

    // The first flag reduces entries to their bare names and the second descends into folders.
    // Without descending, folders are listed themselves; with it, only files are, so sub and the
    // empty folder disappear.
    EXPECT_THAT(m_resources.getDirectoryFiles(list, true, false), UnorderedElementsAre("a.txt", "sub"));
    EXPECT_THAT(m_resources.getDirectoryFiles(list, true, true), UnorderedElementsAre("a.txt", "b.txt"));
    // Full paths come back with forward slashes on every platform, so the expected prefix is
    // converted in the same way.
    const std::string engineList = fs::path(list).generic_string();
    EXPECT_THAT(m_resources.getDirectoryFiles(list, false, true),
                UnorderedElementsAre(engineList + "/a.txt", engineList + "/sub/b.txt"));
    // A listed folder does not change what virtual paths resolve to.
    EXPECT_THAT(m_resources.getSearchPaths(), IsEmpty());
    EXPECT_FALSE(m_resources.fileExists("/a.txt"));

    // A missing folder counts as empty, but a path that exists and is not a directory is an error.
    EXPECT_THAT(m_resources.getDirectoryFiles(m_dir.file("missing"), true, true), IsEmpty());
    EXPECT_THAT(
        [&] { m_resources.getDirectoryFiles(m_dir.file("list/a.txt"), true, false); },
        ThrowsMessage<stdext::exception>(StartsWith("unable to list directory '" + m_dir.file("list/a.txt") + "': ")));
}

} // namespace
