/*
 * Checks how a full queue treats its producers: a progress update is refused at once, while an
 * update with Done set blocks its pusher until a pop makes room or close() ends the wait. The
 * blocking pushes run on worker threads, which the test thread must release before it joins them.
 */
#include <launcher/guiupdatequeue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace launcher {
namespace {

guiUpdate progress(int percent)
{
    guiUpdate update;
    update.Text = "Checking";
    update.Percent = percent;
    return update;
}

TEST(GuiUpdateQueue, ProgressBeyondSixtyFourIsDroppedButTheFinalUpdateWaitsForRoom)
{
    GuiUpdateQueue queue;
    int kept = 0;
    for(int i = 0; i < 70; ++i)
        kept += queue.push(progress(i)) ? 1 : 0;
    EXPECT_EQ(kept, 64);

    std::atomic<bool> pushed{false};
    std::thread worker([&] {
        guiUpdate final;
        final.Done = true;
        final.Phase = "ready";
        pushed = queue.push(final);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(pushed);
    // Taking the oldest entry, 0, frees the one slot the worker needs; a join before this pop
    // would hang.
    EXPECT_EQ(queue.tryPop()->Percent, 0);
    worker.join();
    EXPECT_TRUE(pushed);

    int last = -1;
    bool sawFinal = false;
    while(auto update = queue.tryPop()) {
        if(update->Done) {
            sawFinal = true;
            EXPECT_EQ(update->Phase, "ready");
        } else {
            EXPECT_GT(update->Percent, last);
            last = update->Percent;
        }
    }
    EXPECT_TRUE(sawFinal);
    // Updates 64 to 69 were dropped, so 63 is the last progress left.
    EXPECT_EQ(last, 63);
}

TEST(GuiUpdateQueue, ClosingReleasesAWaitingFinalUpdate)
{
    GuiUpdateQueue queue;
    for(int i = 0; i < 64; ++i)
        queue.push(progress(i));
    std::thread worker([&] {
        guiUpdate final;
        final.Done = true;
        EXPECT_FALSE(queue.push(final));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.close();
    worker.join();
    // Closing keeps the queued entries and does not add the refused one.
    EXPECT_EQ(queue.size(), 64u);
}

} // namespace
} // namespace launcher
