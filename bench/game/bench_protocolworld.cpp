#include <benchmark/benchmark.h>

#include <bench/baselinetime.h>
#include <bench/game/protocolbenchfixture.h>
#include <client/map/map.h>
#include <client/objects/localplayerluafunctions.h>
#include <framework/core/eventdispatcher.h>
#include <framework/net/inputmessage.h>
#include <tools/net/fakegameserver/worldrecords.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr uint16_t kGround = 100;
constexpr uint16_t kStackable = 101;
constexpr uint16_t kPlain = 102;
const fgs::WorldPosition kCentre{1000, 1000, 7};

// g_things with a ground, a stackable and a plain item and 300 look types over a fresh
// directory, a Lua state for the objects' events, a paired protocol and the local player.
// Client version 860 without optional fields.
class WorldFixture : public ProtocolBenchFixture
{
public:
    WorldFixture() : ProtocolBenchFixture(860)
    {
        registerLocalPlayerLuaFunctions();
        datgen::DatFile file;
        file.counts[0] = 110;
        file.counts[1] = 300;
        file.at(0, kGround).u16(ThingAttrGround, 100);
        file.at(0, kStackable).flag(ThingAttrStackable);
        loadDat(file);
        // Only the fields of version 860 itself, as the server's session config says; no
        // message starts the game, whose start is not measured here.
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            g_game.setFeature(static_cast<Qzc::GameFeature>(feature), false);
        g_game.setFeature(Qzc::PendingGameStep, true);
        g_map.init();
        openProtocol();
    }
    ~WorldFixture()
    {
        closeProtocol();
        g_map.clean();
        g_map.setCentralPosition(Position());
        for(int i = 0; i < 3; ++i)
            g_dispatcher.poll();
    }
};

// Every tile of the aware area on every floor holds a ground, a stack of 5 and a plain item;
// with `surfaceGroundsOnly`, floor 7 holds only grounds and the other floors nothing.
fgs::WorldModel fullWorld(bool surfaceGroundsOnly = false)
{
    fgs::WorldModel world;
    for(int z = 0; z <= 7; ++z) {
        if(surfaceGroundsOnly && z != 7)
            continue;
        for(int y = -30; y <= 30; ++y) {
            for(int x = -30; x <= 30; ++x) {
                const fgs::WorldPosition p{kCentre.x + x, kCentre.y + y, z};
                world.addItem(p, {kGround});
                if(surfaceGroundsOnly)
                    continue;
                world.addItem(p, {kStackable, 5});
                world.addItem(p, {kPlain});
            }
        }
    }
    return world;
}

// Every byte of the message read through InputMessage::getU8: the baseline of a parse.
uint64_t readEveryByte(const std::string& bytes)
{
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(bytes);
    uint64_t sum = 0;
    for(size_t i = 0; i < bytes.size(); ++i)
        sum += msg->getU8();
    return sum;
}

// One map description (100) at z 7: 18 x 14 tiles on 8 floors, 3 things each. The parse and
// its baseline take turns, so that both see the same load of a shared machine.
void BM_MapDescriptionAtSurface(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    WorldFixture fixture;
    fixture.config.clientVersion = 860;
    const fgs::WorldModel world = fullWorld();
    fgs::KnownCreatures known;
    const std::string message = fgs::records::mapDescription(fixture.config, world, kCentre, {}, known);
    clock::duration parse{}, bytes{};
    for(auto _ : state) {
        const auto t0 = clock::now();
        fixture.parse(message);
        // The two events the description posts.
        g_dispatcher.poll();
        const auto t1 = clock::now();
        benchmark::DoNotOptimize(readEveryByte(message));
        parse += t1 - t0;
        bytes += clock::now() - t1;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
    state.counters["bytes"] = static_cast<double>(message.size());
    state.counters["vs_bytes"] = double(parse.count()) / double(std::max<clock::rep>(1, bytes.count()));
    state.counters["bytes_us"] = perIteration(bytes, 1e-6);
}
BENCHMARK(BM_MapDescriptionAtSurface)->Unit(benchmark::kMicrosecond);

// One message of 1,000 creature updates (140 to 149 in turn, over 10 known creatures) and
// 100 map moves, east and west in turn so the centre stays; the strips hold grounds on the
// surface, so that the whole fits one message.
void BM_CreatureUpdatesAndMoves(benchmark::State& state)
{
    WorldFixture fixture;
    fixture.config.clientVersion = 860;
    const fgs::WorldModel world = fullWorld(true);
    fgs::KnownCreatures known;
    std::string setup = fgs::records::mapDescription(fixture.config, world, kCentre, {}, known);
    for(uint32_t id = 1; id <= 10; ++id) {
        fgs::WorldCreature creature;
        creature.id = 0x40000000 + id;
        creature.name = "Rat";
        setup += fgs::records::tileAddThing(fixture.config, {kCentre.x + static_cast<int>(id), kCentre.y, 7}, 255,
                                            fgs::records::creatureDescription(fixture.config, creature, known));
    }
    fixture.parse(setup);

    std::string message;
    fgs::WorldCreature look;
    look.lookType = 130;
    for(int i = 0; i < 1000; ++i) {
        const uint32_t id = 0x40000001 + static_cast<uint32_t>(i % 10);
        switch(i % 10) {
        case 0: message += fgs::records::creatureHealth(id, static_cast<uint8_t>(i % 100)); break;
        case 1: message += fgs::records::creatureLight(id, 3, 215); break;
        case 2: message += fgs::records::creatureOutfit(fixture.config, id, look); break;
        case 3: message += fgs::records::creatureSpeed(fixture.config, id, 200, static_cast<uint16_t>(200 + i)); break;
        case 4: message += fgs::records::creatureSkull(id, static_cast<uint8_t>(i % 5)); break;
        case 5: message += fgs::records::creatureShield(id, static_cast<uint8_t>(i % 5)); break;
        case 6: message += fgs::records::creatureUnpass(id, i % 2 == 0); break;
        case 7: message += fgs::records::creatureMark(id, 180); break;
        case 8: message += fgs::records::creatureHealth(id, 50); break;
        default: message += fgs::records::creatureType(id, 1); break;
        }
    }
    fgs::WorldPosition centre = kCentre;
    for(int i = 0; i < 100; ++i) {
        const uint8_t opcode = i % 2 == 0 ? 102 : 104;
        message += fgs::records::mapMove(fixture.config, world, opcode, centre, {}, known);
        centre.x += opcode == 102 ? 1 : -1;
    }
    for(auto _ : state)
        fixture.parse(message);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
}
BENCHMARK(BM_CreatureUpdatesAndMoves)->Unit(benchmark::kMillisecond);

// The longest frame of each kind a hostile server can send, against a full map description of
// the same size: "vs_map" is the time per byte of the hostile frame over that of the
// description. Both take turns, so that both see the same load of a shared machine.
enum class HostileKind { SkipMarkers, Pings, UnknownCreatures, TallTiles, NewCreatures, TimedSquares, PingAnswers };

std::string positionBytes(const fgs::WorldPosition& p)
{
    return {static_cast<char>(p.x & 0xFF), static_cast<char>(p.x >> 8), static_cast<char>(p.y & 0xFF),
            static_cast<char>(p.y >> 8), static_cast<char>(p.z)};
}

// A position of the aware area around the centre, the i-th in reading order.
fgs::WorldPosition areaPosition(int i)
{
    return {kCentre.x - 8 + i % 18, kCentre.y - 6 + i / 18 % 14, kCentre.z};
}

// Tile updates of 255 things each, far more than a tile keeps and each logged.
std::string tallTiles(const fgs::SessionConfig& config, size_t size)
{
    const std::string item = fgs::records::itemDescription(config, {kPlain});
    std::string frame;
    for(int i = 0;; ++i) {
        std::string tile = "\x69" + positionBytes(areaPosition(i));
        for(int stackPos = 0; stackPos < 255; ++stackPos)
            tile += item;
        tile += std::string("\x00\xff", 2);
        if(frame.size() + tile.size() > size)
            return frame;
        frame += tile;
    }
}

// Creatures never seen before, each added to a tile of the area, with names a byte longer than
// the client keeps: the most records a frame of such names holds.
std::string newCreatures(const fgs::SessionConfig& config, size_t size)
{
    fgs::KnownCreatures known;
    fgs::WorldCreature creature;
    creature.name = std::string(256, 'n');
    std::string frame;
    for(int i = 0;; ++i) {
        creature.id = 0x40000000 + static_cast<uint32_t>(i);
        const std::string record = fgs::records::tileAddThing(
            config, areaPosition(i), 255, fgs::records::creatureDescription(config, creature, known));
        if(frame.size() + record.size() > size)
            return frame;
        frame += record;
    }
}

// The one creature the timed squares are about, added by the set-up of that kind.
constexpr uint32_t kMarkedCreature = 0x40000001;

// Map descriptions of nothing but "end of tile, skip 255" over a 255 x 255 aware range, as
// many as fit the size; server pings; creature records about ids never introduced; tall tiles;
// new creatures; timed squares on one creature; answers to pings never sent.
std::string hostileFrame(const fgs::SessionConfig& config, HostileKind kind, size_t size)
{
    std::string frame;
    switch(kind) {
    case HostileKind::SkipMarkers: {
        const AwareRange range = g_map.getAwareRange();
        const int tiles = (range.left + range.right + 1) * (range.top + range.bottom + 1) * 8;
        std::string description = "\x64" + positionBytes(kCentre);
        for(int covered = 0; covered < tiles; covered += 256)
            description += "\xff\xff";
        while(frame.size() + description.size() <= size)
            frame += description;
        break;
    }
    case HostileKind::Pings:
        while(frame.size() < size)
            frame += fgs::records::keepAlive(30);
        break;
    case HostileKind::UnknownCreatures:
        // Light records: each one about an unknown creature is logged.
        for(uint32_t id = 0x50000000; frame.size() + 7 <= size; ++id)
            frame += fgs::records::creatureLight(id, 3, 215);
        break;
    case HostileKind::TallTiles: frame = tallTiles(config, size); break;
    case HostileKind::NewCreatures: frame = newCreatures(config, size); break;
    case HostileKind::TimedSquares:
        while(frame.size() < size)
            frame += fgs::records::creatureMark(kMarkedCreature, 180);
        break;
    case HostileKind::PingAnswers:
        // Without client pings (860), 29 answers a ping.
        while(frame.size() < size)
            frame += fgs::records::keepAlive(29);
        break;
    }
    return frame;
}

// What the hostile frame of a kind needs before it, parsed before each frame, outside the time.
std::string hostileSetup(const fgs::SessionConfig& config, HostileKind kind)
{
    switch(kind) {
    case HostileKind::SkipMarkers: return fgs::records::changeAwareRange(255, 255);
    case HostileKind::TimedSquares: {
        fgs::KnownCreatures known;
        fgs::WorldCreature creature;
        creature.id = kMarkedCreature;
        creature.name = "Rat";
        return fgs::records::tileAddThing(config, kCentre, 255,
                                          fgs::records::creatureDescription(config, creature, known));
    }
    default: return "";
    }
}

void hostileOverMap(benchmark::State& state, HostileKind kind)
{
    using clock = std::chrono::steady_clock;
    WorldFixture fixture;
    fixture.config.clientVersion = 860;
    const fgs::WorldModel world = fullWorld();
    fgs::KnownCreatures known;
    const std::string map = fgs::records::mapDescription(fixture.config, world, kCentre, {}, known);
    fixture.parse(map);
    // The map description's own range stays for the full description.
    const std::string setup = hostileSetup(fixture.config, kind);
    fixture.parse(setup);
    const std::string hostile = hostileFrame(fixture.config, kind, map.size());
    fixture.parse(fgs::records::changeAwareRange(18, 14));

    clock::duration hostileTime{}, mapTime{};
    for(auto _ : state) {
        fixture.parse(setup);
        const auto t0 = clock::now();
        fixture.parse(hostile);
        g_dispatcher.poll();
        const auto t1 = clock::now();
        fixture.parse(fgs::records::changeAwareRange(18, 14));
        const auto t2 = clock::now();
        fixture.parse(map);
        g_dispatcher.poll();
        mapTime += clock::now() - t2;
        hostileTime += t1 - t0;
    }
    state.counters["bytes"] = static_cast<double>(hostile.size());
    state.counters["vs_map"] = (double(hostileTime.count()) / double(hostile.size())) /
                               (double(std::max<clock::rep>(1, mapTime.count())) / double(map.size()));
}
BENCHMARK_CAPTURE(hostileOverMap, skipMarkers, HostileKind::SkipMarkers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileOverMap, pings, HostileKind::Pings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileOverMap, unknownCreatures, HostileKind::UnknownCreatures)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileOverMap, tallTiles, HostileKind::TallTiles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileOverMap, newCreatures, HostileKind::NewCreatures)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileOverMap, timedSquares, HostileKind::TimedSquares)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostileOverMap, pingAnswers, HostileKind::PingAnswers)->Unit(benchmark::kMillisecond);

} // namespace
