#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <tools/net/fakegameserver/fakegameserver.h>
#include <tools/net/fakegameserver/worldmodel.h>

// The sample's game world served by the fake game server: "Hero" stands in the middle of the
// generated field, the login at version 860 with every feature off but the pending game step,
// and each step the client sends moves the player when the destination is on the field. A
// fresh login key is made for each run; the client is told its public half.
class SampleGameServer
{
public:
    static constexpr int kVersion = 860;
    static constexpr uint32_t kPlayerId = 0x10000001;

    SampleGameServer(const std::string& certFile, const std::string& keyFile);

    // 0 when the server could not start (see faults()).
    uint16_t port() const { return m_server ? m_server->port() : 0; }
    const std::string& rsaModulus() const { return m_rsaN; }
    static const char* rsaExponent() { return "65537"; }
    std::vector<std::string> faults() const;

    // Answers the steps that arrived since the last call and, once logged in, pings the client
    // now and then so its connection's read timeout never runs out; returns one line per step
    // taken, "player at x y z".
    std::vector<std::string> poll();
    // Whether the client's arena has said Hello (it answers nothing to it).
    bool arenaHelloSeen() const;
    // True once the client has logged in and gone again.
    bool sessionOver() const;

private:
    void step(int dx, int dy, uint8_t walkOpcode);

    fgs::SessionConfig m_config;
    fgs::WorldModel m_world;
    fgs::KnownCreatures m_known;
    fgs::WorldPosition m_player;
    std::string m_rsaN;
    std::unique_ptr<fgs::FakeGameServer> m_server;
    size_t m_seen = 0;
    std::vector<std::string> m_moves;
    std::chrono::steady_clock::time_point m_lastPing;
};
