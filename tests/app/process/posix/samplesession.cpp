// The sample's game server runs in the test process itself.
#include <tests/app/process/samplesession.h>

#include <tests/net/nettestsupport.h>
#include <tools/sample/samplefonts.h>
#include <tools/sample/samplegameserver.h>
#include <tools/sample/sampleworld.h>

struct SampleSession::Server
{
    // Declared before game, so it is destroyed after the server that was given its files.
    nettest::TestPki pki;
    std::unique_ptr<SampleGameServer> game;
};

// The steps run in order, and the first that fails stores its reason in m_failure and returns.
// m_pump is then still null, and so is the server's game if the failure came before it was made.
SampleSession::SampleSession(const std::filesystem::path& sampleDir) : m_server(std::make_unique<Server>())
{
    if(!m_server->pki.ok()) {
        m_failure = "the test CA could not be made";
        return;
    }
    if(!sampleworld::write((sampleDir / "world").string())) {
        m_failure = "the sample world could not be written";
        return;
    }
    std::string fontError;
    if(!samplefonts::write((sampleDir / "fonts").string(), fontError)) {
        m_failure = "the sample fonts could not be written: " + fontError;
        return;
    }
    // Over the one that scripts/run.sh leaves in the sample.
    std::filesystem::copy_file(m_server->pki.caFile(), sampleDir / "transport-ca.pem",
                               std::filesystem::copy_options::overwrite_existing);
    m_server->game = std::make_unique<SampleGameServer>(m_server->pki.certFile("good"), m_server->pki.keyFile("good"));
    m_port = m_server->game->port();
    if(m_port == 0) {
        m_failure = "the sample game server did not start";
        return;
    }
    m_rsa = m_server->game->rsaModulus();
    // The pump's callbacks hold a reference to the game itself, which stays valid only while
    // m_server keeps that object. The pump therefore has to go first, as the destructor ensures.
    SampleGameServer& game = *m_server->game;
    m_pump = std::make_unique<ServerPump>([&game] { return game.poll(); }, [&game] { return game.sessionOver(); });
}

SampleSession::~SampleSession()
{
    // The pump polls the server to its end.
    m_pump.reset();
}

std::vector<std::string> SampleSession::faults() const
{
    // Without a game, after an early failure in the constructor, the list is empty.
    return m_server->game ? m_server->game->faults() : std::vector<std::string>{};
}
