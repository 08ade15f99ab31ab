/*
 * Feeds the animator small hand-built records and reads back the phase it shows while a
 * ManualClock moves. A Record goes through recordBytes into the bytes that makeAnimator hands to
 * unserialize, so every phase checked here has passed the real reader. The timing tests place the
 * clock first, then advance or set it and ask for the phase; nothing happens between those calls,
 * as the animator works out its phase when asked. Tests about random choices seed the shared
 * generator instead, and the last two cover the byte format itself.
 */
#include <gtest/gtest.h>

#include <client/objects/animator.h>
#include <framework/core/filestream.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/math.h>
#include <tests/support/manualclock.h>

#include <string>
#include <vector>

namespace {

// The tests fill this by position, as in {1, 0, 0, {...}}, so the order of the fields must stay as
// it is.
struct Record
{
    uint8 synchronised = 0;
    // As the tests use it, a positive number plays that many loops, 0 loops for ever and -1 runs
    // back and forth.
    int32 loopCount = 0;
    // An index into durations, or -1 for a start phase drawn at random.
    int8 startPhase = 0;
    std::vector<std::pair<uint32, uint32>> durations;
};

// The record bytes as the appearance file lays them out.
std::string recordBytes(const Record& r)
{
    std::string out;
    // Writes the low byte first: 300 in four bytes comes out as 2C 01 00 00.
    auto put = [&out](uint64 v, int bytes) {
        for(int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(r.synchronised, 1);
    put(static_cast<uint32>(r.loopCount), 4);
    put(static_cast<uint8>(r.startPhase), 1);
    for(const auto& [minimum, maximum] : r.durations) {
        put(minimum, 4);
        put(maximum, 4);
    }
    return out;
}

AnimatorPtr makeAnimator(const Record& r)
{
    AnimatorPtr animator(new Animator);
    FileStreamPtr in(new FileStream("record", recordBytes(r)));
    // The record does not hold its number of phases, so the count has to be passed beside the
    // stream and must match the durations written.
    animator->unserialize(static_cast<int>(r.durations.size()), in);
    return animator;
}

Record threePhases(int32 loopCount, uint8 synchronised = 0)
{
    return {synchronised, loopCount, 0, {{100, 100}, {100, 100}, {100, 100}}};
}

// The phase shown at each step of 100 ms after a reset at the clock's start.
std::vector<int> phasesEvery100ms(Animator& animator, ManualClock& clock, int steps)
{
    // Each phase is read before the clock moves, so entry i is the phase at i * 100 ms, beginning
    // with 0 ms.
    animator.resetAnimation();
    std::vector<int> phases;
    for(int i = 0; i < steps; ++i) {
        phases.push_back(animator.getPhase());
        clock.advance(100);
    }
    return phases;
}

TEST(Animator, CountedLoopsStopOnTheLastPhase)
{
    ManualClock clock(5000);
    AnimatorPtr animator = makeAnimator(threePhases(2));
    // Two loops of three phases fill the entries 0 to 5; from 600 ms on the animation rests on
    // phase 2 and does not go back to 0.
    EXPECT_EQ(phasesEvery100ms(*animator, clock, 9), (std::vector<int>{0, 1, 2, 0, 1, 2, 2, 2, 2}));
    EXPECT_TRUE(animator->isComplete());
    clock.advance(10000);
    EXPECT_EQ(animator->getPhase(), 2);
}

TEST(Animator, BackAndForthTurnsAtBothEnds)
{
    ManualClock clock(5000);
    AnimatorPtr animator = makeAnimator(threePhases(-1));
    // The end phases are not shown twice at a turn, so the pattern 0, 1, 2, 1 repeats every 400
    // ms.
    EXPECT_EQ(phasesEvery100ms(*animator, clock, 9), (std::vector<int>{0, 1, 2, 1, 0, 1, 2, 1, 0}));
}

TEST(Animator, EndlessLoopWrapsAndPartialStepsKeepThePhase)
{
    ManualClock clock(5000);
    AnimatorPtr animator = makeAnimator(threePhases(0));
    animator->resetAnimation();
    clock.advance(60);
    EXPECT_EQ(animator->getPhase(), 0);
    clock.advance(60); // 120 ms: the overshoot of 20 counts against phase 1
    EXPECT_EQ(animator->getPhase(), 1);
    // 120 + 79 = 199 ms, the last moment of phase 1; the next millisecond reaches 200 and phase 2.
    clock.advance(79);
    EXPECT_EQ(animator->getPhase(), 1);
    clock.advance(1);
    EXPECT_EQ(animator->getPhase(), 2);
    clock.advance(100);
    EXPECT_EQ(animator->getPhase(), 0);
}

TEST(Animator, LateSynchronisedAnimatorJumpsToTheClocksPhase)
{
    ManualClock clock(0);
    // The phases start at 0, 100 and 300 ms of a 600 ms cycle; unequal lengths show that the
    // durations are summed and not just counted.
    AnimatorPtr animator = makeAnimator({1, 0, 0, {{100, 100}, {200, 200}, {300, 300}}});
    EXPECT_FALSE(animator->isAsync());
    // 6000 + 350 on a 600 ms cycle is 350 ms in: phase 2, which started at 300.
    clock.setMillis(6350);
    EXPECT_EQ(animator->getPhase(), 2);
    // 350 + 249 = 599 ms, the end of the cycle; one more millisecond wraps to phase 0.
    clock.advance(249);
    EXPECT_EQ(animator->getPhase(), 2);
    clock.advance(1);
    EXPECT_EQ(animator->getPhase(), 0);
    // Far behind again: straight to where the clock is (7000 % 600 = 400, phase 2).
    clock.setMillis(7000);
    EXPECT_EQ(animator->getPhase(), 2);
}

TEST(Animator, PhasesOfNoTimeKeepTheCurrentPhase)
{
    ManualClock clock(1234);
    // The whole cycle lasts 0 ms, so the clock's time has no remainder to be taken by; the start
    // phase 1 has to survive both ways of asking.
    AnimatorPtr animator = makeAnimator({1, 0, 1, {{0, 0}, {0, 0}}});
    EXPECT_EQ(animator->getPhase(), 1);
    animator->calculateSynchronous();
    EXPECT_EQ(animator->getPhase(), 1);
}

TEST(Animator, TwoCallsInOneMillisecondDrawNothing)
{
    ManualClock clock(0);
    AnimatorPtr animator = makeAnimator({0, 0, 0, {{100, 300}, {100, 300}}});
    clock.setMillis(777);
    // This first call may draw durations, so it is made before the generator is seeded.
    const int first = animator->getPhase();

    // The first number after seed 42 is noted, then the seed is set again. If either getPhase call
    // below drew a number, the final draw would be the second of the series and differ from the
    // reference.
    stdext::set_random_seed(42);
    const int reference = stdext::random_int(0, 1000000);
    stdext::set_random_seed(42);
    EXPECT_EQ(animator->getPhase(), first);
    EXPECT_EQ(animator->getPhase(), first);
    EXPECT_EQ(stdext::random_int(0, 1000000), reference);
}

TEST(Animator, DurationsAreFixedOrDrawnInTheirRange)
{
    AnimatorPtr animator = makeAnimator({0, 0, 0, {{100, 100}, {100, 300}}});
    stdext::set_random_seed(7);
    // Without this flag a duration stuck at its minimum of 100 would pass the range checks.
    bool varied = false;
    for(int i = 0; i < 200; ++i) {
        EXPECT_EQ(animator->getPhaseDuration(0), 100);
        const int drawn = animator->getPhaseDuration(1);
        EXPECT_GE(drawn, 100);
        EXPECT_LE(drawn, 300);
        varied |= drawn != 100;
    }
    EXPECT_TRUE(varied);
    EXPECT_THROW(animator->getPhaseDuration(2), std::out_of_range);
}

TEST(Animator, RandomStartPhaseStaysAmongThePhases)
{
    stdext::set_random_seed(3);
    for(int i = 0; i < 50; ++i) {
        // A new animator for each round, so that the start phase is drawn afresh from the setting
        // -1.
        AnimatorPtr animator = makeAnimator({0, 0, -1, {{10, 10}, {10, 10}, {10, 10}}});
        const int start = animator->getStartPhase();
        EXPECT_GE(start, 0);
        EXPECT_LT(start, 3);
    }
}

TEST(Animator, RecordRoundTrip)
{
    // The second case has a synchronised byte of 7, which is written back as 1, and durations near
    // the top of uint32 that would turn negative if they passed through a signed int.
    const Record cases[] = {
        {0, -1, -1, {{100, 200}, {300, 300}}},
        {7, 3, 2, {{1, 2}, {3, 4}, {0xFFFFFFF0u, 0xFFFFFFF0u}}},
    };
    for(const Record& r : cases) {
        AnimatorPtr animator = makeAnimator(r);
        EXPECT_EQ(animator->isAsync(), r.synchronised == 0);
        EXPECT_EQ(animator->getLoopCount(), r.loopCount);
        EXPECT_EQ(animator->getStartPhaseSetting(), r.startPhase);

        // A read-only memory stream cannot be written: collect the record through a writer.
        std::string written;
        {
            FileStreamPtr writer(new FileStream("w", nullptr, true));
            writer->readAllToMemory();
            animator->serialize(writer);
            // Writing leaves the position at the end, so it goes back to 0 before the bytes are
            // read out.
            writer->seek(0);
            written.resize(writer->size());
            writer->read(written.data(), 1, writer->size());
        }
        Record normalised = r;
        normalised.synchronised = r.synchronised ? 1 : 0;
        EXPECT_EQ(written, recordBytes(normalised));
    }
}

TEST(Animator, ShortRecordOrAStartPastThePhasesIsRefused)
{
    AnimatorPtr animator(new Animator);
    // Three phases make 1 + 4 + 1 + 3 * 8 = 30 bytes; with 29 the last maximum is one byte short.
    std::string bytes = recordBytes(threePhases(0));
    bytes.pop_back();
    FileStreamPtr in(new FileStream("short", bytes));
    EXPECT_THROW(animator->unserialize(3, in), stdext::exception);

    Record pastTheEnd = threePhases(1);
    // Phases 0 to 2 exist, so 3 is the first start phase that must be refused.
    pastTheEnd.startPhase = 3;
    FileStreamPtr bad(new FileStream("start", recordBytes(pastTheEnd)));
    try {
        animator->unserialize(3, bad);
        ADD_FAILURE() << "a start phase of 3 among 3 phases was taken";
    } catch(const stdext::exception& e) {
        EXPECT_STREQ(e.what(), "animator start phase 3 is not one of its 3 phases");
    }
}

} // namespace
