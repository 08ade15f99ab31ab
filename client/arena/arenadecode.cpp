// Frame extraction and the decoders of every server frame type.
#include <client/arena/arenareader.h>

#include <algorithm>

namespace ArenaNet {

namespace {

bool isSlot(uint32_t slot)
{
    return slot == 1 || slot == 2;
}

// Both ranges rely on the FrameType values in them being contiguous. A server type added outside
// them is rejected by decodePayload until it is listed here, and it needs a case in
// decodeServerFrame as well.
bool isServerType(uint8_t type)
{
    return (type >= typeByte(FrameType::StreamReset) && type <= typeByte(FrameType::MatchState)) ||
           (type >= typeByte(FrameType::QueueStatus) && type <= typeByte(FrameType::MapSelection));
}

/// Reads a body of the expected type and checks that nothing is left after the record.
template<typename Record, typename ReadFields>
Record decodeBody(const Message& message, FrameType type, ReadFields readFields)
{
    // The type is checked before any field is read, so a decoder can't interpret the body of
    // another frame type.
    expectType(message.type, typeByte(type));
    Reader reader(message.body);
    Record record = readFields(reader);
    reader.end();
    return record;
}

// Fields are read in wire order and judged afterwards, so the reads can't be reordered without
// changing the format.
SnapshotPlayer readSnapshotPlayer(Reader& r)
{
    SnapshotPlayer p;
    p.slot = r.readU32();
    p.streamId = r.readU64();
    p.revision = r.readU64();
    p.alive = r.readBool() ? 1 : 0;
    p.x = r.readU32();
    p.y = r.readU32();
    p.z = r.readU8();
    p.lastInput = r.readU64();
    p.speed = r.readU32();
    p.frozen = r.readBool();
    require(isSlot(p.slot) && p.streamId != 0 && p.revision != 0);
    require(p.x <= kMaxWorldUnit && p.y <= kMaxWorldUnit && p.z <= 15 && p.speed <= kMaxSpeed);
    return p;
}

void readPassives(Reader& r, MatchPlayer& p)
{
    const uint8_t count = r.readU8();
    // A dead player must have no passives, which is why alive has to be read before this call.
    require(count <= kMaxPassives && (p.alive || count == 0));
    uint8_t previous = 0;
    for(uint8_t i = 0; i < count; ++i) {
        Passive passive;
        passive.kind = r.readU8();
        passive.value = r.readU32();
        require(passive.kind == 3 || passive.kind == 5 || passive.kind == 6);
        // Kinds must rise strictly, so duplicates and other orders are rejected: 3 then 6 passes,
        // 6 then 3 or 3 twice doesn't. With three kinds permitted, a list holds at most three
        // entries.
        require(passive.kind > previous && passive.value != 0);
        previous = passive.kind;
        p.passives.push_back(passive);
    }
}

// Besides ranges this enforces agreement between fields: a living player has hp from 1 to hpCap,
// percent 100 and marker 1, and a dead one has zeros in all of these. The passives are read last
// because they depend on alive.
MatchPlayer readMatchPlayer(Reader& r)
{
    MatchPlayer p;
    p.slot = r.readU32();
    p.streamId = r.readU64();
    p.revision = r.readU64();
    p.alive = r.readBool();
    p.defeated = r.readBool();
    p.hp = r.readU32();
    p.percent = r.readU16();
    p.marker = r.readU8();
    p.effects = r.readU8();
    p.speedBoostMs = r.readU32();
    p.hpCap = r.readU32();
    require(isSlot(p.slot) && p.streamId != 0 && p.revision != 0);
    if(p.alive)
        require(!p.defeated && p.hp != 0 && p.percent == 100 && p.marker == 1 && p.hpCap >= p.hp);
    else
        require(p.hp == 0 && p.percent == 0 && p.marker == 0 && p.effects == 0 && p.hpCap == 0);
    require(p.effects <= 3 && p.speedBoostMs <= 20000);
    // The bit of value 2 is set exactly when boost time remains: effects 3 with 5000 ms passes,
    // effects 1 with 5000 doesn't. As a dead player's effects are 0, its boost time must be 0 too.
    require(((p.effects & 2) != 0) == (p.speedBoostMs != 0));
    readPassives(r, p);
    return p;
}

Pickup readPickup(Reader& r)
{
    Pickup p;
    p.id = r.readU32();
    p.kind = r.readU8();
    p.x = r.readFloat64();
    p.y = r.readFloat64();
    p.available = r.readBool();
    p.respawnMs = r.readU32();
    require(p.id >= 1 && p.id <= kMaxPickups && p.kind >= 1 && p.kind <= 7);
    require(p.available ? p.respawnMs == 0 : p.respawnMs <= 300000);
    return p;
}

/// A uint64 b that lies from a to a + span, without wrapping.
bool within(uint64_t a, uint64_t b, uint64_t span)
{
    // The comparison comes first because b - a wraps when b is smaller; a + span is avoided since
    // it could wrap near the top of the range.
    return b >= a && b - a <= span;
}

bool isNameByteOfMap(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigestByte(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9');
}

} // namespace

// Takes one complete frame off the front of the buffer. False means more bytes are needed and
// leaves buffer and message untouched; a wrong version or excessive length is an error instead.
// Bytes of a following frame stay, so the call can be repeated.
bool extractFrame(Bytes& buffer, Message& message)
{
    if(buffer.size() < kFrameHeaderLength)
        return false;
    // Low byte first, and the header isn't counted: bytes 44 and 1 mean a body of 44 + 256 = 300.
    const size_t length = buffer[0] | (static_cast<size_t>(buffer[1]) << 8);
    // Tested before waiting for the body, so a bad header fails at once and not after the
    // announced bytes have been gathered.
    require(length <= kMaxBodyLength && buffer[2] == kFrameVersion);
    if(buffer.size() < length + kFrameHeaderLength)
        return false;
    message.type = buffer[3];
    message.body.assign(buffer.begin() + kFrameHeaderLength, buffer.begin() + kFrameHeaderLength + length);
    buffer.erase(buffer.begin(), buffer.begin() + kFrameHeaderLength + length);
    return true;
}

// A payload must be exactly one frame of a server type; an incomplete frame, trailing bytes or
// another type are rejected.
Message decodePayload(const uint8_t* data, size_t size)
{
    require(size <= kMaxPayloadLength);
    Bytes buffer(data, data + size);
    Message message;
    require(extractFrame(buffer, message) && buffer.empty() && isServerType(message.type));
    return message;
}

Message decodePayload(const Bytes& payload)
{
    return decodePayload(payload.data(), payload.size());
}

StreamReset decodeStreamReset(const Message& message)
{
    return decodeBody<StreamReset>(message, FrameType::StreamReset, [](Reader& r) {
        StreamReset s;
        s.slot = r.readU32();
        s.streamId = r.readU64();
        require(isSlot(s.slot) && s.streamId != 0);
        return s;
    });
}

Snapshot decodeSnapshot(const Message& message)
{
    return decodeBody<Snapshot>(message, FrameType::Snapshot, [](Reader& r) {
        Snapshot s;
        s.seq = r.readU64();
        s.serverTimeMs = r.readU64();
        const uint8_t count = r.readU8();
        require(count <= kMaxPlayers);
        for(uint8_t i = 0; i < count; ++i) {
            SnapshotPlayer p = readSnapshotPlayer(r);
            // Comparing with the first entry is enough only while a list holds at most two
            // players; a kMaxPlayers above 2 would need a wider test.
            require(i == 0 || s.players[0].slot != p.slot);
            s.players.push_back(p);
        }
        return s;
    });
}

StatusCode decodeStatusCode(const Message& message)
{
    return decodeBody<StatusCode>(message, FrameType::StatusCode, [](Reader& r) { return StatusCode{r.readU16()}; });
}

TrackOpen decodeTrackOpen(const Message& message)
{
    return decodeBody<TrackOpen>(message, FrameType::TrackOpen, [](Reader& r) {
        TrackOpen t;
        t.key = r.readU64();
        t.slot = r.readU32();
        t.streamId = r.readU64();
        t.revision = r.readU64();
        t.kind = r.readU8();
        t.count = r.readU8();
        require(isSlot(t.slot) && t.streamId != 0 && t.revision != 0 && t.kind <= 3 && t.count <= 8);
        return t;
    });
}

TrackSample decodeSample(const Message& message)
{
    return decodeBody<TrackSample>(message, FrameType::TrackSample, [](Reader& r) {
        TrackSample s;
        s.key = r.readU64();
        s.streamId = r.readU64();
        s.revision = r.readU64();
        s.startMs = r.readU64();
        s.endMs = r.readU64();
        s.slot = r.readU32();
        s.x = r.readFloat64();
        s.y = r.readFloat64();
        s.vx = r.readFloat64();
        s.vy = r.readFloat64();
        s.extraA = r.readFloat64();
        s.extraB = r.readFloat64();
        s.kind = r.readU8();
        s.event = r.readU8();
        s.target = r.readU32();
        s.timeUs = r.readU64();
        s.pointX = r.readFloat64();
        s.pointY = r.readFloat64();
        s.extraC = r.readU32();
        s.sequence = r.readU32();
        // The interval may be empty but not reversed, and spans at most ten seconds: 5000 to 15000
        // passes, 5000 to 15001 doesn't.
        require(s.key != 0 && s.streamId != 0 && s.revision != 0 && within(s.startMs, s.endMs, 10000));
        require(isSlot(s.slot) && s.kind <= 8 && s.kind != 4 && s.event <= 5 && s.target <= 2);
        // Event 5 carries a sequence number and no target, event 0 no sequence number; events 1 to
        // 4 may have either.
        if(s.event == 5)
            require(s.sequence != 0 && s.target == 0);
        if(s.event == 0)
            require(s.sequence == 0);
        return s;
    });
}

TrackList decodeTrackList(const Message& message)
{
    return decodeBody<TrackList>(message, FrameType::TrackList, [](Reader& r) {
        TrackList list;
        list.timeMs = r.readU64();
        const uint16_t count = r.readU16();
        require(count <= kMaxListPoints);
        for(uint16_t i = 0; i < count; ++i) {
            TrackPoint point;
            point.key = r.readU64();
            point.x = r.readFloat64();
            point.y = r.readFloat64();
            list.points.push_back(point);
        }
        return list;
    });
}

MatchState decodeMatchState(const Message& message)
{
    return decodeBody<MatchState>(message, FrameType::MatchState, [](Reader& r) {
        MatchState state;
        state.snapshotSeq = r.readU64();
        state.serverTimeMs = r.readU64();
        const uint8_t playerCount = r.readU8();
        require(playerCount <= kMaxPlayers);
        for(uint8_t i = 0; i < playerCount; ++i) {
            MatchPlayer p = readMatchPlayer(r);
            require(i == 0 || state.players[0].slot != p.slot);
            state.players.push_back(std::move(p));
        }
        const uint8_t pickupCount = r.readU8();
        require(pickupCount <= kMaxPickups);
        // One bit per id: ids 1 and 3 give 2 + 8 = 10, and a second 3 finds its bit set and is
        // rejected. kMaxPickups must stay below 32 for the shift to be valid.
        uint32_t seenIds = 0;
        for(uint8_t i = 0; i < pickupCount; ++i) {
            Pickup p = readPickup(r);
            require((seenIds & (1u << p.id)) == 0);
            seenIds |= 1u << p.id;
            state.pickups.push_back(p);
        }
        return state;
    });
}

QueueStatus decodeQueueStatus(const Message& message)
{
    return decodeBody<QueueStatus>(message, FrameType::QueueStatus, [](Reader& r) {
        QueueStatus q;
        q.queued = r.readBool();
        q.position = r.readU16();
        q.text = r.readString(kMaxQueueTextLength, true);
        // Position 0 and not being queued go together, so a queued client has a position from 1 to
        // 64.
        require(q.position <= 64 && (q.position != 0) == q.queued);
        return q;
    });
}

Offer decodeOffer(const Message& message)
{
    return decodeBody<Offer>(message, FrameType::ReadyOffer, [](Reader& r) {
        Offer o;
        o.offerId = r.readU64();
        o.serverNowMs = r.readU64();
        o.serverDeadlineMs = r.readU64();
        o.confirmed = r.readBool();
        o.opponentName = r.readString(kMaxNameLength, false);
        // Both times are from the server's clock, so their difference is the time left to answer,
        // at most a minute.
        require(o.offerId != 0 && within(o.serverNowMs, o.serverDeadlineMs, 60000));
        return o;
    });
}

MatchPhase decodeMatchPhase(const Message& message)
{
    return decodeBody<MatchPhase>(message, FrameType::MatchPhase, [](Reader& r) {
        MatchPhase m;
        m.matchId = r.readU64();
        m.serverNowMs = r.readU64();
        m.countdownEndMs = r.readU64();
        m.phase = r.readU8();
        m.result = r.readU8();
        m.slot = r.readU8();
        m.creatureA = r.readU32();
        m.creatureB = r.readU32();
        m.name1 = r.readString(kMaxNameLength, false);
        m.name2 = r.readString(kMaxNameLength, false);
        require(m.matchId != 0 && isSlot(m.slot) && m.creatureA != 0 && m.creatureB != 0 && m.creatureA != m.creatureB);
        // Each phase fixes which fields carry a value: 1 needs an end time within ten seconds and
        // no result, 2 has neither, 3 has a result from 1 to 4. With now 50000, an end of 53000
        // passes in phase 1 and fails in 2.
        switch(m.phase) {
        case 1: require(m.result == 0 && within(m.serverNowMs, m.countdownEndMs, 10000)); break;
        case 2: require(m.result == 0 && m.countdownEndMs == 0); break;
        case 3: require(m.result >= 1 && m.result <= 4 && m.countdownEndMs == 0); break;
        default: throw ProtocolError();
        }
        return m;
    });
}

ShieldBlock decodeShieldBlock(const Message& message)
{
    return decodeBody<ShieldBlock>(message, FrameType::ShieldBlock, [](Reader& r) {
        ShieldBlock s;
        s.matchId = r.readU64();
        // Read to move past its eight bytes; no value is refused.
        s.reserved = r.readU64();
        s.slot = r.readU8();
        s.eventId = r.readU64();
        require(s.matchId != 0 && isSlot(s.slot) && s.eventId != 0);
        return s;
    });
}

// Judges form alone, not whether the map is known or the digest fits it. The test for empty is
// needed because all_of is true for an empty string.
void MapRef::validate() const
{
    require(matchId != 0);
    require(!mapId.empty() && mapId.size() <= kMaxNameLength &&
            std::all_of(mapId.begin(), mapId.end(), isNameByteOfMap));
    require(digest.size() == kDigestLength && std::all_of(digest.begin(), digest.end(), isDigestByte));
}

MapRef decodeMapRef(const Message& message)
{
    return decodeBody<MapRef>(message, FrameType::MapSelection, [](Reader& r) {
        MapRef ref;
        ref.matchId = r.readU64();
        ref.mapId = r.readString(kMaxNameLength, false);
        ref.digest = r.readString(kDigestLength, false);
        ref.validate();
        return ref;
    });
}

// Picks the decoder by type and returns its record as the ServerFrame. The cases must match the
// types isServerType accepts; anything else throws.
ServerFrame decodeServerFrame(const Message& message)
{
    switch(static_cast<FrameType>(message.type)) {
    case FrameType::StreamReset: return decodeStreamReset(message);
    case FrameType::Snapshot: return decodeSnapshot(message);
    case FrameType::StatusCode: return decodeStatusCode(message);
    case FrameType::TrackOpen: return decodeTrackOpen(message);
    case FrameType::TrackSample: return decodeSample(message);
    case FrameType::TrackList: return decodeTrackList(message);
    case FrameType::MatchState: return decodeMatchState(message);
    case FrameType::QueueStatus: return decodeQueueStatus(message);
    case FrameType::ReadyOffer: return decodeOffer(message);
    case FrameType::MatchPhase: return decodeMatchPhase(message);
    case FrameType::ShieldBlock: return decodeShieldBlock(message);
    case FrameType::MapSelection: return decodeMapRef(message);
    default: throw ProtocolError();
    }
}

} // namespace ArenaNet
