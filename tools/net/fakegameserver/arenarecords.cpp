/*
 * Builds arena frames from the twin's body builders. matchPayloads and brokenPayload return bare
 * payloads, while frame and mapSelection wrap theirs in the arena envelope for sending as a
 * record. matchPayloads lists a whole match in sending order and can swap one entry for a frame
 * from brokenPayload.
 */
#include <tools/net/fakegameserver/arenarecords.h>

#include <iterator>

#include <client/arena/arenacontent.h>
#include <tools/arena/twincodec.h>
#include <tools/net/fakegameserver/loginrecords.h>

namespace fgs::arena {

std::string frame(uint8_t type, const std::vector<uint8_t>& body)
{
    // The envelope takes a string, so the payload is copied by iterator range, which keeps zero
    // bytes inside it.
    const arenatwin::Bytes payload = arenatwin::frame(type, body);
    return records::arenaEnvelope(std::string(payload.begin(), payload.end()));
}

std::vector<std::vector<uint8_t>> matchPayloads(int violation)
{
    const ArenaContentMap& map = kArenaContentMaps[0];
    arenatwin::Phase countdown;
    countdown.match = 9;
    countdown.phase = 1;
    countdown.now = 1000;
    countdown.countdownEnd = 4000;
    // Each phase starts as a copy of the one before, so match 9 and time 1000 carry over and only
    // the fields that change are set.
    arenatwin::Phase fight = countdown;
    fight.phase = 2;
    fight.countdownEnd = 0;
    arenatwin::Phase end = fight;
    end.phase = 3;
    end.result = 1;
    const arenatwin::Player one{1, 7, 1, 1, 1620 * 8192, 1618 * 8192};
    const arenatwin::Player two{2, 8, 1, 1, 1625 * 8192, 1618 * 8192};
    arenatwin::Fighter me{1, 7, 1, 1, 0, 3, 100, 1, 1, 0, 3, {{5, 1}}};
    arenatwin::Fighter them{2, 8, 1, 1, 0, 3, 100, 1, 0, 0, 3, {}};
    arenatwin::Shot shot;
    shot.event = 1;
    shot.target = 2;
    // The order matters: the stream reset comes before the first snapshot, and the match state
    // repeats that snapshot's sequence 1 and time 1000.
    std::vector<std::vector<uint8_t>> payloads = {
        arenatwin::frame(40, arenatwin::queueBody(1, 1, "You joined the arena queue.")),
        arenatwin::frame(41, arenatwin::offerBody(3, 1000, 11000, 0, "Brom")),
        arenatwin::frame(41, arenatwin::offerBody(3, 1000, 11000, 1, "Brom")),
        arenatwin::frame(44, arenatwin::mapBody(9, map.identifier, map.digest)),
        arenatwin::frame(42, arenatwin::phaseBody(countdown)),
        arenatwin::frame(16, arenatwin::streamResetBody(1, 7)),
        arenatwin::frame(17, arenatwin::snapshotBody(1, 1000, {one, two})),
        arenatwin::frame(22, arenatwin::matchStateBody(1, 1000, {me, them}, {})),
        arenatwin::frame(42, arenatwin::phaseBody(fight)),
        arenatwin::frame(17, arenatwin::snapshotBody(2, 1050, {one, two})),
        arenatwin::frame(20, arenatwin::sampleBody(shot)),
        arenatwin::frame(43, arenatwin::shieldBody(9, 0, 2, 1)),
        arenatwin::frame(42, arenatwin::phaseBody(end)),
    };
    // Index 9 is snapshot 2, the first one after the fight phase. Only snapshot 1 has gone out by
    // then, so sequence 7 belongs to no snapshot sent.
    if(violation > 0)
        payloads[9] = brokenPayload(violation, 9, 7);
    return payloads;
}

std::vector<uint8_t> brokenPayload(int violation, uint64_t matchId, uint64_t otherSeq)
{
    // The same fighters as in matchPayloads, so the match state below differs from the good one
    // only in its sequence.
    const arenatwin::Fighter me{1, 7, 1, 1, 0, 3, 100, 1, 1, 0, 3, {{5, 1}}};
    const arenatwin::Fighter them{2, 8, 1, 1, 0, 3, 100, 1, 0, 0, 3, {}};
    // One rule each: a reset for the other slot, a state of another snapshot than the last, a
    // shield block of another match, a frame type no one knows.
    const std::vector<uint8_t> broken[] = {
        arenatwin::frame(16, arenatwin::streamResetBody(2, 7)),
        arenatwin::frame(22, arenatwin::matchStateBody(otherSeq, 1000, {me, them}, {})),
        arenatwin::frame(43, arenatwin::shieldBody(matchId - 1, 0, 2, 1)),
        arenatwin::frame(45, {}),
    };
    // Violations count from 1 and wrap after 4: 5 gives (5 - 1) % 4 = 0, the stream reset again.
    return broken[static_cast<size_t>(violation - 1) % std::size(broken)];
}

std::string mapSelection(uint64_t matchId, size_t mapIndex, bool spoilDigest)
{
    const ArenaContentMap& map = kArenaContentMaps[mapIndex];
    std::string digest = map.digest;
    // Swapping '0' for '1' and anything else for '0' changes the first character whatever it was
    // and keeps the length. The edit is made on a copy, so the shared map content stays intact.
    if(spoilDigest)
        digest[0] = digest[0] == '0' ? '1' : '0';
    return frame(44, arenatwin::mapBody(matchId, map.identifier, digest));
}

} // namespace fgs::arena
