#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <framework/net/declarations.h>

/// The arena's wire types: frames carried inside game opcode 58, their decoded records and the
/// codec that builds and checks them.
namespace ArenaNet {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxBodyLength = 2048;
constexpr size_t kMaxPayloadLength = 8192;
constexpr size_t kFrameHeaderLength = 4;
constexpr size_t kMinEnvelopePayload = 4;
constexpr size_t kMaxEnvelopePayload = 2052;
constexpr uint8_t kFrameVersion = 1;
constexpr uint8_t kEnvelopeOpcode = 58;
constexpr uint8_t kEnvelopeVersion = 1;
constexpr double kMaxCoordinate = 3000000.0;
constexpr uint32_t kMaxWorldUnit = 536862719; // 65535 * 8192 - 1
constexpr uint32_t kMaxSpeed = 256000;
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxQueueTextLength = 160;
constexpr size_t kDigestLength = 64;
constexpr size_t kMaxPlayers = 2;
constexpr size_t kMaxPickups = 16;
constexpr size_t kMaxPassives = 8;
constexpr size_t kMaxListPoints = 32;

enum class FrameType : uint8_t {
    Move = 2,
    Facing = 3,
    Fire = 5,
    StreamReset = 16,
    Snapshot = 17,
    StatusCode = 18,
    TrackOpen = 19,
    TrackSample = 20,
    TrackList = 21,
    MatchState = 22,
    Hello = 32,
    ReadyResponse = 33,
    Leave = 34,
    QueueStatus = 40,
    ReadyOffer = 41,
    MatchPhase = 42,
    ShieldBlock = 43,
    MapSelection = 44,
};

constexpr uint8_t typeByte(FrameType type)
{
    return static_cast<uint8_t>(type);
}

/// The one exception of the arena protocol; its text never varies.
class ProtocolError : public std::runtime_error
{
public:
    ProtocolError() : std::runtime_error("Invalid development protocol frame") {}
};

/// The game data cannot carry the arena.
class NetworkError : public std::runtime_error
{
public:
    NetworkError() : std::runtime_error("ZAZ Arena client failure") {}
};

/// One frame in memory.
struct Message
{
    uint8_t type = 0;
    Bytes body;
};

struct StreamReset
{
    uint32_t slot = 0;
    uint64_t streamId = 0;
};

struct SnapshotPlayer
{
    uint32_t slot = 0;
    uint64_t streamId = 0;
    uint64_t revision = 0;
    uint8_t alive = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t z = 0;
    uint64_t lastInput = 0;
    uint32_t speed = 0;
    bool frozen = false;
};

struct Snapshot
{
    uint64_t seq = 0;
    uint64_t serverTimeMs = 0;
    std::vector<SnapshotPlayer> players;
};

struct StatusCode
{
    uint16_t code = 0;
};

struct TrackOpen
{
    uint64_t key = 0;
    uint32_t slot = 0;
    uint64_t streamId = 0;
    uint64_t revision = 0;
    uint8_t kind = 0;
    uint8_t count = 0;
};

struct TrackSample
{
    uint64_t key = 0;
    uint64_t streamId = 0;
    uint64_t revision = 0;
    uint64_t startMs = 0;
    uint64_t endMs = 0;
    uint32_t slot = 0;
    double x = 0, y = 0, vx = 0, vy = 0, extraA = 0, extraB = 0;
    uint8_t kind = 0;
    uint8_t event = 0;
    uint32_t target = 0;
    uint64_t timeUs = 0;
    double pointX = 0, pointY = 0;
    uint32_t extraC = 0;
    uint32_t sequence = 0;
};

struct TrackPoint
{
    uint64_t key = 0;
    double x = 0, y = 0;
};

struct TrackList
{
    uint64_t timeMs = 0;
    std::vector<TrackPoint> points;
};

struct Passive
{
    uint8_t kind = 0;
    uint32_t value = 0;
};

struct MatchPlayer
{
    uint32_t slot = 0;
    uint64_t streamId = 0;
    uint64_t revision = 0;
    bool alive = false;
    bool defeated = false;
    uint32_t hp = 0;
    uint16_t percent = 0;
    uint8_t marker = 0;
    uint8_t effects = 0;
    uint32_t speedBoostMs = 0;
    uint32_t hpCap = 0;
    std::vector<Passive> passives;
};

struct Pickup
{
    uint32_t id = 0;
    uint8_t kind = 0;
    double x = 0, y = 0;
    bool available = false;
    uint32_t respawnMs = 0;
};

struct MatchState
{
    uint64_t snapshotSeq = 0;
    uint64_t serverTimeMs = 0;
    std::vector<MatchPlayer> players;
    std::vector<Pickup> pickups;
};

struct QueueStatus
{
    bool queued = false;
    uint16_t position = 0;
    std::string text;
};

struct Offer
{
    uint64_t offerId = 0;
    uint64_t serverNowMs = 0;
    uint64_t serverDeadlineMs = 0;
    bool confirmed = false;
    std::string opponentName;
};

struct MatchPhase
{
    uint64_t matchId = 0;
    uint64_t serverNowMs = 0;
    uint64_t countdownEndMs = 0;
    uint8_t phase = 0;
    uint8_t result = 0;
    uint8_t slot = 0;
    uint32_t creatureA = 0;
    uint32_t creatureB = 0;
    std::string name1;
    std::string name2;
};

struct ShieldBlock
{
    uint64_t matchId = 0;
    uint64_t reserved = 0;
    uint8_t slot = 0;
    uint64_t eventId = 0;
};

struct MapRef
{
    uint64_t matchId = 0;
    std::string mapId;
    std::string digest;

    /// Throws ProtocolError unless the id and digest follow the map selection rules.
    void validate() const;
};

/// Any decoded server frame.
using ServerFrame = std::variant<StreamReset, Snapshot, StatusCode, TrackOpen, TrackSample, TrackList, MatchState,
                                 QueueStatus, Offer, MatchPhase, ShieldBlock, MapRef>;

// Reading: every function throws ProtocolError on a violation and lets no partial record out.
void expectType(uint8_t actual, uint8_t expected);
void expectEnd(const Bytes& body, size_t position);
/// Takes one whole frame off the front of the buffer; false while the frame is incomplete.
bool extractFrame(Bytes& buffer, Message& message);
/// One envelope payload: exactly one frame of a server type, nothing after it.
Message decodePayload(const uint8_t* data, size_t size);
Message decodePayload(const Bytes& payload);

StreamReset decodeStreamReset(const Message& message);
Snapshot decodeSnapshot(const Message& message);
StatusCode decodeStatusCode(const Message& message);
TrackOpen decodeTrackOpen(const Message& message);
TrackSample decodeSample(const Message& message);
TrackList decodeTrackList(const Message& message);
MatchState decodeMatchState(const Message& message);
QueueStatus decodeQueueStatus(const Message& message);
Offer decodeOffer(const Message& message);
MatchPhase decodeMatchPhase(const Message& message);
ShieldBlock decodeShieldBlock(const Message& message);
MapRef decodeMapRef(const Message& message);
/// The decoder of the message's type.
ServerFrame decodeServerFrame(const Message& message);

// Writing.
Bytes encodeFrame(const Message& message);
Message makeMoveMessage(uint64_t revision, uint64_t sequence, uint8_t directions, uint64_t serverTimeMs);
Message makeFacingMessage(uint64_t revision, uint64_t sequence, uint8_t direction);
Message makeFireMessage(uint64_t revision, uint64_t sequence, double x, double y);
Message makeHelloMessage();
Message makeReadyResponseMessage(uint64_t offerId, bool accept);
Message makeLeaveMessage(uint64_t matchId);
/// The outgoing game message of one envelope (58, 1, length, payload); null for a payload
/// outside 4..2052 bytes, which is dropped.
OutputMessagePtr buildEnvelope(const Bytes& payload);

} // namespace ArenaNet
