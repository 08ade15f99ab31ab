// Writes the seed corpora of the arena fuzz targets from the twin codec:
//   make_arena_corpus <payload dir> <streams dir>
// Payload seeds are single envelope payloads; stream seeds are records of
//   uint8 op, uint8 time step, uint16 length, length bytes
// as the streams target reads them (see tests/fuzz/fuzz_arena_streams.cpp).
#include <cstdio>
#include <fstream>
#include <string>

#include "twincodec.h"

using namespace arenatwin;

namespace {

// Binary mode keeps line-end translation from altering the bytes. The stream creates the file but
// not its directory, which must already exist.
void write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 64 lower-case hex digits, the only form the twin's map check accepts.
const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Slot 1 and stream 7 match the stream reset that opens the match seed. Fields not set here keep
// Player's defaults.
Player local(uint64_t lastInput, uint32_t x, uint32_t y)
{
    Player p;
    p.slot = 1;
    p.stream = 7;
    p.revision = 3;
    p.x = x;
    p.y = y;
    p.lastInput = lastInput;
    p.speed = 32768;
    return p;
}

// One file per seed, named after it. The last two are meant to be refused: a status frame without
// its code, and a frame of version 2.
void payloadSeeds(const std::string& dir)
{
    Fighter alive;
    // The reader wants bit 1 of effects set exactly when boostMs is above 0, and the passive kinds
    // in rising order.
    alive.effects = 2;
    alive.boostMs = 5000;
    alive.passives = {{3, 1}, {5, 2}, {6, 1}};
    Fighter dead;
    dead.slot = 2;
    dead.alive = 0;
    dead.defeated = 1;
    // A fighter that is not alive is refused unless hp, cap, percent and marker are all 0.
    dead.hp = dead.hpCap = 0;
    dead.percent = 0;
    dead.marker = 0;
    Item item;
    item.x = 51400.5;
    item.y = 51420.0;
    Shot shot;
    shot.vx = 120.0;
    Phase phase;
    const std::pair<const char*, Bytes> seeds[] = {
        {"stream_reset", frame(16, streamResetBody(1, 7))},
        {"snapshot", frame(17, snapshotBody(1, 1000, {local(0, 13193216, 13184000)}))},
        {"status", frame(18, statusBody(9))},
        {"track_open", frame(19, poseBody(1000, 1, 7, 3, 1, 2))},
        {"track_sample", frame(20, sampleBody(shot))},
        {"track_list", frame(21, listBody(1500, {{1, {60.0, 0.0}}}))},
        {"match_state", frame(22, matchStateBody(1, 1000, {alive, dead}, {item}))},
        {"queue_status", frame(40, queueBody(1, 3, "Waiting for an opponent"))},
        {"ready_offer", frame(41, offerBody(5, 1000, 21000, 0, "Brom"))},
        {"match_phase", frame(42, phaseBody(phase))},
        {"shield_block", frame(43, shieldBody(1, 0, 2, 9))},
        {"map_selection", frame(44, mapBody(1, "stormvault", kDigest))},
        {"empty_body", frame(18, {})},
        {"bad_version", frame(18, statusBody(1), 2)},
    };
    for(const auto& [name, bytes] : seeds)
        write(dir + "/" + name, bytes);
}

// A record without payload is still four bytes long: op, step and a zero length.
void record(Out& out, uint8_t op, uint8_t step, const Bytes& payload = {})
{
    out.u8(op).u8(step).u16(payload.size()).raw(payload);
}

void streamSeeds(const std::string& dir)
{
    const uint32_t x = 13193216;
    const uint32_t y = 13184000;
    Phase fight;
    Out match;
    record(match, 0, 0, frame(44, mapBody(1, "arena", kDigest)));
    record(match, 0, 1, frame(16, streamResetBody(1, 7)));
    record(match, 0, 1, frame(42, phaseBody(fight)));
    // Twelve rounds in which the acknowledged input trails the round by two: rounds 1 and 2 send
    // 0, round 3 sends 1 and round 12 sends 10. Server time rises by 33 a round, from 1033 to
    // 1396, and x by 1000.
    for(uint64_t i = 1; i <= 12; ++i) {
        record(match, 2, 40, {2});
        Player p = local(i > 2 ? i - 2 : 0, x + uint32_t(i * 1000), y);
        record(match, 0, 33, frame(17, snapshotBody(i, 1000 + i * 33, {p})));
        record(match, 1, 8);
    }
    write(dir + "/match", match.bytes());

    Shot open;
    open.vx = 100.0;
    Shot more = open;
    // Event 5 passes the twin's check only with a non-zero sequence and target 0.
    more.event = 5;
    more.sequence = 1;
    more.timeUs = 1500000;
    // Copied from the opening shot and not from the one before, so that sequence 1 is not carried
    // over.
    Shot hit = open;
    hit.event = 1;
    hit.target = 2;
    hit.timeUs = 1800000;
    Out tracks;
    record(tracks, 0, 1, frame(19, poseBody(1000, 1, 7, 3, 1, 2)));
    record(tracks, 0, 1, frame(20, sampleBody(open)));
    record(tracks, 0, 1, frame(20, sampleBody(more)));
    record(tracks, 0, 1, frame(21, listBody(1500, {{1, {50.0, 0.0}}})));
    record(tracks, 0, 1, frame(20, sampleBody(hit)));
    write(dir + "/tracks", tracks.bytes());
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 3) {
        std::fprintf(stderr, "usage: %s <payload dir> <streams dir>\n", argv[0]);
        return 2;
    }
    payloadSeeds(argv[1]);
    streamSeeds(argv[2]);
    return 0;
}
