#include <tools/sample/samplegameserver.h>

#include <regex>

#include <tests/net/rsatestkey.h>
#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/sample/samplelines.h>

namespace rec = fgs::records;

namespace {

// The feature that makes the game start with its own message, after the map.
constexpr int kPendingGameStep = 35;
// The server's keep-alive opcode without client-initiated pings, and how often it goes out: well
// inside the 30 seconds a client waits for data before it gives the connection up.
constexpr uint8_t kServerPing = 30;
constexpr std::chrono::seconds kPingPeriod(10);
// How often the server looks at what arrived and lets the world go on.
constexpr std::chrono::milliseconds kServeSlice(10);
constexpr int kLogin = 10;
constexpr int kLogout = 20;

} // namespace

SampleGameServer::SampleGameServer(const std::string& certFile, const std::string& keyFile)
{
    const nettest::RsaTestKey key = nettest::RsaTestKey::generate();
    m_rsaN = key.n;
    m_config.protocolVersion = kVersion;
    m_config.clientVersion = kVersion;
    m_config.features = {kPendingGameStep};
    m_config.rsaN = key.n;
    m_config.rsaD = key.d;

    fgs::FakeGameServer::Options options;
    options.session = m_config;
    options.certFile = certFile;
    options.keyFile = keyFile;
    m_server = std::make_unique<fgs::FakeGameServer>(options);
    if(m_server->port() != 0)
        m_worker = std::thread([this] {
            while(!m_stopping) {
                serve();
                std::this_thread::sleep_for(kServeSlice);
            }
        });
}

SampleGameServer::~SampleGameServer()
{
    m_stopping = true;
    if(m_worker.joinable())
        m_worker.join();
}

std::vector<std::string> SampleGameServer::faults() const
{
    return m_server->faults();
}

bool SampleGameServer::sessionOver() const
{
    return m_loggedIn && m_server->clientClosed();
}

bool SampleGameServer::acceptsLogin(const std::string& loginLine)
{
    // The fields before the account are numbers; after the password only the zero fill.
    static const std::regex sample("^10 login [^\"]* account=" + std::to_string(kAccount) + " character=\"" +
                                   kCharacter + "\" password=\"" + kPassword + "\"( fill=[0-9]+)?$");
    return std::regex_match(loginLine, sample);
}

std::vector<std::string> SampleGameServer::poll()
{
    const std::lock_guard<std::mutex> lock(m_logMutex);
    std::vector<std::string> lines;
    lines.swap(m_log);
    return lines;
}

void SampleGameServer::serve()
{
    const uint64_t nowMs = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started).count());
    const std::vector<std::string> log = m_server->log();
    for(; m_seen < log.size(); ++m_seen)
        onLine(log[m_seen], nowMs);
    // The game of a client that has gone ends with it: what it would go on sending belongs to no
    // one, least of all to the next client, which has not logged in yet.
    if(m_game && m_server->clientClosed())
        endGame();
    if(m_game) {
        m_game->tick(nowMs);
        const auto now = std::chrono::steady_clock::now();
        if(now - m_lastPing >= kPingPeriod) {
            m_server->push(rec::keepAlive(kServerPing));
            m_lastPing = now;
        }
    }
    flush();
}

void SampleGameServer::onLine(const std::string& line, uint64_t nowMs)
{
    const int opcode = samplelines::opcode(line);
    if(opcode == kLogin) {
        onLogin(line, nowMs);
        return;
    }
    if(!m_game)
        return;
    if(opcode == kLogout) {
        endGame();
        m_server->closeClient();
        addLog("logout");
        return;
    }
    m_game->onLine(line, nowMs);
    m_arenaHelloSeen = m_game->arenaHelloSeen();
}

void SampleGameServer::onLogin(const std::string& line, uint64_t nowMs)
{
    flush();
    if(!acceptsLogin(line)) {
        m_server->push(rec::pairing() + rec::loginError(kWrongLogin));
        m_server->closeClient();
        addLog("login refused");
        return;
    }
    m_game = std::make_unique<SampleGame>(m_config);
    m_game->start(nowMs);
    m_loggedIn = true;
    m_arenaHelloSeen = false;
    m_lastPing = std::chrono::steady_clock::now();
}

void SampleGameServer::endGame()
{
    flush();
    m_game.reset();
}

void SampleGameServer::addLog(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(m_logMutex);
    m_log.push_back(line);
}

void SampleGameServer::flush()
{
    if(!m_game)
        return;
    for(const std::string& message : m_game->takeMessages())
        m_server->push(message);
    for(const std::string& line : m_game->takeLog())
        addLog(line);
}
