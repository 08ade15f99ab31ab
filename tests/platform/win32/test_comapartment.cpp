// The main thread's COM apartment that the client holds for its whole run.
#include <gtest/gtest.h>

#include <thread>

#include <objbase.h>

#include <framework/platform/win32/comapartment.h>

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
