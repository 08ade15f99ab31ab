#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <tools/net/fakegameserver/fakegameserver.h>
#include <tools/sample/samplegame.h>

// The sample's game server: the generated village served by the fake game server at version 860
// with every feature off but the pending game step. A fresh login key is made for each run; the
// client is told its public half. One client at a time; each login starts the game afresh, so a
// player who logged out may log in again (sessionOver() tells when a logged-in client has gone).
//
// The login: account 1, password "sample", character "Hero" (kAccount, kPassword, kCharacter).
// Anything else is answered with the login error kWrongLogin and the connection is closed; the
// client may try again. A logout (opcode 20) closes the connection.
//
// What the client gets (the game itself is SampleGame's, see there):
// - at login: the map around the start, the player's statistics and skills, the backpack in
//   inventory slot 3, the world light, the game start and a welcome of two texts (text message
//   mode 23 on the wire, the client's mode 16);
// - for each step (opcodes 101 to 109, and the directions of an auto-walk 100 one at a time):
//   the player's move and the new strip of the map; a step onto water, a wall, a tree or any
//   other blocking thing is refused with a cancel-walk (181) in the step's direction; a step
//   onto stairs moves the player to the floor they lead to (floor change 190 or 191, then the
//   map moves that bring the view to the player); a stop (105) drops the rest of an auto-walk;
// - turns (111 to 114): the player's creature turns;
// - talk (150): a say, whisper or yell comes back as the same mode from "Hero" at the player's
//   position (the map shows it over the player and the console's default tab lists it); a talk
//   on a channel (wire mode 7) comes back on that channel; a private message (wire mode 6, to a
//   name) is answered by that name with wire mode 6 (the client's private-from mode 4);
//   saying exactly "!arena" joins the arena queue instead of being echoed;
// - channels: a channel request (151) is answered with the list kChannels, a join (152) of one
//   of them opens it (172), a private channel (154) opens by name (173);
// - the backpack: using the backpack in inventory slot 3 (use, opcode 130, at position
//   65535,3,0) opens it as container <index the client asked> with its items; closing a
//   container (135) closes it;
// - the villager walks its route, stops, turns to the player and greets when the player comes
//   within kGreetRange tiles (say, wire mode 1, at the villager's position); the monster wanders
//   near its home;
// - the world light changes every few seconds over a day of a few minutes;
// - the arena: once the client's arena said Hello and the player asked for the queue, the
//   scripted arena match server answers: the queue, a ready check against "Brom" open for 30 s,
//   and after an accept a 3 s countdown and a match fought under the player's name, where Brom
//   wears a look of their own from the countdown on (kOpponentLookType, by an outfit change of
//   the arena's figure once the client has it) and the first
//   fire wins: the shot flies for 1 s, hits, and the result follows 0.8 s later; or a forfeit
//   ends it. A declined ready check, or one left to run out, is told in a text (wire mode 22,
//   the client's mode 18). One match at a time; after it the player may queue again.
//
// The server's log: one line per event on standard output (poll() returns them), stable for
// the tests and the sample's scripts that read it:
//   port <n>                                  once, first (the main program)
//   rsa <modulus>                             once, second (the main program)
//   login Hero                                a login accepted
//   login refused                             a login with wrong credentials
//   player at <x> <y> <z>                     a step taken
//   step refused <direction> into <what> at <x> <y> <z>
//                                             <direction> north, east, south, west, northeast,
//                                             southeast, southwest or northwest; <what> water,
//                                             wall, tree, rock, bush, torch, sign, obstacle,
//                                             creature or nothing (no ground there)
//   floor change down to <x> <y> <z>          stairs down taken
//   floor change up to <x> <y> <z>            stairs up taken
//   player turned <direction>                 a turn
//   villager greets Hero: "<text>"            the villager's greeting
//   echo say "<text>"                         a said text echoed (also "echo whisper", "echo
//                                             yell", and "echo channel <id>")
//   private to "<name>": "<text>"             a private message, answered by <name>
//   channels listed                           the channel list sent
//   channel <id> opened                       a channel joined
//   backpack opened as container <n> with <k> items
//   container <n> closed
//   arena queued | arena countdown | arena fight | arena over
//                                             the arena match server's stage changes
//   arena shot | arena hit                    the fight's shot fired, and its hit
//   arena declined | arena ready check ran out
//                                             a ready check that closed unaccepted
//   logout                                    the client logged out
// Texts from the client are logged with their control characters as '?'.
class SampleGameServer
{
public:
    static constexpr int kVersion = SampleGame::kVersion;
    static constexpr uint32_t kPlayerId = SampleGame::kPlayerId;
    static constexpr uint32_t kAccount = 1;
    static constexpr const char* kPassword = "sample";
    static constexpr const char* kCharacter = "Hero";
    static constexpr const char* kWrongLogin = "Account number or password is not correct.";

    SampleGameServer(const std::string& certFile, const std::string& keyFile);
    ~SampleGameServer();
    SampleGameServer(const SampleGameServer&) = delete;
    SampleGameServer& operator=(const SampleGameServer&) = delete;

    // 0 when the server could not start (see faults()).
    uint16_t port() const { return m_server ? m_server->port() : 0; }
    const std::string& rsaModulus() const { return m_rsaN; }
    static const char* rsaExponent() { return "65537"; }
    std::vector<std::string> faults() const;

    // The log lines of what happened since the last call. The server answers the client, lets
    // the world go on and, once logged in, pings the client now and then (so its connection's
    // read timeout never runs out) on a thread of its own.
    std::vector<std::string> poll();
    // Whether the client's arena has said Hello.
    bool arenaHelloSeen() const { return m_arenaHelloSeen; }
    // True once a client that logged in has gone again.
    bool sessionOver() const;

    // Whether the decoded login line carries the sample's account, password and character.
    static bool acceptsLogin(const std::string& loginLine);

private:
    void serve();
    void onLine(const std::string& line, uint64_t nowMs);
    void onLogin(const std::string& line, uint64_t nowMs);
    void flush();
    void endGame();
    void addLog(const std::string& line);

    fgs::SessionConfig m_config;
    std::string m_rsaN;
    std::unique_ptr<fgs::FakeGameServer> m_server;
    std::unique_ptr<SampleGame> m_game;
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
    size_t m_seen = 0;
    std::atomic<bool> m_loggedIn{false};
    std::atomic<bool> m_arenaHelloSeen{false};
    std::chrono::steady_clock::time_point m_lastPing;
    // The worker's lines until poll() takes them.
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_log;
    std::atomic<bool> m_stopping{false};
    std::thread m_worker;
};
