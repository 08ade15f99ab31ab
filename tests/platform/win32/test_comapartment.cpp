// The main thread's COM apartment that the client holds for its whole run.
#include <gtest/gtest.h>

#include <thread>

#include <objbase.h>

#include <framework/platform/platformrules.h>
#include <framework/platform/win32/comapartment.h>
#include <tests/support/runprogram.h>

TEST(ComApartment, HoldsTheThreadInASingleThreadedApartmentUntilItEnds)
{
    std::thread([] {
        {
            const ComApartment apartment;
            EXPECT_TRUE(apartment.isEntered());
            // The apartment is single-threaded: a thread of it cannot join the shared one.
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        }
        // Ended: the thread is in no apartment any more.
        const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(again, S_OK);
        if(SUCCEEDED(again))
            CoUninitialize();
    }).join();
}

// A thread already in the shared apartment keeps it, and ending the object leaves it there.
TEST(ComApartment, LeavesAnApartmentOfAnotherKindAlone)
{
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            const ComApartment apartment;
            EXPECT_FALSE(apartment.isEntered());
        }
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    }).join();
}

// The client's entry point enters the apartment before the run and hands the run its arguments
// as UTF-8.
TEST(ComApartment, TheClientsEntryPointRunsTheClientInOne)
{
    const test::ProgramResult result =
        test::runProgram(platformrules::toSystemSeparators(ZX_ENTRYPOINT_PROBE), {"\xC3\xA9t\xC3\xA9", "a b"}, "");
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(result.output, "apartment single-threaded\narg \xC3\xA9t\xC3\xA9\narg a b\n");
}
