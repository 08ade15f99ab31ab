#include <launcher/shelllink.h>
#include <launcher/shortcuts.h>
#include <launcher/platform/clientwindowwatch.h>
#include <launcher/platform/paths.h>
#include <launcher/platform/platform.h>
#include <launcher/platform/process.h>
#include <launcher/platform/shortcutfiles.h>
#include <launcher/platform/win32/apartment.h>
#include <launcher/platform/win32/internal.h>
#include <launcher/platform/win32/winapi.h>
#include <launcher/win32/win32font.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <windows.h>

// The launcher's platform layer on Windows, through its seam.
namespace launcher::platform {
namespace {

namespace fs = std::filesystem;

class WindowsPlatform : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("zx launcher " + std::to_string(::GetCurrentProcessId()) + " " +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        m_root = internalPath(m_folder.string());
    }
    void TearDown() override
    {
        clearReparseMarks();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    void write(const std::string& relative, const std::string& bytes)
    {
        std::ofstream(m_folder / relative, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(m_folder / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path m_folder;
    std::string m_root;
};

TEST_F(WindowsPlatform, PathsInsideAreAbsoluteWithDrivesAndShares)
{
    EXPECT_TRUE(isAbsolutePath("C:/Users/a"));
    EXPECT_TRUE(isAbsolutePath("c:\\Users"));
    EXPECT_TRUE(isAbsolutePath("//server/share/a"));
    EXPECT_FALSE(isAbsolutePath("C:relative"));
    EXPECT_FALSE(isAbsolutePath("relative/a"));
    EXPECT_TRUE(isFileSystemRoot("C:"));
    EXPECT_TRUE(isFileSystemRoot("c:/"));
    EXPECT_FALSE(isFileSystemRoot("C:/Users"));
    // A share is the top of its paths: nothing above it is a folder to walk up to.
    EXPECT_TRUE(isFileSystemRoot("//srv/share"));
    EXPECT_TRUE(isFileSystemRoot("\\\\srv\\share\\"));
    EXPECT_FALSE(isFileSystemRoot("//srv/share/x"));
    EXPECT_TRUE(isFileSystemRoot("//srv"));
    EXPECT_EQ(systemPath("C:/Users/a b"), "C:\\Users\\a b");
    EXPECT_EQ(internalPath("C:\\Users\\a b"), "C:/Users/a b");
    EXPECT_EQ(internalPath("\\\\?\\C:\\long"), "C:/long");
    EXPECT_TRUE(isAbsolutePath(localApplicationData()));
    auto executable = executablePath();
    ASSERT_TRUE(executable) << executable.error().text;
    EXPECT_TRUE(isAbsolutePath(*executable));
}

// Nothing is made when one element cannot exist on the Windows file system.
TEST_F(WindowsPlatform, PathsTheFileSystemCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    for(std::string bad : {"CON", "con.txt", "LPT1", "nul.tar.gz", "trailing.", "trailing ", "co:lon", "a<b"}) {
        Status error = createDirectories(m_root + "/made/" + bad + "/below", 0700);
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->text.find("cannot be held by the Windows file system"), std::string::npos) << error->text;
        EXPECT_FALSE(fs::exists(m_folder / "made")) << bad;
    }
    EXPECT_FALSE(createDirectories(m_root + "/made/CONSOLE/COM10/a.b", 0700));
}

TEST_F(WindowsPlatform, FileIdentitySurvivesARenameAndDiffersBetweenFiles)
{
    auto root = RootDir::open(m_root);
    ASSERT_TRUE(root) << root.error().text;
    ASSERT_FALSE(root->makeDirectory("sub", 0700));
    auto file = root->createExclusive("a", 0600);
    ASSERT_TRUE(file) << file.error().text;
    ASSERT_FALSE(file->write("hello", 5));
    auto before = file->status();
    ASSERT_TRUE(before);
    file->close();
    write("b", "other");

    ASSERT_FALSE(root->rename("a", "sub/a"));
    auto after = root->statNoFollow("sub/a");
    auto other = root->statNoFollow("b");
    ASSERT_TRUE(after && other);
    EXPECT_TRUE(after->isRegular);
    EXPECT_EQ(after->size, 5);
    EXPECT_EQ(after->device, before->device);
    EXPECT_EQ(after->inode, before->inode);
    EXPECT_NE(other->inode, before->inode);
    auto again = root->createExclusive("b", 0600);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().condition, Condition::Exists);
}

TEST_F(WindowsPlatform, NamesThatLeaveTheRootAreRefused)
{
    auto root = RootDir::open(m_root);
    ASSERT_TRUE(root);
    for(std::string name : {"../x", "a/../../x", "C:/x", "/x", "\\x"}) {
        auto file = root->openRead(name);
        ASSERT_FALSE(file) << name;
        EXPECT_NE(file.error().text.find("path escapes from parent"), std::string::npos) << file.error().text;
    }
    auto missing = root->openRead("none");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().notFound());
}

// A folder junction inside the root is a reparse point: nothing is opened through it.
TEST_F(WindowsPlatform, AReparsePointIsSeenAndNotPassedThrough)
{
    fs::create_directories(m_folder / "real");
    write("real/file", "x");
    bool made = ::CreateSymbolicLinkW((m_folder / "link").wstring().c_str(), (m_folder / "real").wstring().c_str(),
                                      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                ::GetFileAttributesW((m_folder / "link").wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
    auto root = RootDir::open(m_root);
    ASSERT_TRUE(root);
    // Making a link may need a right the user lacks (and Wine makes none); the test hook's mark
    // then stands in.
    if(made) {
        auto status = root->statNoFollow("link");
        ASSERT_TRUE(status) << status.error().text;
        EXPECT_TRUE(status->isReparse);
        auto through = root->openRead("link/file");
        ASSERT_FALSE(through);
        EXPECT_NE(through.error().text.find("path escapes from parent"), std::string::npos);
    }
    markReparsePoint(m_root + "/real");
    auto marked = statPath(m_root + "/real");
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->isReparse);
}

TEST_F(WindowsPlatform, ReplaceAndMoveByRename)
{
    write("staged", "new");
    write("target", "old");
    ASSERT_FALSE(replacePath(m_root + "/staged", m_root + "/target"));
    EXPECT_FALSE(fs::exists(m_folder / "staged"));
    write("staged", "newer");
    Status refused = movePathWriteThrough(m_root + "/staged", m_root + "/target");
    EXPECT_TRUE(refused);
    ASSERT_FALSE(movePathWriteThrough(m_root + "/staged", m_root + "/fresh"));
    std::ifstream in(m_folder / "fresh");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "newer");
}

TEST_F(WindowsPlatform, TheInstallationLockIsExclusive)
{
    auto lock = lockRoot(m_root);
    ASSERT_TRUE(lock) << lock.error().text;
    auto second = lockRoot(m_root);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().text, "another launcher/client is using this installation");
    closeLock(*lock);
    auto third = lockRoot(m_root);
    ASSERT_TRUE(third) << third.error().text;
    closeLock(*third);
}

// A report's access list names the current user alone and takes nothing from its folder. (Wine
// keeps no access lists on its files, so the list is checked as the launcher hands it over.)
TEST_F(WindowsPlatform, AReportFileIsTheUsersAlone)
{
    ASSERT_FALSE(writePrivateFile(m_root + "/report.json", "{}"));
    ASSERT_FALSE(writePrivateFile(m_root + "/report.json", "{\"ok\":true}"));
    std::ifstream in(m_folder / "report.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "{\"ok\":true}");

    PrivateSecurity security;
    ASSERT_NE(security.attributes(), nullptr);
    auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(security.attributes()->lpSecurityDescriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl);
    ASSERT_EQ(acl->AceCount, 1);
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(acl, 0, &entry));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    char buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    ::CloseHandle(token);
    EXPECT_TRUE(::EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &allowed->SidStart));
}

TEST_F(WindowsPlatform, TheNamedMutexProbeFindsAHolderAndNeverTakesIt)
{
    const std::string name = "Local\\ZorvanexLauncherTest." + std::to_string(::GetCurrentProcessId());
    EXPECT_EQ(probeNamedMutex(name), MutexProbe::NotFound);
    HANDLE held = ::CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(held, nullptr);
    for(int i = 0; i < 200; ++i)
        ASSERT_EQ(probeNamedMutex(name), MutexProbe::Held) << i;
    ::CloseHandle(held);
    EXPECT_EQ(probeNamedMutex(name), MutexProbe::NotFound);
    // Another kind of object under the name cannot say whether a client runs.
    HANDLE event = ::CreateEventA(nullptr, FALSE, FALSE, name.c_str());
    EXPECT_EQ(probeNamedMutex(name), MutexProbe::Unverified);
    ::CloseHandle(event);
}

// A read-only entry of the installation is removed or replaced all the same. One that still
// cannot go keeps its attribute, and a file that also has a name outside the root is left as
// it is: its attribute belongs to both names.
TEST_F(WindowsPlatform, ReadOnlyEntriesAreRemovedAndReplaced)
{
    fs::create_directories(m_folder / "root");
    auto root = RootDir::open(m_root + "/root");
    ASSERT_TRUE(root) << root.error().text;
    auto makeReadOnly = [&](const std::string& name) {
        ASSERT_TRUE(::SetFileAttributesW((m_folder / name).wstring().c_str(), FILE_ATTRIBUTE_READONLY)) << name;
    };
    auto readOnly = [&](const std::string& name) {
        DWORD attributes = ::GetFileAttributesW((m_folder / name).wstring().c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    };

    auto setAttributes = [&](const std::string& name, DWORD attributes) {
        ASSERT_TRUE(::SetFileAttributesW((m_folder / name).wstring().c_str(), attributes)) << name;
    };
    // Hidden and system files, as the shell makes them, go the same way.
    for(DWORD attributes : {DWORD(FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                            DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)}) {
        SCOPED_TRACE(attributes);
        write("root/file", "x");
        setAttributes("root/file", attributes);
        Status removed = root->remove("file");
        EXPECT_FALSE(removed) << removed->text;
        EXPECT_FALSE(fs::exists(m_folder / "root/file"));

        write("root/target", "old");
        write("root/staged", "new");
        setAttributes("root/target", attributes);
        Status replaced = root->rename("staged", "target");
        EXPECT_FALSE(replaced) << replaced->text;
        EXPECT_EQ(read("root/target"), "new");
        setAttributes("root/target", FILE_ATTRIBUTE_NORMAL);
        fs::remove(m_folder / "root/target");
    }

    // A folder that still holds something keeps its attribute. (Wine keeps none on folders.)
    fs::create_directories(m_folder / "root/folder/inside");
    makeReadOnly("root/folder");
    const bool folderReadOnly = readOnly("root/folder");
    ASSERT_TRUE(root->remove("folder"));
    EXPECT_EQ(readOnly("root/folder"), folderReadOnly);
    fs::remove(m_folder / "root/folder/inside");
    Status emptied = root->remove("folder");
    EXPECT_FALSE(emptied) << emptied->text;
    EXPECT_FALSE(fs::exists(m_folder / "root/folder"));

    write("outside", "kept");
    makeReadOnly("outside");
    ASSERT_TRUE(::CreateHardLinkW((m_folder / "root/linked").wstring().c_str(),
                                  (m_folder / "outside").wstring().c_str(), nullptr));
    Status linked = root->remove("linked");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->condition, Condition::ReadOnly) << linked->text;
    EXPECT_TRUE(readOnly("outside"));
    EXPECT_EQ(read("outside"), "kept");
}

// Another program holding a file without letting others remove it is told as such.
TEST_F(WindowsPlatform, AFileAnotherProgramHoldsIsInUse)
{
    auto root = RootDir::open(m_root);
    ASSERT_TRUE(root);
    write("held", "x");
    HANDLE held = ::CreateFileW((m_folder / "held").wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Status error = root->remove("held");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->condition, Condition::InUse) << error->text;
    ::CloseHandle(held);
    EXPECT_FALSE(root->remove("held"));
}

class ClientStart : public WindowsPlatform
{
protected:
    // Whether the system itself starts the program through the short form of its path.
    static bool startsThroughShortPath(const std::string& program)
    {
        std::wstring shortPath(32768, L'\0');
        DWORD length = 0;
        for(bool longForm : {true, false}) {
            auto wide = widePath(program, longForm);
            if(wide && length == 0)
                length = ::GetShortPathNameW(wide->c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
        }
        if(length == 0 || length >= shortPath.size())
            return false;
        shortPath.resize(length);
        if(shortPath.compare(0, 4, L"\\\\?\\") == 0)
            shortPath.erase(0, 4);
        std::wstring line = L"\"" + shortPath + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if(!::CreateProcessW(shortPath.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             nullptr, &startup, &process))
            return false;
        ::TerminateProcess(process.hProcess, 0);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return true;
    }

    // Starts the command holding the root's lock, lets go of the launcher's own and waits until
    // the client is ready.
    void startReady(const ClientCommand& command, Process& process)
    {
        auto lock = lockRoot(m_root);
        ASSERT_TRUE(lock);
        ASSERT_FALSE(startWithInstallationLock(command, *lock, process));
        closeLock(*lock);
        Status ready = waitForClientInput(process, std::chrono::seconds(30), "");
        EXPECT_FALSE(ready) << ready->text;
    }

    // The stand-in client copied to a folder whose path needs quoting.
    ClientCommand install(const std::string& folder, const char* client = ZX_WINDOWS_CLIENT)
    {
        fs::create_directories(m_folder / folder);
        fs::copy_file(client, m_folder / folder / "Zorvanex client.exe");
        return ClientCommand{m_root + "/" + folder + "/Zorvanex client.exe", m_root + "/" + folder};
    }
};

TEST_F(ClientStart, TheClientStartsInItsFolderHoldingTheLockAndIsReadyByItsWindow)
{
    ClientCommand command = install("release one");
    Process process;
    ASSERT_NO_FATAL_FAILURE(startReady(command, process));
    ClientWindowWatch watch;
    EXPECT_TRUE(watch.windowMapped(process.pid));
    // The inherited duplicate keeps the root locked after the launcher let go of its own.
    auto other = lockRoot(m_root);
    EXPECT_FALSE(other);
    auto code = waitForExit(process);
    ASSERT_TRUE(code) << code.error().text;
    EXPECT_EQ(*code, 7);
    std::ifstream started(m_folder / "release one" / "started.txt");
    std::string folder, line;
    std::getline(started, folder);
    std::getline(started, line);
    EXPECT_EQ(internalPath(folder), command.directory);
    EXPECT_EQ(line.front(), '"');
    auto after = lockRoot(m_root);
    ASSERT_TRUE(after);
    closeLock(*after);
}

TEST_F(ClientStart, AClientLetGoOfAfterItsStartHoldsNoHandleOfTheLaunchers)
{
    ClientCommand command = install("release");
    DWORD before = 0, after = 0;
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &before));
    Process process;
    ASSERT_NO_FATAL_FAILURE(startReady(command, process));
    const int pid = process.pid;
    releaseProcess(process);
    EXPECT_EQ(process.pid, -1);
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &after));
    EXPECT_EQ(after, before);
    // The client runs on by itself; this test ends it.
    HANDLE client = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    ASSERT_TRUE(client);
    ::TerminateProcess(client, 0);
    ::WaitForSingleObject(client, INFINITE);
    ::CloseHandle(client);
}

TEST_F(ClientStart, ReadinessFailsForAClientThatNeverWaitsForInputOrEnds)
{
    ClientCommand command = install("release");
    auto lock = lockRoot(m_root);
    ASSERT_TRUE(lock);
    struct Case
    {
        const wchar_t* mode;
        std::chrono::seconds timeout;
        std::string text;
    };
    const Case cases[] = {
        // Never asks for a message until it is ended, however long the wait.
        {L"busy", std::chrono::seconds(2), "client startup did not become ready in time"},
        // Its end ends the wait.
        {L"exit", std::chrono::seconds(120), "client exited during startup"},
    };
    for(const auto& [mode, timeout, text] : cases) {
        ::SetEnvironmentVariableW(L"ZX_WINDOW_CLIENT_MODE", mode);
        Process process;
        Status started = startWithInstallationLock(command, *lock, process);
        ::SetEnvironmentVariableW(L"ZX_WINDOW_CLIENT_MODE", nullptr);
        ASSERT_FALSE(started) << started->text;
        Status ready = waitForClientInput(process, timeout, "");
        ASSERT_TRUE(ready);
        EXPECT_EQ(ready->text, text);
        ::TerminateProcess(static_cast<HANDLE>(process.handle), 9);
        waitForExit(process);
    }

    // A console program: it may show a window, but the system never reports it waiting for input.
    command = install("console", ZX_WINDOWS_CONSOLE_CLIENT);
    Process process;
    Status started = startWithInstallationLock(command, *lock, process);
    ASSERT_FALSE(started) << started->text;
    Status ready = waitForClientInput(process, std::chrono::seconds(120), "");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->text.rfind("client startup readiness failed: ", 0), 0u) << ready->text;
    waitForExit(process);
    closeLock(*lock);
}

// A client that has ended, with code 0 as with any other, before the wait for its input began:
// the system then fails that wait without a reason.
TEST_F(ClientStart, AClientThatEndedBeforeTheWaitExitedDuringStartup)
{
    ClientCommand command = install("release");
    auto lock = lockRoot(m_root);
    ASSERT_TRUE(lock);
    ::SetEnvironmentVariableW(L"ZX_WINDOW_CLIENT_MODE", L"success");
    Process process;
    Status started = startWithInstallationLock(command, *lock, process);
    ::SetEnvironmentVariableW(L"ZX_WINDOW_CLIENT_MODE", nullptr);
    closeLock(*lock);
    ASSERT_FALSE(started) << started->text;
    ASSERT_EQ(::WaitForSingleObject(static_cast<HANDLE>(process.handle), 120000), WAIT_OBJECT_0);
    Status ready = waitForClientInput(process, std::chrono::seconds(30), "");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->text, "client exited during startup");
    auto code = waitForExit(process);
    ASSERT_TRUE(code) << code.error().text;
    EXPECT_EQ(*code, 0);
}

TEST_F(ClientStart, NoLockNoStart)
{
    ClientCommand command = install("release");
    Process process;
    Status error = startWithInstallationLock(command, -1, process);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "installation lock is not held");
    EXPECT_FALSE(fs::exists(m_folder / "release" / "started.txt"));
}

// A client beyond the old path limit starts through the short form of its path.
TEST_F(ClientStart, AClientBeyondThePathLimitStartsThroughItsShortPath)
{
    std::string folder = "a folder with a name longer than a short one";
    while(m_root.size() + folder.size() < 300)
        folder += "/a folder with a name longer than a short one";
    ClientCommand command = install(folder);
    auto lock = lockRoot(m_root);
    ASSERT_TRUE(lock);
    Process process;
    Status error = startWithInstallationLock(command, *lock, process);
    closeLock(*lock);
    if(error && !startsThroughShortPath(command.executable)) {
        // A short form was found: only the system's own start failed.
        EXPECT_NE(error->condition, Condition::PathTooLong) << error->text;
        GTEST_SKIP() << "this system starts no program through a short path (Wine 8 does not): " << error->text;
    }
    ASSERT_FALSE(error) << error->text;
    auto code = waitForExit(process);
    ASSERT_TRUE(code) << code.error().text;
    EXPECT_EQ(*code, 7);
    // The client's report lies in its folder, under the long path as under the short one.
    auto root = RootDir::open(m_root);
    ASSERT_TRUE(root);
    auto report = root->openRead(folder + "/started.txt");
    ASSERT_TRUE(report) << report.error().text;
    auto text = report->readUpTo(65536);
    ASSERT_TRUE(text);
    const std::string started = text->substr(0, text->find('\n'));
    EXPECT_LT(started.size(), size_t(MAX_PATH - 1)) << started;
    EXPECT_EQ(started.find("a folder with"), std::string::npos) << started;
}

// Where no short form brings the path within the limit, the start is refused as too long.
TEST_F(ClientStart, AClientPathWithoutAShortFormIsTooLong)
{
    // Names that are short names already have no shorter form.
    std::string folder = "ABCDEFGH";
    while(m_root.size() + folder.size() < 300)
        folder += "/ABCDEFGH";
    ClientCommand command = install(folder);
    auto lock = lockRoot(m_root);
    ASSERT_TRUE(lock);
    Process process;
    Status error = startWithInstallationLock(command, *lock, process);
    closeLock(*lock);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->condition, Condition::PathTooLong) << error->text;
    EXPECT_EQ(process.handle, nullptr);
}

// The shell writes the link; the shell and our own reader read the same fields back.
TEST_F(WindowsPlatform, AShellWrittenLinkReadsBackThroughTheShellAndOurReader)
{
    const std::string path = m_root + "/Zorvanex.lnk";
    auto created = createPathExclusive(path, 0600);
    ASSERT_TRUE(created);
    created->close();
    const shortcutInfo info{m_root + "/ZorvanexLauncher.exe",
                            "--root \"" + m_root + "\"",
                            m_root,
                            m_root + "/ZorvanexLauncher.exe",
                            0,
                            "Play Zorvanex"};
    ASSERT_FALSE(saveShellLink(path, ShellLink{info, 1}));

    auto file = openPathNoFollow(path);
    ASSERT_TRUE(file);
    auto shell = loadShellLink(*file, path);
    ASSERT_TRUE(shell) << shell.error().text;
    EXPECT_EQ(*shell, info);
    auto bytes = file->readUpTo(static_cast<size_t>(shortcutFileLimit));
    ASSERT_TRUE(bytes);
    auto ours = decodeShellLink(*bytes);
    ASSERT_TRUE(ours) << ours.error().text;
    shortcutInfo inside = ours->info;
    inside.Target = internalPath(inside.Target);
    inside.WorkingDirectory = internalPath(inside.WorkingDirectory);
    inside.Icon = internalPath(inside.Icon);
    EXPECT_EQ(inside, info);
    EXPECT_EQ(ours->showCommand, 1u);
}

TEST_F(WindowsPlatform, KnownFoldersAreAbsolute)
{
    for(KnownFolder folder : {KnownFolder::Desktop, KnownFolder::Programs}) {
        KnownFolderPath found = knownFolder(folder);
        EXPECT_EQ(found.hresult, 0u);
        EXPECT_TRUE(isAbsolutePath(found.path)) << found.path;
    }
}

// The shell's open verb runs there: off the window's thread, in a single-threaded apartment.
TEST_F(WindowsPlatform, WorkInAnApartmentRunsOnAThreadOfItsOwnInOne)
{
    std::promise<std::pair<DWORD, HRESULT>> ran;
    runInApartment([&] {
        HRESULT again = winapi::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if(SUCCEEDED(again))
            winapi::CoUninitialize();
        ran.set_value({::GetCurrentThreadId(), again});
    });
    auto [thread, again] = ran.get_future().get();
    EXPECT_NE(thread, ::GetCurrentThreadId());
    EXPECT_EQ(again, S_FALSE);
}

// A missing title face falls back on a face of its kind, as the Linux window's font match does.
TEST_F(WindowsPlatform, TheWindowsFontsKeepTheirKindWhenTheFaceIsMissing)
{
    HDC screen = ::GetDC(nullptr);
    ASSERT_TRUE(screen);
    for(const auto& [face, serif] : {std::pair{"Georgia", true}, std::pair{"Segoe UI", false}}) {
        HFONT font = win32::createWindowFont(face, 40, 400);
        ASSERT_TRUE(font) << face;
        HGDIOBJ previous = ::SelectObject(screen, font);
        TEXTMETRICW metrics{};
        ASSERT_TRUE(::GetTextMetricsW(screen, &metrics));
        wchar_t chosen[LF_FACESIZE] = {};
        ::GetTextFaceW(screen, LF_FACESIZE, chosen);
        ::SelectObject(screen, previous);
        ::DeleteObject(font);
        EXPECT_EQ((metrics.tmPitchAndFamily & 0xF0) == FF_ROMAN, serif) << face << " as " << fromWide(chosen);
    }
    ::ReleaseDC(nullptr, screen);
}

} // namespace
} // namespace launcher::platform
