/*
 * Records frames in memory, writes them as CSV into a temporary folder and compares the whole
 * text, then covers a trace without a path and one whose file cannot be opened.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <framework/core/frametrace.h>
#include <tests/support/tempdir.h>

namespace {

std::string readFile(const std::string& path)
{
    // Opened as text, so that line ends read as a plain newline on Windows too.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(FrameTrace, WritesHeaderAndOneRowPerRecordedFrameUpToTheRoom)
{
    test::TempDir dir;
    const std::string path = dir.file("trace.csv");
    FrameTrace trace;
    trace.prepare(path, 2);
    // The room is there before the first record, so both records fit without a reallocation.
    EXPECT_GE(trace.records().capacity(), 2u);
    trace.record({100, 0, 5, 2, 0, 3, 0, 1});
    trace.record({16766, 16666, -1, 3, 7, 2, 144, 0});
    trace.record({33432, 16666, 4, 2, 0, 3, 0, 0}); // beyond the room: dropped
    trace.write();
    EXPECT_EQ(readFile(path), "t_us,interval_us,render_us,swap_us,flush_us,mode,refresh_hz,foreground\n"
                              "100,0,5,2,0,3,0,1\n"
                              "16766,16666,-1,3,7,2,144,0\n");
}

TEST(FrameTrace, WithoutPathNothingIsRecordedAndAnUnopenableFileIsSkipped)
{
    FrameTrace off;
    off.prepare("");
    off.record({1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(off.records().empty());

    test::TempDir dir;
    FrameTrace trace;
    // Nothing creates the folder `missing`, so the record is taken but its file cannot be opened.
    trace.prepare(dir.file("missing/trace.csv"), 4);
    trace.record({1, 0, 0, 0, 0, 0, 0, 0});
    trace.write(); // the folder does not exist: nothing happens
    EXPECT_FALSE(std::ifstream(dir.file("missing/trace.csv")).good());
}
