/*
 * Measures how fast the arena client takes in a running match from encoded frames, without drawing
 * anything. matchSecond() encodes one second of traffic, startFight() puts a client into a fight
 * whose stream has begun, and the benchmark feeds the payloads one by one to handleFrames(). One
 * client lives through the whole timed loop, so sequence numbers, times and shot keys go on from
 * one second to the next instead of repeating.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include <client/arena/arenaclient.h>
#include <tools/arena/twincodec.h>

namespace {

using Payloads = std::vector<arenatwin::Bytes>;

// One match second from second `second` on: 60 snapshots and their match states at 60 Hz and
// 100 track samples, interleaved as a server sends them.
Payloads matchSecond(uint64_t second)
{
    Payloads payloads;
    for(uint64_t i = 0; i < 60; ++i) {
        // Second 0 sends 1 to 60 and second 1 sends 61 to 120. Server time follows at 16 ms a
        // step, so a match second spans 960 ms.
        const uint64_t seq = second * 60 + i + 1;
        const uint64_t serverMs = 1000 + seq * 16;
        const uint32_t x = static_cast<uint32_t>(1620 * 8192 + seq * 64);
        const arenatwin::Player one{1, 7, 1, 1, x, 1618 * 8192, 7, seq};
        const arenatwin::Player two{2, 8, 1, 1, x + 8192, 1618 * 8192};
        payloads.push_back(arenatwin::frame(17, arenatwin::snapshotBody(seq, serverMs, {one, two})));
        const arenatwin::Fighter me{1, 7, 1, 1, 0, 3, 100, 1, 0, 0, 3, {{5, 1}}};
        const arenatwin::Fighter them{2, 8, 1, 1, 0, 3, 100, 1, 1, 0, 3, {}};
        payloads.push_back(arenatwin::frame(22, arenatwin::matchStateBody(seq, serverMs, {me, them}, {})));
        // 50 shots, each opened and ended within the second, so finished tracks get pruned.
        if(i < 50) {
            arenatwin::Shot shot;
            shot.key = second * 50 + i + 1;
            shot.stream = 7;
            shot.startMs = serverMs;
            shot.endMs = serverMs + 500;
            shot.timeUs = serverMs * 1000;
            payloads.push_back(arenatwin::frame(20, arenatwin::sampleBody(shot)));
            shot.event = 2;
            shot.timeUs += 8000;
            payloads.push_back(arenatwin::frame(20, arenatwin::sampleBody(shot)));
        }
    }
    return payloads;
}

// A running fight with its stream started, as the match flow leaves it.
void startFight(ArenaClient& arena)
{
    arena.inMatch = true;
    arena.localSlot = 1;
    arena.matchId = 5;
    arena.phase = 2;
    // Stream 7 of slot 1 is the one that the snapshots, match states and shots of matchSecond()
    // carry, so the reset has to come before them.
    arena.handleFrames(arenatwin::frame(16, arenatwin::streamResetBody(1, 7)));
}

void BM_ArenaMatchSecondThroughHandleFrames(benchmark::State& state)
{
    ArenaClient* arena = new ArenaClient;
    g_arena = arena;
    startFight(*arena);
    uint64_t second = 0;
    size_t frames = 0;
    for(auto _ : state) {
        state.PauseTiming();
        const Payloads payloads = matchSecond(second++);
        state.ResumeTiming();
        try {
            for(const arenatwin::Bytes& payload : payloads)
                arena->handleFrames(payload);
        } catch(const std::exception& e) {
            state.SkipWithError(("a frame was rejected at type " + std::to_string(arena->lastFrameType)).c_str());
            break;
        }
        frames += payloads.size();
    }
    // A rate turned over gives seconds per frame: 220 payloads handled in 2.2 ms show as 10
    // microseconds.
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The global is already null when the client's destructor runs. A rejected frame breaks out of
    // the loop and still gets here.
    delete std::exchange(g_arena, nullptr);
}
BENCHMARK(BM_ArenaMatchSecondThroughHandleFrames)->Unit(benchmark::kMillisecond);

} // namespace
