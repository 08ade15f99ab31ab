#pragma once

// The other side of the arena protocol for tests and the fake game server: builds server
// frames, judges them by its own reading of the rules and reads the client's frames. It shares
// no code with the client.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arenatwin {

using Bytes = std::vector<uint8_t>;

/// Little-endian byte writer.
class Out
{
public:
    Out& u8(uint64_t v) { return le(v, 1); }
    Out& u16(uint64_t v) { return le(v, 2); }
    Out& u32(uint64_t v) { return le(v, 4); }
    Out& u64(uint64_t v) { return le(v, 8); }
    Out& f64(double v);
    Out& str(const std::string& text);
    Out& raw(const Bytes& bytes);
    Out& fill(size_t count, uint8_t byte);
    const Bytes& bytes() const { return m_bytes; }

private:
    Out& le(uint64_t v, int n);
    Bytes m_bytes;
};

/// A frame: uint16 length, version, type, body. The length may be forced to lie.
Bytes frame(uint8_t type, const Bytes& body, uint8_t version = 1);
Bytes frameWithLength(uint8_t type, const Bytes& body, uint16_t length, uint8_t version = 1);
/// A whole outgoing game message: opcode 58, version 1, uint16 length, payload.
Bytes envelope(const Bytes& payload);

struct Player
{
    uint32_t slot = 1;
    uint64_t stream = 1;
    uint64_t revision = 1;
    uint8_t alive = 1;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t z = 7;
    uint64_t lastInput = 0;
    uint32_t speed = 0;
    uint8_t frozen = 0;
};

struct Fighter
{
    uint32_t slot = 1;
    uint64_t stream = 1;
    uint64_t revision = 1;
    uint8_t alive = 1;
    uint8_t defeated = 0;
    uint32_t hp = 3;
    uint16_t percent = 100;
    uint8_t marker = 1;
    uint8_t effects = 0;
    uint32_t boostMs = 0;
    uint32_t hpCap = 3;
    std::vector<std::pair<uint8_t, uint32_t>> passives;
};

struct Item
{
    uint32_t id = 1;
    uint8_t kind = 4;
    double x = 0;
    double y = 0;
    uint8_t available = 1;
    uint32_t respawnMs = 0;
};

struct Shot
{
    uint64_t key = 1;
    uint64_t stream = 1;
    uint64_t revision = 1;
    uint64_t startMs = 1000;
    uint64_t endMs = 2000;
    uint32_t slot = 1;
    double x = 0, y = 0, vx = 0, vy = 0, a = 0, b = 0;
    uint8_t kind = 0;
    uint8_t event = 0;
    uint32_t target = 0;
    uint64_t timeUs = 1000000;
    double px = 0, py = 0;
    uint32_t c = 0;
    uint32_t sequence = 0;
};

struct Phase
{
    uint64_t match = 1;
    uint64_t now = 1000;
    uint64_t countdownEnd = 0;
    uint8_t phase = 2;
    uint8_t result = 0;
    uint8_t slot = 1;
    uint32_t creatureA = 100;
    uint32_t creatureB = 200;
    std::string name1 = "Aria";
    std::string name2 = "Brom";
};

// Server frame bodies, fields in wire order.
Bytes streamResetBody(uint32_t slot, uint64_t stream);
Bytes snapshotBody(uint64_t seq, uint64_t serverTimeMs, const std::vector<Player>& players);
Bytes statusBody(uint16_t code);
Bytes poseBody(uint64_t key, uint32_t slot, uint64_t stream, uint64_t revision, uint8_t facing, uint8_t phase);
Bytes sampleBody(const Shot& shot);
Bytes listBody(uint64_t timeMs, const std::vector<std::pair<uint64_t, std::pair<double, double>>>& points);
Bytes matchStateBody(uint64_t seq, uint64_t serverTimeMs, const std::vector<Fighter>& fighters,
                     const std::vector<Item>& items);
Bytes queueBody(uint8_t queued, uint16_t position, const std::string& text);
Bytes offerBody(uint64_t offer, uint64_t now, uint64_t deadline, uint8_t confirmed, const std::string& opponent);
Bytes phaseBody(const Phase& phase);
Bytes shieldBody(uint64_t match, uint64_t reserved, uint8_t slot, uint64_t eventId);
Bytes mapBody(uint64_t match, const std::string& mapId, const std::string& digest);

/// Whether a payload of at most 8192 bytes holds exactly one frame of version 1 (any type).
bool holdsOneFrame(const Bytes& payload);
/// Whether a received envelope payload holds exactly one server frame that keeps every rule.
bool serverPayloadValid(const Bytes& payload);

struct ClientFrame
{
    uint8_t type = 0;
    uint64_t revision = 0;
    uint64_t sequence = 0;
    uint8_t directions = 0;
    uint64_t serverTimeMs = 0; // Move only; 0 when absent
    uint8_t facing = 0;
    double x = 0, y = 0;
    uint64_t offerId = 0;
    uint8_t accept = 0;
    uint64_t matchId = 0;
};

/// One client frame from an envelope payload, or nothing when it breaks a rule.
std::optional<ClientFrame> readClientPayload(const Bytes& payload);

} // namespace arenatwin
