// The named-mutex form of the lock, against another process of the same session.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <framework/core/instancelock.h>

#include <windows.h>

namespace {

const char* const kHolderVariable = "ZX_TEST_LOCK_HOLDER";

std::string lockName()
{
    return std::string("Local\\ZorvanexTest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// This test program again, running only the holder below with the lock's name in its
// environment.
PROCESS_INFORMATION startHolder(const std::string& name)
{
    SetEnvironmentVariableA(kHolderVariable, name.c_str());
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string commandLine = std::string("\"") + program + "\" --gtest_filter=InstanceLockHolder.*";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA(kHolderVariable, nullptr);
    if(!started)
        ADD_FAILURE() << "the holder did not start: " << GetLastError();
    return process;
}

} // namespace

// Run by the test below in a process of its own: takes the lock and holds it until ended.
TEST(InstanceLockHolder, HoldsTheLockUntilEnded)
{
    const char* name = std::getenv(kHolderVariable);
    if(!name)
        GTEST_SKIP() << "started only as another test's holder process";
    InstanceLock lock;
    ASSERT_EQ(lock.create(name), InstanceLock::Result::Created);
    Sleep(60000);
}

TEST(InstanceLock, AnotherProcessHoldsItUntilItEnds)
{
    const PROCESS_INFORMATION holder = startHolder(lockName());
    ASSERT_NE(holder.hProcess, nullptr);
    InstanceLock lock;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    InstanceLock::Result result = InstanceLock::Result::Created;
    // Until the holder has taken it, the lock is still free here: give it back at once.
    while((result = lock.create(lockName())) == InstanceLock::Result::Created &&
          std::chrono::steady_clock::now() < deadline) {
        lock.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, InstanceLock::Result::AlreadyExists);

    TerminateProcess(holder.hProcess, 0);
    WaitForSingleObject(holder.hProcess, INFINITE);
    CloseHandle(holder.hThread);
    CloseHandle(holder.hProcess);
    EXPECT_EQ(lock.create(lockName()), InstanceLock::Result::Created);
}
