/*
 * Checks SystemFunction from three sides: how calls fail when the module or the function is
 * missing, whether a first use shared by several threads works, and whether the built launcher
 * really does without the modules it should reach by name. The first part redirects std::cerr to
 * count the reports. The last part reads the executable's import table straight from the file,
 * through bounds-checked lookups, so a damaged or absent file gives few or no entries rather than
 * a crash.
 */
#include <launcher/platform/windows/systemfunction.h>
#include <launcher/platform/windows/winapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The launcher's system functions, looked up by name on their first use.
namespace launcher::platform {
namespace {

// What is written to standard error while it lives.
class StderrCapture
{
public:
    // The call to rdbuf installs the new buffer and returns the old one in a single step. It uses
    // m_buffer, which therefore has to stay declared before m_previous.
    StderrCapture() : m_previous(std::cerr.rdbuf(m_buffer.rdbuf())) {}
    // The old buffer goes back before m_buffer is destroyed; otherwise std::cerr would go on
    // writing to a dead buffer.
    ~StderrCapture() { std::cerr.rdbuf(m_previous); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const { return m_buffer.str(); }

private:
    std::ostringstream m_buffer;
    std::streambuf* m_previous;
};

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t occurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for(size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// The module's name is held twice, wide for the lookup and narrow for the expected message, and
// the two must agree.
struct MissingCase
{
    const wchar_t* module;
    const char* moduleName;
    const char* function;
    DWORD reason;
};

class MissingFunction : public testing::TestWithParam<MissingCase>
{};

// A call of a missing function fails as the function itself fails, with the reason as the last
// error, and says once, by name, what is missing.
TEST_P(MissingFunction, FailsLikeTheCallAndNamesWhatIsMissing)
{
    const MissingCase& missing = GetParam();
    const SystemFunction<decltype(::GetDiskFreeSpaceExW)> function(missing.module, missing.function);
    // This is asked before the capture starts, yet the capture must hold the one report. So the
    // report has to come from a call, not from asking whether the function is available.
    EXPECT_FALSE(function.available());
    StderrCapture capture;
    // The second round must fail in the same way without a second report. The last error is
    // cleared in each round, so a code left over from the first cannot pass for one set by the
    // second.
    for(int call = 0; call < 2; ++call) {
        ::SetLastError(ERROR_SUCCESS);
        ULARGE_INTEGER available{};
        EXPECT_FALSE(function(L"C:\\", &available, nullptr, nullptr));
        EXPECT_EQ(::GetLastError(), missing.reason);
    }
    const std::string expected =
        "system function " + std::string(missing.function) + " could not be loaded from " + missing.moduleName + ": ";
    ASSERT_TRUE(function.missing());
    // A search backwards from position 0 can match only at the start, so 0 means that the text
    // begins with expected. What follows the colon is left open.
    EXPECT_EQ(function.missing()->text.rfind(expected, 0), 0u) << function.missing()->text;
    EXPECT_EQ(occurrences(capture.text(), expected), 1u) << capture.text();
}

// The first case fails at loading the module, though the function's name is real. The second loads
// a real module and fails at finding the function. Each has its own error code, 126 and 127.
INSTANTIATE_TEST_SUITE_P(Launcher, MissingFunction,
                         testing::Values(MissingCase{L"zx-no-such-module.dll", "zx-no-such-module.dll",
                                                     "GetDiskFreeSpaceExW", ERROR_MOD_NOT_FOUND},
                                         MissingCase{L"kernel32.dll", "kernel32.dll", "ZxNoSuchFunction",
                                                     ERROR_PROC_NOT_FOUND}));

TEST(SystemFunction, MissingFunctionsWithoutAResultOrWithAFailureOfTheirOwnFail)
{
    // Keeps the reports these calls cause out of the test's output.
    StderrCapture quiet;
    const SystemFunction<decltype(::CoTaskMemFree)> free(L"zx-no-such-module.dll", "CoTaskMemFree");
    free(nullptr);
    // The third argument is what a call returns when the function is missing. Zero would not do
    // here: as an HRESULT it is S_OK, and from WaitForInputIdle it means that the wait succeeded.
    const SystemFunction<decltype(::CoInitializeEx)> initialize(L"zx-no-such-module.dll", "CoInitializeEx",
                                                                winapi::s_missingResult);
    EXPECT_TRUE(FAILED(initialize(nullptr, COINIT_APARTMENTTHREADED)));
    const SystemFunction<decltype(::WaitForInputIdle)> idle(L"zx-no-such-module.dll", "WaitForInputIdle", WAIT_FAILED);
    EXPECT_EQ(idle(::GetCurrentProcess(), 0), WAIT_FAILED);
}

// Threads that use a function first at the same time all reach the same function.
TEST(SystemFunction, FirstUseFromManyThreadsCallsTheSystemFunction)
{
    const SystemFunction<decltype(::GetDiskFreeSpaceExW)> function(winapi::s_kernel32, "GetDiskFreeSpaceExW");
    std::vector<std::thread> threads;
    // Each thread writes its own int, which needs no lock. A vector of bool packs its elements
    // into shared words, so there the same writes would race.
    std::vector<int> succeeded(8, 0);
    for(size_t i = 0; i < succeeded.size(); ++i)
        threads.emplace_back([&, i] {
            ULARGE_INTEGER available{};
            succeeded[i] = function(L"C:\\", &available, nullptr, nullptr) ? 1 : 0;
        });
    // The threads hold references to function and succeeded, so all must have ended before the
    // results are read or the test returns.
    for(auto& thread : threads)
        thread.join();
    EXPECT_EQ(succeeded, std::vector<int>(succeeded.size(), 1));
    EXPECT_FALSE(function.missing());
}

// The functions of a PE file's import table, by module (in lower case).
std::map<std::string, std::set<std::string>> importsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::set<std::string>> imports;
    // Gives a pointer to size bytes at offset, or null when they do not all lie in the image.
    // Subtracting avoids a sum that could wrap around: with 100 bytes, offset 90 and size 20, 20
    // is more than the 10 left, so the result is null.
    auto at = [&](size_t offset, size_t size) -> const char* {
        return offset <= image.size() && size <= image.size() - offset ? image.data() + offset : nullptr;
    };
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    if(!at(0, sizeof dos))
        return imports;
    std::memcpy(&dos, image.data(), sizeof dos);
    // A negative e_lfanew turns into a huge size_t, which the range check refuses. The structures
    // are copied out because their offsets in the image need not be aligned.
    const char* ntBytes = at(static_cast<size_t>(dos.e_lfanew), sizeof nt);
    if(!ntBytes)
        return imports;
    std::memcpy(&nt, ntBytes, sizeof nt);
    // The section table follows the optional header, whose length is taken from the file header
    // and not from the structure's size.
    const size_t sectionsAt = static_cast<size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                              nt.FileHeader.SizeOfOptionalHeader;
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    const char* sectionBytes = at(sectionsAt, sections.size() * sizeof(IMAGE_SECTION_HEADER));
    if(!sectionBytes)
        return imports;
    std::memcpy(sections.data(), sectionBytes, sections.size() * sizeof(IMAGE_SECTION_HEADER));
    // Turns an address in the loaded image into an offset in the file. For a section at 0x2000
    // whose data starts at 0x600 in the file, 0x2010 becomes 0x610. An address in no section gives
    // the image's size, where at and text find nothing.
    auto fileOffset = [&](DWORD rva) -> size_t {
        for(const auto& section : sections)
            if(rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData)
                return section.PointerToRawData + (rva - section.VirtualAddress);
        return image.size();
    };
    auto text = [&](DWORD rva) {
        const size_t offset = fileOffset(rva);
        return offset < image.size() ? std::string(image.c_str() + offset) : std::string();
    };
    const DWORD table = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    // The table carries no count that is used here; it ends at a descriptor without a name or
    // where the bytes run out.
    for(DWORD entry = table;; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor{};
        const char* bytes = at(fileOffset(entry), sizeof descriptor);
        if(!bytes)
            break;
        std::memcpy(&descriptor, bytes, sizeof descriptor);
        if(descriptor.Name == 0)
            break;
        std::string module = text(descriptor.Name);
        for(char& c : module)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Makes the entry even if no function follows, so a module whose functions are all
        // imported by number still counts as linked.
        auto& functions = imports[module];
        // This list keeps the names, while the one at FirstThunk is where the loader puts the
        // addresses. A zero value ends it.
        for(DWORD thunk = descriptor.OriginalFirstThunk;; thunk += sizeof(ULONGLONG)) {
            ULONGLONG value = 0;
            const char* thunkBytes = at(fileOffset(thunk), sizeof value);
            if(!thunkBytes)
                break;
            std::memcpy(&value, thunkBytes, sizeof value);
            if(value == 0)
                break;
            // With the top bit set the value is an ordinal and has no name. Otherwise it is the
            // address of a two-byte hint with the name behind it, which the offset skips.
            if(!(value & IMAGE_ORDINAL_FLAG64))
                functions.insert(text(static_cast<DWORD>(value) + offsetof(IMAGE_IMPORT_BY_NAME, Name)));
        }
    }
    return imports;
}

// The window's and the shell's modules are reached by name alone. What is left of user32 in the
// table is the crypto library's own (its fatal-error report).
TEST(SystemFunction, TheLauncherLinksNoWindowOrShellModule)
{
    const auto imports = importsOf(ZX_LAUNCHER_EXECUTABLE);
    // An empty map would pass every check below, so the test first makes sure that the table was
    // read.
    ASSERT_TRUE(imports.count("kernel32.dll")) << "no import table read from " << ZX_LAUNCHER_EXECUTABLE;
    for(const char* module : {"gdi32.dll", "ole32.dll", "shell32.dll"})
        EXPECT_FALSE(imports.count(module)) << module;
    const std::set<std::string> cryptoLibrary{"GetProcessWindowStation", "GetUserObjectInformationW", "MessageBoxW"};
    if(imports.count("user32.dll"))
        for(const std::string& function : imports.at("user32.dll"))
            EXPECT_TRUE(cryptoLibrary.count(function)) << "user32.dll " << function;
}

} // namespace
} // namespace launcher::platform
