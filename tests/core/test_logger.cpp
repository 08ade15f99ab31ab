/*
 * Runs Logger through its outputs: standard output, a log file, the history that fireOldMessages
 * replays, and a watcher called from the dispatcher's poll. A typical test captures standard
 * output, logs, and compares the text with the history, which historyOf collects by putting a
 * watcher of its own in place. A new message reaches a watcher only when pumpDispatcher runs, so a
 * test pumps before it counts deliveries. The burst tests set the clock by hand and clear it
 * again, since it is not tied to one logger. The fatal test starts this program anew, because a
 * fatal message ends the process it is logged in.
 */
#include <framework/core/asyncdispatcher.h>
#include <framework/core/logger.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/runprogram.h>
#include <tests/support/scopedenv.h>
#include <tests/support/tempdir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One message as a watcher got it: the line has its level prefix but no newline.
struct Received
{
    Fw::LogLevel level;
    std::string line;
    stdext::ticks_t when;
};

// Records what a watcher receives.
struct Watcher
{
    std::vector<Received> received;
    // The callback holds a pointer to this watcher, so the watcher must stay in place for as long
    // as the logger may call it.
    Logger::OnLogCallback callback()
    {
        return [this](Fw::LogLevel level, const std::string& line, stdext::ticks_t when) {
            received.push_back({level, line, when});
        };
    }
};

// fireOldMessages calls the watcher on the spot, so the list is complete without a pump. This
// replaces whatever watcher the logger had and leaves none behind, as the callback points at a
// local that ends with this function.
std::vector<Received> historyOf(Logger& logger)
{
    Watcher watcher;
    logger.setOnLog(watcher.callback());
    logger.fireOldMessages();
    logger.setOnLog(nullptr);
    return watcher.received;
}

// A file that cannot be opened gives an empty string, the same as an empty file. The default mode
// is text, so line endings come back as a plain newline.
std::string readFile(const std::filesystem::path& path, std::ios::openmode mode = std::ios::in)
{
    std::ifstream in(path, mode);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes on disk, line endings as written.
std::string readBinaryFile(const std::filesystem::path& path)
{
    return readFile(path, std::ios::in | std::ios::binary);
}

using test::TempDir;

// Set only while the child process runs; without it the child test skips itself.
const char* const kFatalChildVariable = "ZX_TEST_FATAL_CHILD";

} // namespace

TEST(Logger, WritesEachLevelWithItsPrefix)
{
    struct Case
    {
        // An int, so that the table can hold numbers outside the enum, such as 7 and -1.
        int level;
        std::string output;
        Fw::LogLevel kept;
    };
    const Case cases[] = {
        {Fw::LogDebug, "", Fw::LogDebug},
        {Fw::LogInfo, "text\n", Fw::LogInfo},
        {Fw::LogWarning, "WARNING: text\n", Fw::LogWarning},
        {Fw::LogError, "ERROR: text\n", Fw::LogError},
        // Scripts can pass any number; unknown levels are info.
        {7, "text\n", Fw::LogInfo},
        {-1, "text\n", Fw::LogInfo},
    };
    for(const Case& c : cases) {
        // A fresh logger for each case keeps the history to that case's one message.
        Logger logger;
        const stdext::ticks_t before = stdext::time();
        testing::internal::CaptureStdout();
        logger.log(static_cast<Fw::LogLevel>(c.level), "text");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.level;
        const std::vector<Received> history = historyOf(logger);
        // A debug message is dropped altogether: neither written nor kept.
        if(c.output.empty()) {
            EXPECT_TRUE(history.empty()) << c.level;
            continue;
        }
        ASSERT_EQ(history.size(), 1u) << c.level;
        EXPECT_EQ(history[0].level, c.kept);
        EXPECT_EQ(history[0].line + "\n", c.output);
        // The time is taken during the call, so it lies between the two readings around it.
        EXPECT_GE(history[0].when, before);
        EXPECT_LE(history[0].when, stdext::time());
    }
}

TEST(Logger, HistoryKeepsTheLast1000Messages)
{
    Logger logger;
    testing::internal::CaptureStdout();
    // One message more than the history holds, so m1, the oldest, has to go. The texts must
    // differ: equal ones would be summed as a burst.
    for(int i = 1; i <= 1001; ++i)
        logger.info("m" + std::to_string(i));
    testing::internal::GetCapturedStdout();

    const std::vector<Received> history = historyOf(logger);
    ASSERT_EQ(history.size(), 1000u);
    EXPECT_EQ(history.front().line, "m2");
    EXPECT_EQ(history.back().line, "m1001");
}

TEST(Logger, WatcherIsCalledAtTheNextPollWithTheCallbackOfThatMoment)
{
    // What happens to the watcher between the log call and the poll.
    enum Change { Keep, Replace, Remove, SetAfterLogging };
    struct Case
    {
        Change change;
        size_t first;
        size_t second;
    };
    // The numbers are the deliveries each watcher should get. With Replace, the message logged
    // under the first goes to the second, because the callback is looked up when the event runs;
    // with Remove that lookup finds none.
    const Case cases[] = {
        {Keep, 1, 0},
        {Replace, 0, 1},
        {Remove, 0, 0},
        // A message logged without a watcher is not delivered to a later one.
        {SetAfterLogging, 0, 0},
    };
    // Runs off events that earlier tests may have left in the queue.
    pumpDispatcher();
    for(const Case& c : cases) {
        Logger logger;
        Watcher first;
        Watcher second;
        if(c.change != SetAfterLogging)
            logger.setOnLog(first.callback());
        testing::internal::CaptureStdout();
        logger.warning("watched");
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(first.received.empty()); // never inside log itself

        if(c.change == Replace)
            logger.setOnLog(second.callback());
        else if(c.change == Remove)
            logger.setOnLog(nullptr);
        else if(c.change == SetAfterLogging)
            logger.setOnLog(first.callback());
        pumpDispatcher();

        EXPECT_EQ(first.received.size(), c.first) << c.change;
        EXPECT_EQ(second.received.size(), c.second) << c.change;
        for(const Watcher* watcher : {&first, &second}) {
            for(const Received& r : watcher->received) {
                EXPECT_EQ(r.level, Fw::LogWarning);
                EXPECT_EQ(r.line, "WARNING: watched");
            }
        }
    }
}

TEST(Logger, FireOldMessagesReplaysTheHistoryAsItWas)
{
    Logger logger;
    testing::internal::CaptureStdout();
    logger.info("a");
    logger.error("b");

    // A watcher that logs during the replay: the new lines are kept but not replayed now.
    std::vector<std::string> lines;
    logger.setOnLog([&](Fw::LogLevel, const std::string& line, stdext::ticks_t) {
        lines.push_back(line);
        logger.info("echo " + line);
    });
    logger.fireOldMessages();
    // Both echoes were logged during the replay, yet it covered only the two messages that stood
    // in the history when it began.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "ERROR: b"}));

    // A watcher that removes itself stops the replay quietly.
    int calls = 0;
    // The callback clears the very function being run, so the logger must cope with its watcher
    // vanishing during the call and not go on to the other three messages.
    logger.setOnLog([&](Fw::LogLevel, const std::string&, stdext::ticks_t) {
        ++calls;
        logger.setOnLog(nullptr);
    });
    EXPECT_NO_THROW(logger.fireOldMessages());
    EXPECT_EQ(calls, 1);
    testing::internal::GetCapturedStdout();

    // a, b and one echo of each; the second watcher logged nothing.
    EXPECT_EQ(historyOf(logger).size(), 4u);
    pumpDispatcher(); // the echoes' posted events
}

TEST(Logger, LogWithCallerAppendsTheFunctionName)
{
    struct Case
    {
        std::string signature;
        std::string name;
    };
    // The name is the word right before the parameter list. In the third case more brackets follow
    // in the template note, and these must not be taken for the parameter list.
    const Case cases[] = {
        {"void UIWidget::setStyle(const std::string&)", "UIWidget::setStyle"},
        {"virtual bool ShaderProgram::link()", "ShaderProgram::link"},
        {"static void Foo::bar(int) [with T = std::basic_string<char> (*)(int)]", "Foo::bar"},
        {"plainName", "plainName"},
        {"", ""},
    };
    for(const Case& c : cases)
        EXPECT_EQ(Logger::callerName(c.signature), c.name) << c.signature;

    Logger logger;
    testing::internal::CaptureStdout();
    logger.logWithCaller(Fw::LogError, "bad style", "void UIWidget::setStyle(const std::string&)");
    logger.logWithCaller(Fw::LogWarning, "no caller", "");
    // From here on the traceback is put between the text and the caller; the two lines above were
    // logged without it.
    logger.setScriptTracebackHook([] { return std::string("\nstack traceback:\n\t[lua]: x"); });
    logger.logWithCaller(Fw::LogError, "from a script", "void UIWidget::setStyle(const std::string&)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: bad style\nat:\n\t[C++]: UIWidget::setStyle\n"
              "WARNING: no caller\n"
              "ERROR: from a script\nstack traceback:\n\t[lua]: x\nat:\n\t[C++]: UIWidget::setStyle\n");
}

TEST(Logger, LogFileIsAppendedAndASecondOneFails)
{
    TempDir dir;
    const auto first = dir.path() / "first.log";
    const auto second = dir.path() / "second.log";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // logger opens the file.
    std::ofstream(first) << "earlier run\n";

    Logger logger;
    testing::internal::CaptureStdout();
    logger.info("before");
    logger.setLogFile(first.string());
    logger.warning("one");
    logger.setLogFile(second.string());
    logger.info("two");
    const std::string out = testing::internal::GetCapturedStdout();

    // The info line logged ahead of setLogFile is not written to the file later. After the failed
    // second call the error and the last line reach standard output alone, so the first file ends
    // with the warning.
    EXPECT_EQ(readFile(first), "earlier run\nWARNING: one\n");
    // An empty second file is tolerated; what counts is that no text got into it.
    EXPECT_FALSE(std::filesystem::exists(second) && !readFile(second).empty());
    EXPECT_EQ(out, "before\nWARNING: one\nERROR: Unable to save log to '" + second.string() + "'\ntwo\n");
}

TEST(Logger, ABurstOfOneMessageIsWrittenAFewTimesThenSummed)
{
    // With the clock set by hand, a slow run cannot open a gap between the repeats.
    stdext::setManualMicros(1000000);
    Logger logger;
    testing::internal::CaptureStdout();
    for(int i = 0; i < 1000; ++i)
        logger.error("could not get creature");
    logger.info("other");
    // Every distinct message is kept, also between repeats.
    for(int i = 0; i < 5; ++i)
        logger.info(i % 2 ? "a" : "b");
    // A full burst of "b"; after a quiet moment one more starts a burst of its own.
    for(int i = 1; i < Logger::kBurstWritten; ++i)
        logger.info("b");
    // One millisecond past the gap, turned into microseconds.
    stdext::setManualMicros(1000000 + (Logger::kBurstGapMillis + 1) * 1000);
    logger.info("b");
    const std::string out = testing::internal::GetCapturedStdout();
    stdext::clearManualMicros();

    std::string expected;
    for(int i = 0; i < Logger::kBurstWritten; ++i)
        expected += "ERROR: could not get creature\n";
    // The sum is written when a different message breaks the run, and it carries the level prefix
    // of the repeats. The alternating b and a never repeat back to back, so all five stand.
    expected +=
        "ERROR: ... " + std::to_string(1000 - Logger::kBurstWritten) + " more like this\nother\nb\na\nb\na\nb\n";
    // The last b of the alternation is the first of this run, so one less than kBurstWritten fills
    // it up and nothing is left to sum.
    for(int i = 1; i < Logger::kBurstWritten; ++i)
        expected += "b\n";
    expected += "b\n";
    EXPECT_EQ(out, expected);
    // With N for kBurstWritten: N errors, the sum, the line that broke the run, five alternating
    // lines, N - 1 further b and the b after the gap, so N + 1 + 1 + 5 + (N - 1) + 1 = 2N + 7.
    // Repeats that were not written are not kept either.
    EXPECT_EQ(historyOf(logger).size(), static_cast<size_t>(2 * Logger::kBurstWritten + 7));
}

TEST(Logger, AnEndedBurstIsSummedAtOnceAndItsLineStartsAfresh)
{
    stdext::setManualMicros(1000000);
    Logger logger;
    testing::internal::CaptureStdout();
    for(int i = 0; i < Logger::kBurstWritten + 3; ++i)
        logger.error("again");
    // The first call writes the sum of the three held back; the second finds nothing to sum and
    // writes nothing. The next equal line counts as the first of a new burst although no time has
    // passed.
    logger.endBurst();
    logger.endBurst();
    logger.error("again");
    const std::string out = testing::internal::GetCapturedStdout();
    stdext::clearManualMicros();

    std::string expected;
    for(int i = 0; i < Logger::kBurstWritten; ++i)
        expected += "ERROR: again\n";
    expected += "ERROR: ... 3 more like this\nERROR: again\n";
    EXPECT_EQ(out, expected);
}

TEST(Logger, RepeatsCloserThanTheGapStayOneBurstHoweverLongItLasts)
{
    stdext::setManualMicros(1000000);
    Logger logger;
    testing::internal::CaptureStdout();
    for(int i = 0; i < Logger::kBurstWritten; ++i)
        logger.error("again");
    // Five more, 600 ms apart: 3 s after the burst's first line, but never a second after its
    // last one.
    for(int i = 1; i <= 5; ++i) {
        // The gap is counted from the previous repeat, not from the first. The step has to stay
        // below kBurstGapMillis, and the 3 s in all above it, for the test to tell the two apart.
        stdext::setManualMicros(1000000 + i * 600000);
        logger.error("again");
    }
    logger.endBurst();
    const std::string out = testing::internal::GetCapturedStdout();
    stdext::clearManualMicros();

    std::string expected;
    for(int i = 0; i < Logger::kBurstWritten; ++i)
        expected += "ERROR: again\n";
    expected += "ERROR: ... 5 more like this\n";
    EXPECT_EQ(out, expected);
}

TEST(Logger, ALongLineIsCutInEveryOutputWithANoteOfItsLength)
{
    TempDir dir;
    const auto file = dir.path() / "long.log";
    Logger logger;
    Watcher watcher;
    logger.setOnLog(watcher.callback());
    testing::internal::CaptureStdout();
    logger.setLogFile(file.string());
    // The prefix counts: the line is cut, not the text.
    logger.error(std::string(65536, 'x'));
    pumpDispatcher();
    const std::string out = testing::internal::GetCapturedStdout();
    logger.setOnLog(nullptr);

    // The prefix takes 7 bytes, so kMaxLineSize - 7 of the x remain, and the length told is 7 +
    // 65536 = 65543. The note comes on top of the limit.
    const std::string cut = "ERROR: " + std::string(Logger::kMaxLineSize - 7, 'x') + "... (cut, 65543 bytes in all)";
    EXPECT_EQ(out, cut + "\n");
    EXPECT_EQ(readFile(file), cut + "\n");
    ASSERT_EQ(watcher.received.size(), 1u);
    EXPECT_EQ(watcher.received[0].line, cut);
    const std::vector<Received> history = historyOf(logger);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].line, cut);
}

TEST(Logger, TheCutFallsOnTheLimitOrBeforeTheCharacterItWouldSplit)
{
    const size_t limit = Logger::kMaxLineSize;
    // One character that takes two bytes in UTF-8.
    const std::string twoBytes = "\xc3\xa9";
    // Each text below that gets cut is exactly one byte over the limit.
    const std::string note = "... (cut, " + std::to_string(limit + 1) + " bytes in all)";
    struct Case
    {
        std::string text;
        std::string line;
    };
    // info adds no prefix, so the text's size is the line's. In the third case the limit falls
    // between the two bytes, leaving limit - 1; in the fourth the character ends right on the
    // limit and stays.
    const Case cases[] = {
        {std::string(limit, 'a'), std::string(limit, 'a')},
        {std::string(limit + 1, 'a'), std::string(limit, 'a') + note},
        // A character the limit falls inside goes with the rest.
        {std::string(limit - 1, 'a') + twoBytes, std::string(limit - 1, 'a') + note},
        {std::string(limit - 2, 'a') + twoBytes + "b", std::string(limit - 2, 'a') + twoBytes + note},
    };
    for(const Case& c : cases) {
        Logger logger;
        testing::internal::CaptureStdout();
        logger.info(c.text);
        testing::internal::GetCapturedStdout();
        const std::vector<Received> history = historyOf(logger);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].line, c.line) << c.text.size();
    }
}

TEST(Logger, TheLogFileIsRotatedOnceAtItsLimit)
{
    TempDir dir;
    // The system's line ending as its text files hold it, and a limit that the earlier run's
    // line and four lines fill exactly on every system.
    const auto probe = dir.path() / "probe.txt";
    std::ofstream(probe) << "\n";
    const std::string ending = readBinaryFile(probe);
    const auto line = [&](int i) { return "line " + std::to_string(i) + ending; };
    const auto file = dir.path() / "log.txt";
    std::ofstream(file) << "earlier run\n";
    Logger logger;
    logger.setLogFileLimit(std::filesystem::file_size(file) + 4 * line(0).size());
    testing::internal::CaptureStdout();
    logger.setLogFile(file.string());
    for(int i = 0; i < 10; ++i)
        logger.info("line " + std::to_string(i));
    testing::internal::GetCapturedStdout();

    // The earlier run's file counts: it moves aside first, then the file of lines 4 to 8.
    EXPECT_EQ(readBinaryFile(dir.path() / "log.txt.1"), line(4) + line(5) + line(6) + line(7) + line(8));
    EXPECT_EQ(readBinaryFile(file), line(9));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "log.txt.2"));
}

TEST(Logger, UnopenableLogFileLeavesStandardOutputAndHistory)
{
    TempDir dir;
    const auto plain = dir.path() / "plain";
    std::ofstream(plain) << "x";
    const std::string bad = (plain / "log.txt").string(); // under a regular file

    Logger logger;
    testing::internal::CaptureStdout();
    logger.setLogFile(bad);
    logger.info("still here");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Unable to save log to '" + bad + "'\nstill here\n");
    EXPECT_EQ(historyOf(logger).size(), 2u);

    // A later file that opens is written to.
    const auto good = dir.path() / "good.log";
    testing::internal::CaptureStdout();
    // A failed first attempt does not use up the one log file a logger takes. Only lines logged
    // from here on go into it, not the two already in the history.
    logger.setLogFile(good.string());
    logger.info("in file");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readFile(good), "in file\n");
}

// The child below ends with the fatal message; it runs in its own process, started again from
// this test program in a folder of the test's.
TEST(Logger, FatalMessageEndsTheProcessWithTheFatalStatus)
{
    TempDir dir;
    // The lambda ends the variable's life with the child's run, so it is gone from this process
    // before the checks.
    const test::ProgramResult result = [&] {
        const test::ScopedEnv child(kFatalChildVariable, "1");
        return test::runProgram(test::selfPath(), {"--gtest_filter=LoggerChild.EndsWithAFatalMessage"},
                                dir.path().string());
    }();

    // The child ends with 3 if fatal returned, 4 if it hung and 5 if its output could not be
    // redirected, so the code tells these failures apart.
    EXPECT_EQ(result.exitCode, test::kFatalExitCode) << result.output;
    // The hook writes its BOX line straight to standard output, so the log file lacks it. The line
    // logged after fatal is in neither, as fatal does not return.
    EXPECT_EQ(dir.read("out.txt"), "FATAL ERROR: boom\nBOX:boom\nlogged while the box is shown\n");
    EXPECT_EQ(readFile(dir.path() / "fatal.log"), "FATAL ERROR: boom\nlogged while the box is shown\n");
}

// Run by the test above in a process of its own.
TEST(LoggerChild, EndsWithAFatalMessage)
{
    if(!std::getenv(kFatalChildVariable))
        GTEST_SKIP() << "started only as a fatal message test's child process";
    // A child that fails to end must not hang the suite.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(4);
    }).detach();
    std::fflush(nullptr);
    // Binary mode keeps the line endings as written. This path and the log file's are relative, so
    // both land in the folder where the parent started the child.
    if(!std::freopen("out.txt", "wb", stdout))
        std::_Exit(5);
    // A worker that never finishes must not keep the process from ending.
    g_asyncDispatcher.init();
    // The temporary promise lives until the whole expression ends, so nothing fulfils or breaks it
    // and wait blocks for good.
    g_asyncDispatcher.schedule([] { std::promise<void>().get_future().wait(); });
    // Static, so that the hook can use the logger without capturing it.
    static Logger logger;
    logger.setLogFile("fatal.log");
    logger.setFatalErrorHook([](const std::string& text) {
        std::cout << "BOX:" << text << std::endl;
        // The hook runs inside fatal, so this also checks that logging from there does not lock
        // up.
        logger.info("logged while the box is shown");
    });
    logger.fatal("boom");
    logger.info("never");
    std::_Exit(3);
}

TEST(LoggerThreaded, LinesFromTwoThreadsNeverInterleaveAndWatchersRunOnTheMainThread)
{
    TempDir dir;
    const auto file = dir.path() / "threads.log";
    constexpr int kLines = 300;
    Logger logger;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Plain variables are enough, since the callbacks are expected inside pumpDispatcher, which
    // this thread calls.
    int delivered = 0;
    bool onMainThread = true;
    logger.setOnLog([&](Fw::LogLevel, const std::string&, stdext::ticks_t) {
        ++delivered;
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    });

    testing::internal::CaptureStdout();
    logger.setLogFile(file.string());
    // Every text differs by its letter or its number, so no two lines are summed as a burst.
    auto writer = [&](char tag) {
        return [&, tag] {
            for(int i = 0; i < kLines; ++i)
                logger.info(std::string(40, tag) + std::to_string(i));
        };
    };
    std::thread a(writer('a'));
    std::thread b(writer('b'));
    // Poll while the writers run, as the frame loop would.
    for(int i = 0; i < 100; ++i)
        pumpDispatcher();
    a.join();
    b.join();
    // Takes the events posted after the loop's last poll; with both writers joined no more can
    // come from them.
    pumpDispatcher();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(delivered, 2 * kLines);
    EXPECT_TRUE(onMainThread);
    std::istringstream lines(readFile(file));
    int count = 0;
    for(std::string line; std::getline(lines, line); ++count) {
        // The size is checked first so that line[0] exists. Then come forty equal letters and the
        // number: a position other than 40 means that the other thread's text got in or that part
        // of the line is lost.
        ASSERT_GE(line.size(), 41u);
        ASSERT_EQ(line.find_first_not_of(line[0]), 40u) << line;
    }
    EXPECT_EQ(count, 2 * kLines);
}
