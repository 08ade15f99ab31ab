#include <tools/sample/samplegameserver.h>

#include <tests/net/rsatestkey.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>
#include <tools/sample/sampleworld.h>

namespace rec = fgs::records;

namespace {

// The feature that makes the game start with its own message, after the map.
constexpr int kPendingGameStep = 35;
// The server's keep-alive opcode without client-initiated pings, and how often it goes out: well
// inside the 30 seconds a client waits for data before it gives the connection up.
constexpr uint8_t kServerPing = 30;
constexpr std::chrono::seconds kPingPeriod(10);

bool onField(const fgs::WorldPosition& position)
{
    using namespace sampleworld;
    return position.z == 7 && position.x >= kOrigin && position.x < kOrigin + kSide && position.y >= kOrigin &&
           position.y < kOrigin + kSide;
}

fgs::WorldModel fieldWorld()
{
    using namespace sampleworld;
    fgs::WorldModel world;
    for(int y = kOrigin; y < kOrigin + kSide; ++y)
        for(int x = kOrigin; x < kOrigin + kSide; ++x)
            world.addItem({x, y, 7}, {inPond(x, y) ? kWaterId : kGrassId});
    return world;
}

struct Walk
{
    const char* line;
    int dx;
    int dy;
    uint8_t opcode;
};
constexpr Walk kWalks[] = {{"101 ", 0, -1, 101}, {"102 ", 1, 0, 102}, {"103 ", 0, 1, 103}, {"104 ", -1, 0, 104}};

} // namespace

SampleGameServer::SampleGameServer(const std::string& certFile, const std::string& keyFile)
    : m_world(fieldWorld()), m_player{sampleworld::kCenter, sampleworld::kCenter, 7}
{
    const nettest::RsaTestKey key = nettest::RsaTestKey::generate();
    m_rsaN = key.n;
    m_config.protocolVersion = kVersion;
    m_config.clientVersion = kVersion;
    m_config.features = {kPendingGameStep};
    m_config.rsaN = key.n;
    m_config.rsaD = key.d;

    fgs::WorldCreature hero;
    hero.id = kPlayerId;
    hero.kind = 0;
    hero.name = "Hero";
    hero.lookType = sampleworld::kPlayerLookType;
    m_world.addCreature(m_player, hero);

    fgs::FakeGameServer::Options options;
    options.session = m_config;
    options.certFile = certFile;
    options.keyFile = keyFile;
    options.scenario.expect("10 login", 600000)
        .send(rec::pairing() + rec::loginAnswer(m_config, {kPlayerId}) +
              rec::mapDescription(m_config, m_world, m_player, {}, m_known) + rec::enterGame());
    m_server = std::make_unique<fgs::FakeGameServer>(options);
}

std::vector<std::string> SampleGameServer::faults() const
{
    return m_server->faults();
}

bool SampleGameServer::arenaHelloSeen() const
{
    for(const std::string& line : m_server->log())
        if(line.rfind("58 arena ", 0) == 0 && line.size() >= 6 && line.compare(line.size() - 6, 6, " hello") == 0)
            return true;
    return false;
}

bool SampleGameServer::sessionOver() const
{
    return m_server->scenarioDone() && m_server->clientClosed();
}

std::vector<std::string> SampleGameServer::poll()
{
    const std::vector<std::string> log = m_server->log();
    for(; m_seen < log.size(); ++m_seen) {
        for(const Walk& walk : kWalks) {
            if(log[m_seen].rfind(walk.line, 0) == 0)
                step(walk.dx, walk.dy, walk.opcode);
        }
    }
    const auto now = std::chrono::steady_clock::now();
    if(m_server->scenarioDone() && now - m_lastPing >= kPingPeriod) {
        m_server->push(rec::keepAlive(kServerPing));
        m_lastPing = now;
    }
    std::vector<std::string> moves;
    moves.swap(m_moves);
    return moves;
}

void SampleGameServer::step(int dx, int dy, uint8_t walkOpcode)
{
    const fgs::WorldPosition to{m_player.x + dx, m_player.y + dy, m_player.z};
    if(!onField(to))
        return;
    const fgs::WorldPosition from = m_player;
    m_player = to;
    m_world.moveCreature(kPlayerId, to);
    m_server->push(rec::creatureMove(rec::reference(kPlayerId), to) +
                   rec::mapMove(m_config, m_world, walkOpcode, from, {}, m_known));
    m_moves.push_back("player at " + std::to_string(to.x) + " " + std::to_string(to.y) + " " + std::to_string(to.z));
}
