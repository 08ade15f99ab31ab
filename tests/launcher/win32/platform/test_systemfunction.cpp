/*
 * Exercises the wrapper that finds a system function by module and name when it is first needed.
 * The tests build wrappers for functions that cannot be found and check the returned value, the
 * last error and the single message on stderr. The last test has several threads race for the
 * first use of a function that exists. Each test makes its own wrappers, so no lookup is carried
 * over from another.
 */
#include <launcher/platform/win32/systemfunction.h>
#include <launcher/platform/win32/winapi.h>
#include <tests/support/stderrcapture.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The launcher's system functions, looked up by name on their first use.
namespace launcher::platform {
namespace {

size_t occurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    for(size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// One way for a lookup to fail. The module name is held twice, wide for the lookup and narrow for
// comparing with the message.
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
    // decltype takes only the signature, so the real function is neither called nor linked by
    // this.
    const SystemFunction<decltype(::GetDiskFreeSpaceExW)> function(missing.module, missing.function);
    // Asked before the capture starts: the one message counted below must therefore come from the
    // calls, even after this question.
    EXPECT_FALSE(function.available());
    test::StderrCapture capture;
    // The second call must set the reason again, which the reset of the last error makes visible,
    // but must not repeat the message.
    for(int call = 0; call < 2; ++call) {
        ::SetLastError(ERROR_SUCCESS);
        ULARGE_INTEGER available{};
        EXPECT_FALSE(function(L"C:\\", &available, nullptr, nullptr));
        EXPECT_EQ(::GetLastError(), missing.reason);
    }
    const std::string expected =
        "system function " + std::string(missing.function) + " could not be loaded from " + missing.moduleName + ": ";
    ASSERT_TRUE(function.missing());
    // Only the beginning is compared, because the text after the colon is the reason and differs
    // between the cases.
    EXPECT_EQ(function.missing()->text.rfind(expected, 0), 0u) << function.missing()->text;
    EXPECT_EQ(occurrences(capture.text(), expected), 1u) << capture.text();
}

INSTANTIATE_TEST_SUITE_P(Launcher, MissingFunction,
                         testing::Values(MissingCase{L"zx-no-such-module.dll", "zx-no-such-module.dll",
                                                     "GetDiskFreeSpaceExW", ERROR_MOD_NOT_FOUND},
                                         MissingCase{L"kernel32.dll", "kernel32.dll", "ZxNoSuchFunction",
                                                     ERROR_PROC_NOT_FOUND}));

TEST(SystemFunction, MissingFunctionsWithoutAResultOrWithAFailureOfTheirOwnFail)
{
    test::StderrCapture quiet;
    const SystemFunction<decltype(::CoTaskMemFree)> free(L"zx-no-such-module.dll", "CoTaskMemFree");
    free(nullptr);
    // The third argument is what a missing function returns. A plain zero would be S_OK here, and
    // for WaitForInputIdle below it would mean that the process is ready.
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
    // Each thread writes its own element. With vector<bool> the elements could share a byte and
    // the writes would race.
    std::vector<int> succeeded(8, 0);
    for(size_t i = 0; i < succeeded.size(); ++i)
        threads.emplace_back([&, i] {
            ULARGE_INTEGER available{};
            succeeded[i] = function(L"C:\\", &available, nullptr, nullptr) ? 1 : 0;
        });
    // Joining comes before the results are read and before the wrapper the threads refer to goes
    // away.
    for(auto& thread : threads)
        thread.join();
    EXPECT_EQ(succeeded, std::vector<int>(succeeded.size(), 1));
    EXPECT_FALSE(function.missing());
}

} // namespace
} // namespace launcher::platform
