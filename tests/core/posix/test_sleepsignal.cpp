// A sleep that a POSIX signal interrupts goes on to its end: Windows sleeps have no such break.
#include <framework/stdext/time.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/time.h>

namespace {
volatile std::sig_atomic_t s_alarms = 0;
void onAlarm(int)
{
    s_alarms = s_alarms + 1;
}
} // namespace

TEST(StdextTime, SleepsResumeAfterASignal)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = onAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the sleep is interrupted
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);

    for(const bool micro : {false, true}) {
        s_alarms = 0;
        itimerval timer{};
        timer.it_value.tv_usec = 5000;
        ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
        const stdext::ticks_t before = stdext::micros();
        if(micro)
            stdext::microsleep(30000);
        else
            stdext::millisleep(30);
        EXPECT_GE(stdext::micros() - before, 30000) << (micro ? "microsleep" : "millisleep");
        EXPECT_EQ(s_alarms, 1);
    }
    sigaction(SIGALRM, &previous, nullptr);
}
