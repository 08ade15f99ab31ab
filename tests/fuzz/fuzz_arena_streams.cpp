// Decoded server frames with fuzzed local times into the snapshot buffer, the predictor and
// the track store, as frame handling feeds them. The input is a list of records
//   uint8 op, uint8 time step, uint16 length, length bytes
// op bit 7 scales the step by 256; op & 3: 0 a payload, 1 a drawn frame, 2 an input, 3 a Fire.
// Only the protocol error may leave the stores; the predicted pose must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <variant>

#include <client/arena/arenapredictor.h>
#include <client/arena/arenasnapshotbuffer.h>
#include <client/arena/arenatrackstore.h>

namespace {

// One client's stores and the clock they share. Frames go in through apply() and are read back by
// draw(), with inputs recorded in between; all of it lives for one fuzz input.
struct Arena
{
    ArenaSnapshotBuffer snapshots;
    ArenaPredictor predictor;
    ArenaTrackStore tracks;
    uint64_t now = 1;
    uint64_t sequence = 0;
    uint32_t localSlot = 1;

    void apply(const ArenaNet::ServerFrame& frame)
    {
        if(auto* reset = std::get_if<ArenaNet::StreamReset>(&frame)) {
            localSlot = reset->slot;
            snapshots.reset(reset->slot, reset->streamId);
            predictor.reset();
        } else if(auto* snapshot = std::get_if<ArenaNet::Snapshot>(&frame)) {
            // A snapshot the buffer turns down must not reach the predictor or the tracks.
            if(!snapshots.push(*snapshot, now))
                return;
            // Clears what was built on the earlier stream. This has to come before the step below,
            // or the reset would discard the state just handed over.
            if(snapshots.takeFirstAccepted()) {
                predictor.reset();
                tracks.reset();
            }
            const ArenaLatestState latest = snapshots.latestFor(localSlot);
            // The snapshot may have no entry for the local slot, and then there is nothing to
            // correct the prediction with.
            if(latest.valid)
                predictor.step(latest.state, snapshot->serverTimeMs, now);
        } else if(auto* state = std::get_if<ArenaNet::MatchState>(&frame)) {
            std::vector<std::pair<double, double>> pickups;
            uint32_t mask = 0;
            for(const ArenaNet::Pickup& p : state->pickups)
                if(p.kind == 4) {
                    // The bit is set before the point is added, so bit i belongs to pickups[i].
                    // Kinds 4, 1, 4 with only the last available give two points and mask 2.
                    mask |= uint32_t(p.available) << pickups.size();
                    pickups.emplace_back(p.x, p.y);
                }
            // Stays 0 when the local player has no boost; otherwise it is an end on the server's
            // clock, such as 10000 + 3000 = 13000.
            uint64_t boostEnd = 0;
            for(const ArenaNet::MatchPlayer& p : state->players)
                if(p.slot == localSlot && (p.effects & 2))
                    boostEnd = state->serverTimeMs + p.speedBoostMs;
            predictor.setMatchInputs(boostEnd, std::move(pickups), mask);
        } else if(auto* phase = std::get_if<ArenaNet::MatchPhase>(&frame)) {
            predictor.setFightActive(phase->phase == 2);
        } else if(std::holds_alternative<ArenaNet::MapRef>(frame)) {
            // The frame's own content is not used: both stores get the same default grid, so they
            // agree on the walls.
            snapshots.setGrid(arenaDefaultWallGrid());
            predictor.setGrid(arenaDefaultWallGrid());
            predictor.reset();
        } else if(auto* open = std::get_if<ArenaNet::TrackOpen>(&frame)) {
            tracks.onOpen(*open);
        } else if(auto* sample = std::get_if<ArenaNet::TrackSample>(&frame)) {
            tracks.onSample(*sample);
        } else if(auto* list = std::get_if<ArenaNet::TrackList>(&frame)) {
            tracks.onList(*list);
        }
    }

    void draw(uint8_t fraction)
    {
        // Adds less than one unit to the clock without moving it: 128 draws at now + 0.5.
        const double at = double(now) + fraction / 256.0;
        for(const ArenaActorSample& s : snapshots.sample(at))
            if(!std::isfinite(s.x) || !std::isfinite(s.y))
                __builtin_trap();
        const ArenaPredictedPose pose = predictor.advanceTo(at);
        if(!std::isfinite(pose.x) || !std::isfinite(pose.y))
            __builtin_trap();
        // The valid flag is not checked, so the lookup also runs for slots without a state. Its
        // result is dropped.
        for(uint32_t slot = 1; slot <= 2; ++slot) {
            const ArenaLatestState latest = snapshots.latestFor(slot);
            tracks.poseAt(slot, latest.state.streamId, latest.state.revision, snapshots.renderTick());
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Arena arena;
    size_t at = 0;
    // The clamp on length keeps at from passing size, so this unsigned subtraction cannot wrap.
    // One to three leftover bytes are ignored.
    while(size - at >= 4) {
        const uint8_t op = data[at];
        const uint64_t step = uint64_t(data[at + 1]) << ((op & 0x80) ? 8 : 0);
        // A record claiming 500 bytes with 20 left is used with 20, so a cut-off input still does
        // work.
        const size_t length = std::min<size_t>(data[at + 2] | (size_t(data[at + 3]) << 8), size - at - 4);
        const uint8_t* body = data + at + 4;
        at += 4 + length;
        arena.now += step;
        switch(op & 3) {
        // Caught per record, so a refused payload leaves the later records to run on the same
        // stores.
        case 0: try { arena.apply(ArenaNet::decodeServerFrame(ArenaNet::decodePayload(body, length)));
            } catch(const ArenaNet::ProtocolError&) {}
            break;
        case 1: arena.draw(length > 0 ? body[0] : 0); break;
        case 2:
        case 3:
            // Sequence numbers start at 1 and rise by one over both kinds of record; an empty body
            // counts as a 0 byte.
            arena.predictor.recordInput(++arena.sequence, arena.now, (op & 3) == 2, length > 0 ? body[0] : 0);
            break;
        }
    }
    return 0;
}
