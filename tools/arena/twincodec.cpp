/*
 * Writes and reads the arena's messages, with integers stored low byte first. Out appends fields,
 * the Body functions chain it into message bodies, and frame puts a four-byte header in front.
 * Reading goes the other way: header checks the frame, then an In cursor walks the body, taking
 * fields in the order in which they were written. A fault only clears the cursor's good flag, so
 * the verdict comes at the end, from done: each check held and no byte is left over. A change to a
 * field's order or width must be made on both sides.
 */
#include "twincodec.h"

#include <cmath>
#include <cstring>
#include <set>

namespace arenatwin {

// Appends the n lowest bytes of v: le(0x1234, 2) gives 0x34, 0x12. Higher bits are dropped without
// an error.
Out& Out::le(uint64_t v, int n)
{
    for(int i = 0; i < n; ++i)
        m_bytes.push_back(uint8_t((v >> (8 * i)) & 0xFF));
    return *this;
}

Out& Out::f64(double v)
{
    // The double travels as its 64-bit pattern; memcpy reads that pattern without breaking the
    // aliasing rules.
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    return u64(bits);
}

Out& Out::str(const std::string& text)
{
    // The prefix counts bytes, not characters, and no terminator follows.
    u16(text.size());
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
}

Out& Out::raw(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

Out& Out::fill(size_t count, uint8_t byte)
{
    m_bytes.insert(m_bytes.end(), count, byte);
    return *this;
}

// Writes the length as given, even if it differs from the body's size, so a caller can build a
// frame whose header is untrue. frame passes the real size.
Bytes frameWithLength(uint8_t type, const Bytes& body, uint16_t length, uint8_t version)
{
    return Out().u16(length).u8(version).u8(type).raw(body).bytes();
}

Bytes frame(uint8_t type, const Bytes& body, uint8_t version)
{
    return frameWithLength(type, body, uint16_t(body.size()), version);
}

// An outer layer of two fixed bytes and a 16-bit length. The readers below expect the payload
// without it.
Bytes envelope(const Bytes& payload)
{
    return Out().u8(58).u8(1).u16(payload.size()).raw(payload).bytes();
}

Bytes streamResetBody(uint32_t slot, uint64_t stream)
{
    return Out().u32(slot).u64(stream).bytes();
}

// A player takes 43 bytes after the 17 of sequence, time and count, so a snapshot of one player is
// 60 bytes long.
Bytes snapshotBody(uint64_t seq, uint64_t serverTimeMs, const std::vector<Player>& players)
{
    Out o;
    o.u64(seq).u64(serverTimeMs).u8(players.size());
    for(const Player& p : players)
        o.u32(p.slot)
            .u64(p.stream)
            .u64(p.revision)
            .u8(p.alive)
            .u32(p.x)
            .u32(p.y)
            .u8(p.z)
            .u64(p.lastInput)
            .u32(p.speed)
            .u8(p.frozen);
    return o.bytes();
}

Bytes statusBody(uint16_t code)
{
    return Out().u16(code).bytes();
}

Bytes poseBody(uint64_t key, uint32_t slot, uint64_t stream, uint64_t revision, uint8_t facing, uint8_t phase)
{
    return Out().u64(key).u32(slot).u64(stream).u64(revision).u8(facing).u8(phase).bytes();
}

// Fixed length: 130 bytes, whatever the event. Fields an event does not use are still written.
Bytes sampleBody(const Shot& s)
{
    return Out()
        .u64(s.key)
        .u64(s.stream)
        .u64(s.revision)
        .u64(s.startMs)
        .u64(s.endMs)
        .u32(s.slot)
        .f64(s.x)
        .f64(s.y)
        .f64(s.vx)
        .f64(s.vy)
        .f64(s.a)
        .f64(s.b)
        .u8(s.kind)
        .u8(s.event)
        .u32(s.target)
        .u64(s.timeUs)
        .f64(s.px)
        .f64(s.py)
        .u32(s.c)
        .u32(s.sequence)
        .bytes();
}

Bytes listBody(uint64_t timeMs, const std::vector<std::pair<uint64_t, std::pair<double, double>>>& points)
{
    Out o;
    o.u64(timeMs).u16(points.size());
    for(const auto& [key, xy] : points)
        o.u64(key).f64(xy.first).f64(xy.second);
    return o.bytes();
}

// Each list follows its own one-byte count, with a fighter's passives nested inside the fighter,
// so a wrong count shifts everything read after it.
Bytes matchStateBody(uint64_t seq, uint64_t serverTimeMs, const std::vector<Fighter>& fighters,
                     const std::vector<Item>& items)
{
    Out o;
    o.u64(seq).u64(serverTimeMs).u8(fighters.size());
    for(const Fighter& f : fighters) {
        o.u32(f.slot).u64(f.stream).u64(f.revision).u8(f.alive).u8(f.defeated).u32(f.hp).u16(f.percent).u8(f.marker);
        o.u8(f.effects).u32(f.boostMs).u32(f.hpCap).u8(f.passives.size());
        for(const auto& [kind, value] : f.passives)
            o.u8(kind).u32(value);
    }
    o.u8(items.size());
    for(const Item& i : items)
        o.u32(i.id).u8(i.kind).f64(i.x).f64(i.y).u8(i.available).u32(i.respawnMs);
    return o.bytes();
}

Bytes queueBody(uint8_t queued, uint16_t position, const std::string& text)
{
    return Out().u8(queued).u16(position).str(text).bytes();
}

Bytes offerBody(uint64_t offer, uint64_t now, uint64_t deadline, uint8_t confirmed, const std::string& opponent)
{
    return Out().u64(offer).u64(now).u64(deadline).u8(confirmed).str(opponent).bytes();
}

Bytes phaseBody(const Phase& p)
{
    return Out()
        .u64(p.match)
        .u64(p.now)
        .u64(p.countdownEnd)
        .u8(p.phase)
        .u8(p.result)
        .u8(p.slot)
        .u32(p.creatureA)
        .u32(p.creatureB)
        .str(p.name1)
        .str(p.name2)
        .bytes();
}

Bytes shieldBody(uint64_t match, uint64_t reserved, uint8_t slot, uint64_t eventId)
{
    return Out().u64(match).u64(reserved).u8(slot).u64(eventId).bytes();
}

Bytes mapBody(uint64_t match, const std::string& mapId, const std::string& digest)
{
    return Out().u64(match).str(mapId).str(digest).bytes();
}

namespace {

/// A cursor that records the first fault instead of throwing.
struct In
{
    // A reference, so the payload must outlive the cursor.
    const Bytes& b;
    // The next byte to read. It starts no later than stop and never passes it, which keeps stop -
    // at from wrapping around.
    size_t at;
    size_t stop;
    // Never set back to true: after one fault each later read gives 0, and callers can go on
    // without testing every field.
    bool good = true;

    uint64_t take(int n)
    {
        if(!good || stop - at < size_t(n)) {
            good = false;
            return 0;
        }
        uint64_t v = 0;
        // From the last byte down, since the highest byte is stored last: 0x34, 0x12 becomes 0x12,
        // then 0x1234.
        for(int i = n - 1; i >= 0; --i)
            v = (v << 8) | b[at + i];
        at += n;
        return v;
    }
    uint64_t u8() { return take(1); }
    uint64_t u16() { return take(2); }
    uint64_t u32() { return take(4); }
    uint64_t u64() { return take(8); }
    bool flag()
    {
        const uint64_t v = u8();
        // Values from 2 to 255 are a fault, not another way to say true.
        check(v < 2);
        return v == 1;
    }
    double f64()
    {
        const uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        // Infinities fall outside the range and are refused too.
        check(!std::isnan(v) && v >= -3000000.0 && v <= 3000000.0);
        return v;
    }
    std::string text(size_t most, bool mayBeEmpty)
    {
        const uint64_t n = u16();
        check(n <= most && (mayBeEmpty || n >= 1) && stop - at >= n);
        // Has to come before the string is built, because a refused length may reach past the end
        // of the payload.
        if(!good)
            return {};
        std::string s(b.begin() + at, b.begin() + at + n);
        // Refuses control characters. As unsigned char, bytes from 128 up pass; as signed values
        // they would be negative and fail.
        for(unsigned char c : s)
            check(c > 0x1F && c != 0x7F);
        at += n;
        return s;
    }
    void check(bool rule)
    {
        if(!rule)
            good = false;
    }
    // Bytes left over after the last field are a fault as well.
    bool done() const { return good && at == stop; }
};

bool oneOrTwo(uint64_t slot)
{
    return slot == 1 || slot == 2;
}

void snapshot(In& in)
{
    in.u64();
    in.u64();
    const uint64_t n = in.u8();
    in.check(n <= 2);
    std::set<uint64_t> slots;
    // Stops at the first fault instead of reading zeros for the remaining players.
    for(uint64_t i = 0; i < n && in.good; ++i) {
        const uint64_t slot = in.u32();
        // insert reports false for a slot already seen, so two players cannot share one.
        in.check(oneOrTwo(slot) && slots.insert(slot).second);
        in.check(in.u64() != 0);
        in.check(in.u64() != 0);
        in.flag();
        in.check(in.u32() <= 536862719);
        in.check(in.u32() <= 536862719);
        in.check(in.u8() <= 15);
        in.u64();
        in.check(in.u32() <= 256000);
        in.flag();
    }
}

// The caller's set is shared by all fighters of one message, which is how a repeated slot is
// noticed.
void fighter(In& in, std::set<uint64_t>& slots)
{
    const uint64_t slot = in.u32();
    in.check(oneOrTwo(slot) && slots.insert(slot).second);
    in.check(in.u64() != 0);
    in.check(in.u64() != 0);
    const bool alive = in.flag();
    const bool defeated = in.flag();
    const uint64_t hp = in.u32();
    const uint64_t percent = in.u16();
    const uint64_t marker = in.u8();
    const uint64_t effects = in.u8();
    const uint64_t boost = in.u32();
    const uint64_t cap = in.u32();
    const uint64_t passives = in.u8();
    // The two states exclude each other: a living fighter has hp within its cap, a dead one has
    // nothing left. Boost is not tested for the dead, but effects of 0 force it to 0 through the
    // rule below.
    if(alive) {
        in.check(!defeated && hp > 0 && percent == 100 && marker == 1 && cap >= hp);
    } else {
        in.check(hp == 0 && percent == 0 && marker == 0 && effects == 0 && cap == 0 && passives == 0);
    }
    // Bit 1 of effects and the boost time must agree: effects 2 or 3 need a boost of 1 to 20000,
    // effects 0 or 1 need 0.
    in.check(effects < 4 && boost <= 20000 && ((effects >> 1) & 1) == (boost > 0 ? 1u : 0u));
    in.check(passives <= 8);
    // Below every kind, so the first one passes. Kinds must then rise strictly, which rules out
    // repeats and leaves at most three passives, although the count may say 8.
    int last = -1;
    for(uint64_t i = 0; i < passives && in.good; ++i) {
        const int kind = int(in.u8());
        in.check((kind == 3 || kind == 5 || kind == 6) && kind > last);
        in.check(in.u32() > 0);
        last = kind;
    }
}

void matchState(In& in)
{
    in.u64();
    in.u64();
    const uint64_t n = in.u8();
    in.check(n <= 2);
    std::set<uint64_t> slots;
    for(uint64_t i = 0; i < n && in.good; ++i)
        fighter(in, slots);
    const uint64_t items = in.u8();
    in.check(items <= 16);
    std::set<uint64_t> ids;
    for(uint64_t i = 0; i < items && in.good; ++i) {
        const uint64_t id = in.u32();
        // Ids are unique within the message, in any order.
        in.check(id >= 1 && id <= 16 && ids.insert(id).second);
        const uint64_t kind = in.u8();
        in.check(kind >= 1 && kind <= 7);
        in.f64();
        in.f64();
        const bool available = in.flag();
        const uint64_t respawn = in.u32();
        // An item that is there has no respawn time; one that is gone may have any up to 300000, 0
        // included.
        in.check(available ? respawn == 0 : respawn <= 300000);
    }
}

void sample(In& in)
{
    in.check(in.u64() != 0);
    in.check(in.u64() != 0);
    in.check(in.u64() != 0);
    const uint64_t start = in.u64();
    const uint64_t end = in.u64();
    // The order of the two tests matters: with end before start the unsigned difference would wrap
    // to a huge number.
    in.check(end >= start && end - start <= 10000);
    in.check(oneOrTwo(in.u32()));
    // The six doubles from x to b, of which only the range is checked.
    for(int i = 0; i < 6; ++i)
        in.f64();
    const uint64_t kind = in.u8();
    const uint64_t event = in.u8();
    const uint64_t target = in.u32();
    in.check(kind <= 8 && kind != 4 && event <= 5 && target <= 2);
    in.u64();
    in.f64();
    in.f64();
    in.u32();
    const uint64_t sequence = in.u32();
    // Events 1 to 4 may carry any sequence.
    if(event == 5)
        in.check(sequence != 0 && target == 0);
    if(event == 0)
        in.check(sequence == 0);
}

void phase(In& in)
{
    in.check(in.u64() != 0);
    const uint64_t now = in.u64();
    const uint64_t countdown = in.u64();
    const uint64_t ph = in.u8();
    const uint64_t result = in.u8();
    in.check(oneOrTwo(in.u8()));
    const uint64_t a = in.u32();
    const uint64_t b = in.u32();
    in.check(a != 0 && b != 0 && a != b);
    in.text(64, false);
    in.text(64, false);
    // Only phase 1 has a countdown, ending 0 to 10000 after now, and only phase 3 has a result,
    // from 1 to 4. Other phase numbers are refused.
    if(ph == 1)
        in.check(result == 0 && countdown >= now && countdown - now <= 10000);
    else if(ph == 2)
        in.check(result == 0 && countdown == 0);
    else if(ph == 3)
        in.check(result >= 1 && result <= 4 && countdown == 0);
    else
        in.check(false);
}

void mapSelection(In& in)
{
    in.check(in.u64() != 0);
    const std::string id = in.text(64, false);
    // If the text was refused it is empty and the loop does nothing; the fault is already
    // recorded.
    for(char c : id)
        in.check((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    const std::string digest = in.text(64, false);
    // text only sets the upper limit; this makes the length exact.
    in.check(digest.size() == 64);
    for(char c : digest)
        in.check((c >= 'a' && c <= 'f') || (c >= '0' && c <= '9'));
}

// Nothing read here is kept: the only outcome is the state of the cursor. A type without a case is
// a fault.
void body(uint8_t type, In& in)
{
    switch(type) {
    case 16:
        in.check(oneOrTwo(in.u32()));
        in.check(in.u64() != 0);
        break;
    case 17: snapshot(in); break;
    case 18: in.u16(); break;
    case 19:
        in.u64();
        in.check(oneOrTwo(in.u32()));
        in.check(in.u64() != 0);
        in.check(in.u64() != 0);
        in.check(in.u8() <= 3);
        in.check(in.u8() <= 8);
        break;
    case 20: sample(in); break;
    case 21: {
        in.u64();
        const uint64_t n = in.u16();
        in.check(n <= 32);
        for(uint64_t i = 0; i < n && in.good; ++i) {
            in.u64();
            in.f64();
            in.f64();
        }
        break;
    }
    case 22: matchState(in); break;
    case 40: {
        const bool queued = in.flag();
        const uint64_t position = in.u16();
        // Position 0 goes with not being queued, and 1 to 64 with being queued; any other pairing
        // is refused.
        in.check(position <= 64 && queued == (position != 0));
        in.text(160, true);
        break;
    }
    case 41: {
        in.check(in.u64() != 0);
        const uint64_t now = in.u64();
        const uint64_t deadline = in.u64();
        in.check(deadline >= now && deadline - now <= 60000);
        in.flag();
        in.text(64, false);
        break;
    }
    case 42: phase(in); break;
    case 43:
        in.check(in.u64() != 0);
        in.u64();
        in.check(oneOrTwo(in.u8()));
        in.check(in.u64() != 0);
        break;
    case 44: mapSelection(in); break;
    default: in.check(false);
    }
}

/// The frame header of a payload: the body's range and type, or false.
bool header(const Bytes& payload, uint8_t& type, size_t& length)
{
    // Comes first because the lines below index the four header bytes.
    if(payload.size() > 8192 || payload.size() < 4)
        return false;
    // Low byte first: 44 and 1 give 44 + 256 = 300. The count covers the body alone, without the
    // header.
    length = payload[0] + 256u * payload[1];
    type = payload[3];
    // The sizes must match exactly, so a second frame behind the first is refused, and no payload
    // above 2052 bytes passes.
    return payload[2] == 1 && length <= 2048 && payload.size() == length + 4;
}

} // namespace

bool holdsOneFrame(const Bytes& payload)
{
    uint8_t type = 0;
    size_t length = 0;
    // Looks at the header only; an unknown type or a malformed body still gives true.
    return header(payload, type, length);
}

bool serverPayloadValid(const Bytes& payload)
{
    uint8_t type = 0;
    size_t length = 0;
    if(!header(payload, type, length))
        return false;
    In in{payload, 4, payload.size()};
    body(type, in);
    return in.done();
}

std::optional<ClientFrame> readClientPayload(const Bytes& payload)
{
    uint8_t type = 0;
    size_t length = 0;
    if(!header(payload, type, length))
        return std::nullopt;
    In in{payload, 4, payload.size()};
    ClientFrame f;
    f.type = type;
    switch(type) {
    case 2:
        f.revision = in.u64();
        f.sequence = in.u64();
        f.directions = uint8_t(in.u8());
        in.check(f.directions <= 15);
        // The time is optional and told by length alone: 8 + 8 + 1 = 17 bytes without it, 25 with
        // it. Any other length ends as a fault in done.
        if(length == 25) {
            f.serverTimeMs = in.u64();
            in.check(f.serverTimeMs != 0);
        }
        break;
    case 3:
        f.revision = in.u64();
        f.sequence = in.u64();
        f.facing = uint8_t(in.u8());
        in.check(f.facing <= 7);
        break;
    case 5:
        f.revision = in.u64();
        f.sequence = in.u64();
        f.x = in.f64();
        f.y = in.f64();
        break;
    case 32:
        // The body is two fixed bytes, checked but not stored; the type says it all.
        in.check(in.u8() == 1);
        in.check(in.u8() == 0);
        break;
    case 33:
        f.offerId = in.u64();
        f.accept = uint8_t(in.u8());
        in.check(f.accept <= 1);
        break;
    case 34: f.matchId = in.u64(); break;
    default: return std::nullopt;
    }
    // A frame is handed out whole or not at all, so fields filled before a fault never reach the
    // caller.
    if(!in.done())
        return std::nullopt;
    return f;
}

} // namespace arenatwin
